#include "PlatformWindow.h"

#include "PlatformDebugLog.h"
#include "PlatformShmPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Mesa's driver keeps some blocks reachable only from its own static data.
// Unloading it with the display (or at exit) makes those blocks look leaked
// to leak checkers; keeping it mapped until the process ends avoids that and
// costs nothing, since the program draws until it ends.
void PinGLDriver() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(list)->push_back(name);
            return 0;
        },
        &drivers);
    // Opened after the walk: inside it, dlopen would wait on the loader lock
    // that the walk holds.
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

XErrorHandler previousXErrors = nullptr;

// A window of the program can be gone by the time a request naming it
// reaches the X server (a dialog just closed while SDL still addresses it);
// the server answers BadWindow, which Xlib's default handler turns into
// exit(1) in the middle of a game. Those are logged and the run goes on;
// every other error keeps the handling SDL installed.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code != BadWindow) return previousXErrors ? previousXErrors(display, error) : 0;
    char line[160];
    const int n = std::snprintf(line, sizeof line, "X request %d on window 0x%lx that is gone; ignored",
                                int(error->request_code), static_cast<unsigned long>(error->resourceid));
    PlatformDebugLog::WriteLine(2, line, size_t(n));
    return 0;
}

// Installed before SDL starts its video: SDL chains its own handler to this
// one and puts this one back when the video ends, which is when the last
// errors of closed windows arrive.
void KeepRunningOnGoneWindows() {
    XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError) previousXErrors = previous;
}

} // namespace

bool PlatformWindow::ChooseHeadless(bool asked) {
    return asked || (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"));
}

std::unique_ptr<PlatformWindow> PlatformWindow::Create(const PlatformWindowConfig& config,
                                                       std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return std::unique_ptr<PlatformWindow>();
    };
    if (config.width <= 0 || config.height <= 0) return fail("window size must be positive");

    // Override priority: a user's SDL_VIDEODRIVER must not pull a headless
    // run onto a display.
    if (config.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!config.headless) KeepRunningOnGoneWindows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SdlError("cannot start SDL video"));

    std::unique_ptr<PlatformWindow> self(new PlatformWindow());
    self->headless_ = config.headless;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The picture is drawn into the engine's own RGBA framebuffer; the
    // window only shows it. A window surface without alpha matches the
    // screen's 24-bit visual (under Xvfb a plain swap with alpha took about
    // half as long again).
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.headless ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // The mouse stands in for a finger, and a touch always counts: the click
    // that gives a window (the game's, a dialog's, a panel's) the focus
    // reaches it too. SDL drops it by default, and also drops any click the
    // program reads together with a focus change, so a click on a dialog that
    // had just come up could press nothing. The environment's
    // SDL_MOUSE_FOCUS_CLICKTHROUGH still wins.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // A person may give the window any size or have it fill the screen;
    // the picture keeps its aspect inside it.
    Uint32 flags =
        SDL_WINDOW_OPENGL | (config.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    self->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!self->window_) return fail(SdlError("cannot create the window"));

    self->context_ = SDL_GL_CreateContext(self->window_);
    if (!self->context_) return fail(SdlError("cannot create an OpenGL ES 1.1 context"));

    PinGLDriver();

    // The engine paces frames with its own timer; waiting for vertical
    // blank on top of it would halve the rate on slow frames.
    SDL_GL_SetSwapInterval(0);
    if (!config.headless) {
        std::string why;
        self->presenter_ = PlatformShmPresenter::Create(self->window_, &why);
        const std::string line = self->presenter_ ? std::string("window frames are shown through X shared memory")
                                                  : "window frames are shown by the GL swap: " + why;
        PlatformDebugLog::WriteLine(4, line.c_str(), line.size());
    }
    return self;
}

PlatformWindow::~PlatformWindow() {
    presenter_.reset();
    if (context_) {
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int PlatformWindow::MakeCurrent() {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        lastError_ = SdlError("cannot make the GL context current");
        return -1;
    }
    return 0;
}

void PlatformWindow::LeaveThread() {
    ReleaseCurrent();
    SDL_TLSCleanup();
}

int PlatformWindow::ReleaseCurrent() {
    if (SDL_GL_MakeCurrent(window_, nullptr) != 0) {
        lastError_ = SdlError("cannot release the GL context");
        return -1;
    }
    return 0;
}

unsigned PlatformWindow::PresentFramebuffer() {
    if (!presenter_) return 0;
    std::string why;
    const GLuint target = presenter_->Target(DrawableWidth(), DrawableHeight(), &why);
    if (target) return target;
    DropPresenter(why);
    return 0;
}

void PlatformWindow::Present() {
    std::string why;
    if (!presenter_) {
        SDL_GL_SwapWindow(window_);
    } else if (!presenter_->Show(&why)) {
        // This frame was drawn for the presenter; the next goes to the window.
        DropPresenter(why);
    }
}

void PlatformWindow::DropPresenter(const std::string& why) {
    presenter_.reset();
    const std::string line = "window frames are shown by the GL swap from now on: " + why;
    PlatformDebugLog::WriteLine(2, line.c_str(), line.size());
}

int PlatformWindow::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int PlatformWindow::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

int PlatformWindow::WindowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int PlatformWindow::WindowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

bool PlatformWindow::FullScreen() const {
    return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool PlatformWindow::WindowManaged() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info)) return true;
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                          &left, &data) == Success &&
                       n == 1;
    if (data) XFree(data);
    return found;
}

void PlatformWindow::ToggleFullScreen() {
    if (headless_) return;
    // Without a window manager nobody answers the full-screen request: the
    // window covers its display itself.
    if (covering_ || (!FullScreen() && !WindowManaged())) {
        if (covering_) {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, savedW_, savedH_);
            SDL_SetWindowPosition(window_, savedX_, savedY_);
        } else {
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
            SDL_GetWindowPosition(window_, &savedX_, &savedY_);
            SDL_GetWindowSize(window_, &savedW_, &savedH_);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        covering_ = !covering_;
        return;
    }
    const bool on = !FullScreen();
    // SDL brings a window back from full-screen at the size it had before
    // it was maximised: a maximised one is maximised again.
    if (on) restoreMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        const std::string line = SdlError(on ? "cannot go full-screen" : "cannot leave full-screen");
        PlatformDebugLog::WriteLine(2, line.c_str(), line.size());
        return;
    }
    if (!on && restoreMaximised_) SDL_MaximizeWindow(window_);
    if (!on) restoreMaximised_ = false;
}

void PlatformWindow::CentreOver(int w, int h, int* x, int* y) const {
    *x = int(SDL_WINDOWPOS_CENTERED), *y = int(SDL_WINDOWPOS_CENTERED);
    if (headless_ || !window_) return;
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(window_, &px, &py);
    SDL_GetWindowSize(window_, &pw, &ph);
    *x = px + (pw - w) / 2, *y = py + (ph - h) / 2;
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
    *x = std::max(screen.x, std::min(*x, screen.x + screen.w - w));
    *y = std::max(screen.y, std::min(*y, screen.y + screen.h - h));
}

bool PlatformWindow::PlaceOver(SDL_Window* shown) const {
    int w = 0, h = 0, x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowSize(shown, &w, &h);
    CentreOver(w, h, &x, &y);
    if (x == int(SDL_WINDOWPOS_CENTERED)) return true;
    // SDL knows the frame once the manager has told it (which may come after
    // the window was first drawn), and places the contents when it moves
    // the window. Without a frame the window already stands where it was
    // made: nothing to do, and asked again at its next event.
    if (SDL_GetWindowBordersSize(shown, &top, &left, nullptr, nullptr) != 0 || (!top && !left)) return false;
    SDL_SetWindowPosition(shown, x, y);
    return true;
}

void PlatformWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}
