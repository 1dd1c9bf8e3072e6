#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A top-level window on the screen: its X id and where it is, in screen
// pixels.
struct XWindowBox {
    unsigned long id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// What the screen showed over a window's area, as 0xRRGGBB pixels in the
// window's own coordinates.
struct XScreenShot {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
    // Each channel within `tolerance` of the colour's.
    bool Near(int x, int y, uint32_t colour, int tolerance = 3) const;
    // Pixels inside [x0, x1) x [y0, y1) that are not near the colour.
    int Unlike(int x0, int y0, int x1, int y1, uint32_t colour) const;
    // The colour as text, for failure messages.
    static std::string Hex(uint32_t colour);
};

// The X display as a person sees and uses it: windows found by title,
// screenshots of what is shown, the mouse and keyboard (through xdotool,
// which types with the X test extension as a keyboard would), and the
// close request a window manager sends when the window's close box is
// pressed.
class XDesktop {
public:
    explicit XDesktop(const std::string& display);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Connected() const { return display_ != nullptr; }

    // The shown top-level windows titled `title`, bottom to top. Under a
    // window manager, the program's windows inside the manager's frames
    // (where they are on the screen, without the frame).
    std::vector<XWindowBox> Windows(const std::string& title) const;
    // Every shown top-level window that has a title.
    std::vector<XWindowBox> Windows() const;

    XScreenShot Grab(const XWindowBox& window) const;

    // The mouse moves to (x, y) of the window, then presses and releases
    // the left button there.
    bool Click(const XWindowBox& window, int x, int y);
    // The mouse rests over (x, y) of the window, so the keyboard types there.
    bool MoveTo(const XWindowBox& window, int x, int y);
    // The left button pressed at (x, y) of the window, the mouse moved with
    // it held (anywhere on the screen, also outside the window), released.
    bool Press(const XWindowBox& window, int x, int y);
    bool DragTo(const XWindowBox& window, int x, int y);
    bool Release();
    bool Type(const std::string& text);
    // Puts a key (X key name, such as "eacute") on the keyboard's map, as
    // a keyboard with that key has it: xdotool types a character missing
    // from the map by mapping it for a moment, too short for a program to
    // read it back. Before the program starts.
    bool AddKey(const std::string& name);
    // Presses the keys one after the other, by X key name ("Down", "Return").
    bool Keys(const std::string& names);
    // One key held down / let go, by X key name.
    bool KeyDown(const std::string& name);
    bool KeyUp(const std::string& name);
    bool Resize(const XWindowBox& window, int w, int h);
    // Moves the window to (x, y) of the screen.
    bool Move(const XWindowBox& window, int x, int y);
    // A window of another program (this connection's own, so another X
    // client than the program tested), titled and shown at (x, y) of the
    // screen, w x h; it is closed with the desktop. Its box once shown (id
    // 0 when it did not come up).
    XWindowBox OpenOtherWindow(const std::string& title, int x, int y, int w, int h);
    // The keyboard goes to the window.
    bool Focus(const XWindowBox& window);
    // No window has the keyboard (as when a person works in another program).
    bool Unfocus();
    // Some window has the keyboard, or it follows the mouse. Without a
    // window manager X leaves it with no window for a moment when the
    // window holding it closes, until the program gives it to another.
    bool KeyboardTaken() const;
    // What a desktop's minimise button and task bar ask the window manager.
    bool Minimise(const XWindowBox& window);
    bool Restore(const XWindowBox& window);
    // What a desktop's "full screen" command asks the window manager.
    void AskFullScreen(const XWindowBox& window, bool on);
    // What a window's maximise button asks the window manager, and whether
    // the window is maximised now (the state the manager gave it).
    void Maximise(const XWindowBox& window);
    bool Maximised(const XWindowBox& window) const;
    // What a window manager sends when the close box is pressed.
    void Close(const XWindowBox& window);

    // The last xdotool command that failed, with its output.
    const std::string& LastError() const { return error_; }

private:
    bool Tool(const std::string& args);
    bool Tapped(const std::string& args);
    // A client message of `type` about a window, with up to five words,
    // sent to `to` for the listeners of `mask`.
    void SendMessage(unsigned long about, unsigned long to, const char* type,
                     std::initializer_list<long> words, long mask);

    void* display_ = nullptr;
    std::string name_;
    std::string error_;
};
