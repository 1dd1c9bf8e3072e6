#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;
class PlatformWindow;

// A window of its own for a picture the main thread draws (the panels of
// the view system, which show while the engine thread waits): it shows
// 0x00RRGGBB pixels as they are, and hands the mouse (phase 0 down, 1 move
// while held, 2 up; window units), keys (engine key codes) and typed text
// (UTF-8, as the keyboard's layout and input method made it) to its
// listener. While it is open it is modal: every key and mouse event of the
// program is its own. Closing it is reported as the Escape key.
class PlatformViewWindow {
public:
    struct Listener {
        std::function<void(int phase, int x, int y)> pointer;
        std::function<void(int key)> key;
        std::function<void(const std::string& utf8)> text;
    };

    explicit PlatformViewWindow(PlatformWindow* parent) : parent_(parent) {}
    ~PlatformViewWindow();
    PlatformViewWindow(const PlatformViewWindow&) = delete;
    PlatformViewWindow& operator=(const PlatformViewWindow&) = delete;

    // Opens the window (w x h) when it is not open, then shows the pixels
    // (w * h, rows top to bottom). False when no window can be made.
    bool Show(const std::string& title, int w, int h, const std::vector<uint32_t>& pixels);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }
    uint32_t WindowId() const;
    void SetListener(const Listener& listener) { listener_ = listener; }
    // Main loop: offers an event; true when the open window took it.
    bool TakeEvent(const SDL_Event& e);

private:
    void Paint();

    PlatformWindow* parent_;
    SDL_Window* window_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> pixels_;
    Listener listener_;
    bool held_ = false;
    bool placed_ = false; // centred by its contents at its first showing
};
