#pragma once
#include <memory>
#include <string>

struct SDL_Window;
class PlatformShmPresenter;

// What the window should be. In headless runs the same code draws into an
// off-screen surface of the given size (SDL2's "offscreen" driver).
struct PlatformWindowConfig {
    std::string title = "ZQX";
    int width = 320;
    int height = 480;
    bool headless = false;
};

// The one window of the program with its OpenGL ES 1.1 context (16-bit depth
// buffer, RGBA8, double-buffered). Create and destroy it on the main thread;
// the context may then be moved to another thread with ReleaseCurrent here
// and MakeCurrent there, the way the engine thread takes it over.
class PlatformWindow {
public:
    // True when asked, or when there is no X11 or Wayland display to open.
    static bool ChooseHeadless(bool asked);

    // Null with *error set when SDL, the window or the context cannot be made.
    // On success the context is current on the calling thread.
    static std::unique_ptr<PlatformWindow> Create(const PlatformWindowConfig& config, std::string* error);

    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Make the context current on the calling thread / release it from the
    // calling thread. 0 on success, -1 (see LastError) otherwise.
    int MakeCurrent();
    int ReleaseCurrent();
    // The last call on a thread that SDL did not create, before it ends:
    // releases the context and frees what SDL kept for the thread.
    void LeaveThread();

    // The framebuffer to draw the picture to be shown into, at the
    // drawable's size: the window's own (0), or with a software renderer on
    // X11 one of the presenter's, which Present then copies to the window.
    unsigned PresentFramebuffer();
    // Shows what was drawn there (nothing visible in headless runs).
    void Present();
    // Whether frames reach the window through X shared memory rather than
    // the GL swap.
    bool SharedMemoryPresent() const { return presenter_ != nullptr; }

    // Size of the default framebuffer in pixels, and of the window in screen
    // units (they differ only on scaled displays).
    int DrawableWidth() const;
    int DrawableHeight() const;
    int WindowWidth() const;
    int WindowHeight() const;

    bool Headless() const { return headless_; }
    // The window fills the screen (F11, or the window manager's own way) or
    // goes back to its size; nothing happens in headless runs.
    bool FullScreen() const;
    void ToggleFullScreen();
    void SetTitle(const std::string& title);
    // Where a w x h window of the program (a dialog, a panel) goes to stand
    // centred over this one, kept on its display; the screen's centre in
    // headless runs.
    void CentreOver(int w, int h, int* x, int* y) const;
    // Places a window of the program, once its frame is known, centred over
    // this one by its contents: a window manager puts a new window's frame
    // where the contents were asked to go, one title bar too low. True once
    // placed (or nothing to place); false while no frame is known yet.
    bool PlaceOver(SDL_Window* shown) const;
    SDL_Window* Handle() const { return window_; }
    const std::string& LastError() const { return lastError_; }

private:
    PlatformWindow() = default;

    // Whether a window manager runs on the window's X display: full-screen
    // is asked of it when one does.
    bool WindowManaged() const;
    // Back to the GL swap after the presenter failed, logged once.
    void DropPresenter(const std::string& why);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool headless_ = false;
    // Full-screen made by hand where no window manager does it: the window
    // covers its display, and goes back to where it was.
    bool covering_ = false;
    int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
    // The window was maximised when F11 made it fill the screen.
    bool restoreMaximised_ = false;
    std::string lastError_;
    std::unique_ptr<PlatformShmPresenter> presenter_;
};
