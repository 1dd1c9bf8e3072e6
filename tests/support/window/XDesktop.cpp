/*
 * Works an X display from outside the program under test: windows, states and pixels are read
 * through Xlib, while pointer, key and several window actions go through xdotool in a shell.
 * Windows yields boxes with the program's own window id and its place on the screen, and the other
 * calls take such a box. A box is a snapshot, so it has to be fetched again after a move or
 * resize. If the display did not open, display_ stays null and the Xlib calls answer empty or
 * false, while xdotool is still tried and its failure kept in error_.
 */
#include "XDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "ShellRun.h"

namespace {

Display* D(void* display) {
    return static_cast<Display*>(display);
}

// X errors (a window gone between listing and asking) answer "not there"
// instead of ending the test program.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

int Channel(uint32_t colour, int shift) {
    return int((colour >> shift) & 0xFF);
}

} // namespace

bool XScreenShot::Near(int x, int y, uint32_t colour, int tolerance) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint32_t got = At(x, y);
    // Blue, green and red are compared one by one: 0x102030 is near 0x122030 with a tolerance of
    // 2, but not with 1.
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(got, shift) - Channel(colour, shift)) > tolerance) return false;
    return true;
}

// The right and bottom edges are excluded: (0, 0, 10, 5) covers 50 pixels. Points outside the shot
// count as unlike, because Near refuses them.
int XScreenShot::Unlike(int x0, int y0, int x1, int y1, uint32_t colour) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += !Near(x, y, colour);
    return n;
}

std::string XScreenShot::Hex(uint32_t colour) {
    char text[16];
    // The top byte is dropped, as in a shot's pixels, and zeros are kept: 0xFF0000FF gives
    // "0x0000ff".
    std::snprintf(text, sizeof text, "0x%06x", unsigned(colour & 0xFFFFFF));
    return text;
}

XDesktop::XDesktop(const std::string& display) : name_(display) {
    // Xlib has one error handler for the whole process, so this also applies to other connections
    // in the test program, and it stays set after this object is gone.
    XSetErrorHandler(IgnoreError);
    display_ = XOpenDisplay(display.c_str());
}

XDesktop::~XDesktop() {
    if (display_) XCloseDisplay(D(display_));
}

namespace {

bool Named(Display* d, Window w) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    XFree(name);
    return true;
}

// The program's own window in a top-level one: itself without a window
// manager, the named window inside the manager's frame with one. 0 when
// there is none (the manager's own windows).
Window Client(Display* d, Window w, int depth) {
    // The window itself is tried before its children, and the first named one found ends the
    // search. The depth bounds how far down it goes; at 0 no children are asked.
    if (Named(d, w)) return w;
    if (depth == 0) return 0;
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = Client(d, children[i], depth - 1);
    if (children) XFree(children);
    return found;
}

} // namespace

std::vector<XWindowBox> XDesktop::Windows() const {
    std::vector<XWindowBox> out;
    if (!display_) return out;
    Display* d = D(display_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // X lists children from the bottom of the stack to the top, so a window in front comes later
    // in the result.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        const Window client = Client(d, children[i], 3);
        XWindowAttributes c;
        int x = 0, y = 0;
        Window child = 0;
        // Inside a manager's frame the client's own x and y count from the frame, so its corner is
        // translated to the root: a client at (1, 20) in a frame at (100, 50) gives (101, 70). A
        // window that vanished meanwhile fails one of these calls and is left out.
        if (!client || !XGetWindowAttributes(d, client, &c) || c.map_state != IsViewable ||
            !XTranslateCoordinates(d, client, root, 0, 0, &x, &y, &child))
            continue;
        out.push_back(XWindowBox{client, x, y, c.width, c.height});
    }
    if (children) XFree(children);
    return out;
}

std::vector<XWindowBox> XDesktop::Windows(const std::string& title) const {
    std::vector<XWindowBox> out;
    for (const XWindowBox& w : Windows()) {
        char* name = nullptr;
        // The title must match in full. The name is asked for anew, so a window that has closed
        // since the listing drops out.
        if (XFetchName(D(display_), w.id, &name) && name) {
            if (title == name) out.push_back(w);
            XFree(name);
        }
    }
    return out;
}

XScreenShot XDesktop::Grab(const XWindowBox& window) const {
    XScreenShot shot;
    if (!display_ || window.w <= 0 || window.h <= 0) return shot;
    Display* d = D(display_);
    // The screen, not the window: what covers the window (a dialog) is what
    // a person sees there.
    XImage* image = XGetImage(d, DefaultRootWindow(d), window.x, window.y, unsigned(window.w),
                              unsigned(window.h), AllPlanes, ZPixmap);
    // A box reaching past the screen's edge makes the request fail; IgnoreError swallows the X
    // error and the shot comes back unfilled.
    if (!image) return shot;
    shot.w = window.w;
    shot.h = window.h;
    shot.rgb.resize(size_t(shot.w) * size_t(shot.h));
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The default visual of the server is 24-bit true colour.
            shot.rgb[size_t(y) * size_t(shot.w) + size_t(x)] = uint32_t(p & 0xFFFFFF);
        }
    XDestroyImage(image);
    return shot;
}

bool XDesktop::Tool(const std::string& args) {
    // The arguments reach the shell as they stand, so a caller must quote what the shell would
    // change, as Type does. Error output is merged in so that error_ can show it.
    const ShellRun r = RunShell("DISPLAY='" + name_ + "' xdotool " + args + " 2>&1");
    if (r.status == 0) return true;
    error_ = "xdotool " + args + " ended with " + std::to_string(r.status) + ": " + r.out;
    return false;
}

// A tapped key is down for milliseconds, but xdotool, put off by a loaded
// machine between its press and its release, can hold it long enough for
// the server to repeat it into the text. Taps go without the server's
// repeat; only keys held down on purpose (KeyDown) want it.
bool XDesktop::Tapped(const std::string& args) {
    if (!display_) return Tool(args);
    Display* d = D(display_);
    XAutoRepeatOff(d);
    // xdotool has its own connection to the server, so the switch must have been carried out there
    // before the tool starts; a request still in this connection's buffer would come too late.
    XSync(d, False);
    const bool ok = Tool(args);
    XAutoRepeatOn(d);
    XSync(d, False);
    return ok;
}

bool XDesktop::MoveTo(const XWindowBox& window, int x, int y) {
    // Positions count from the box's corner: (5, 7) in a window at (100, 50) is (105, 57) on the
    // screen.
    const int sx = window.x + x, sy = window.y + y;
    // Already there: xdotool's --sync would wait for a move that never
    // comes (15 seconds, each time a test clicks the same spot again).
    if (display_) {
        Display* d = D(display_);
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &buttons) && rx == sx &&
            ry == sy)
            return true;
    }
    return Tool("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy));
}

bool XDesktop::Click(const XWindowBox& window, int x, int y) {
    // A failed move stops here, so no click lands at some other spot.
    return MoveTo(window, x, y) && Tool("click 1");
}

bool XDesktop::Press(const XWindowBox& window, int x, int y) {
    return MoveTo(window, x, y) && Tool("mousedown 1");
}

bool XDesktop::DragTo(const XWindowBox& window, int x, int y) {
    // Dragging is a plain move while the button from Press is still down, so the order is Press,
    // DragTo, Release.
    return MoveTo(window, x, y);
}

bool XDesktop::Release() {
    return Tool("mouseup 1");
}

bool XDesktop::KeyDown(const std::string& name) {
    // Bypasses Tapped, so the server's repeat stays on and the key repeats until KeyUp.
    return Tool("keydown " + name);
}

bool XDesktop::KeyUp(const std::string& name) {
    return Tool("keyup " + name);
}

bool XDesktop::Type(const std::string& text) {
    // A single-quoted shell text ends at the next quote, so a quote inside closes it, adds an
    // escaped one and opens it again: it's becomes 'it'\''s'. The -- lets a text that starts with
    // a dash be typed rather than read as an option.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return Tapped("type --delay 5 -- " + quoted + "'");
}

bool XDesktop::AddKey(const std::string& name) {
    if (!display_) return false;
    Display* d = D(display_);
    const KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) return false;
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &per);
    if (!map) return false;
    int free = -1;
    // Looks from the highest keycode down for one without any symbol, so no existing key is
    // replaced. Each keycode has per entries in the map: with low 8 and per 7, keycode 10 starts
    // at index 14.
    for (int code = high; code >= low && free < 0; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            empty = empty && map[(code - low) * per + i] == NoSymbol;
        if (empty) free = code;
    }
    XFree(map);
    if (free < 0) return false;
    // The same symbol without and with Shift, so the state of Shift does not change what the key
    // gives.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(d, free, 2, both, 1);
    XSync(d, False);
    return true;
}

bool XDesktop::Keys(const std::string& names) {
    return Tapped("key --delay 5 " + names);
}

XWindowBox XDesktop::OpenOtherWindow(const std::string& title, int x, int y, int w, int h) {
    if (!display_) return XWindowBox();
    Display* d = D(display_);
    const int screen = DefaultScreen(d);
    const Window made = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, unsigned(w), unsigned(h), 0,
                                            BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, made, title.c_str());
    XMapRaised(d, made);
    XSync(d, False);
    // A window manager frames and shows the window in its own time, so the list is polled for
    // about 10 seconds. The first window with this title is returned, so the title should be one
    // no other window has.
    for (int waited = 0; waited < 10000; waited += 10) {
        const std::vector<XWindowBox> shown = Windows(title);
        if (!shown.empty()) return shown.front();
        usleep(10000);
    }
    return XWindowBox();
}

bool XDesktop::Focus(const XWindowBox& window) {
    return Tool("windowfocus --sync " + std::to_string(window.id));
}

bool XDesktop::Unfocus() {
    if (!display_) return false;
    Display* d = D(display_);
    // With the focus on None the server discards key input until some window is focused again;
    // KeyboardTaken tests for the same state.
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
    return true;
}

bool XDesktop::KeyboardTaken() const {
    if (!display_) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(D(display_), &focus, &revert);
    // PointerRoot, where keys follow the pointer, differs from None and so counts as taken too.
    return focus != None;
}

bool XDesktop::Minimise(const XWindowBox& window) {
    return Tool("windowminimize --sync " + std::to_string(window.id));
}

bool XDesktop::Restore(const XWindowBox& window) {
    return Tool("windowactivate --sync " + std::to_string(window.id));
}

void XDesktop::AskFullScreen(const XWindowBox& window, bool on) {
    if (!display_) return;
    Display* d = D(display_);
    // Add (1) or remove (0) the state; the last word says an application
    // (the desktop) asks.
    SendMessage(window.id, DefaultRootWindow(d), "_NET_WM_STATE",
                {on ? 1L : 0L, long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)), 0L, 1L},
                SubstructureRedirectMask | SubstructureNotifyMask);
}

void XDesktop::Maximise(const XWindowBox& window) {
    if (!display_) return;
    Display* d = D(display_);
    // One request adds both directions. It goes to the root window with the redirect mask because
    // that is where a window manager receives such requests.
    SendMessage(window.id, DefaultRootWindow(d), "_NET_WM_STATE",
                {1L, long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                 long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1L},
                SubstructureRedirectMask | SubstructureNotifyMask);
}

bool XDesktop::Maximised(const XWindowBox& window) const {
    if (!display_) return false;
    Display* d = D(display_);
    const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
               horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    // Collects 1 for vertical and 2 for horizontal; a window maximised in one direction gives 1 or
    // 2 and does not count, both give 3.
    int found = 0;
    if (XGetWindowProperty(d, window.id, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &n, &left, &data) == Success &&
        data && format == 32) {
        // Xlib hands out items of format 32 as longs, which take 8 bytes on 64-bit Linux, so they
        // are read as Atom and not as 32-bit integers.
        const Atom* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < n; ++i)
            found |= (states[i] == vert ? 1 : 0) | (states[i] == horz ? 2 : 0);
    }
    if (data) XFree(data);
    return found == 3;
}

bool XDesktop::Resize(const XWindowBox& window, int w, int h) {
    return Tool("windowsize --sync " + std::to_string(window.id) + " " + std::to_string(w) + " " +
                std::to_string(h));
}

bool XDesktop::Move(const XWindowBox& window, int x, int y) {
    return Tool("windowmove --sync " + std::to_string(window.id) + " " + std::to_string(x) + " " +
                std::to_string(y));
}

void XDesktop::Close(const XWindowBox& window) {
    if (!display_) return;
    // The program is asked to close the window, as by a close button, and decides itself what to
    // do; the window is not destroyed from here.
    SendMessage(window.id, window.id, "WM_PROTOCOLS",
                {long(XInternAtom(D(display_), "WM_DELETE_WINDOW", False)), long(CurrentTime)}, NoEventMask);
}

void XDesktop::SendMessage(unsigned long about, unsigned long to, const char* type,
                           std::initializer_list<long> words, long mask) {
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    // A client message of format 32 holds five words, so callers may pass at most five; those not
    // given stay 0 from the initialisation.
    int i = 0;
    for (long w : words)
        e.xclient.data.l[i++] = w;
    XSendEvent(d, to, False, mask, &e);
    // Sends the request without waiting for its effect, so a caller has to watch for that, for
    // example with Maximised.
    XFlush(d);
}
