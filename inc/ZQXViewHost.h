#pragma once
#include <cstdint>
#include <memory>

#include "UIGeometry.h"

class PlatformViewWindow;
class PlatformWindow;
class UIWindow;
union SDL_Event;

// The main thread's host of the view system: the key window (the screen in
// the device's portrait points, where the social dialogs and later the ad
// client's panels show), its interface orientation taken from how the game
// is presented (landscape left when the game shows in landscape), and,
// while a panel shows, its picture in a window of its own (when there is a
// display) and the pointer and keys (from that window, or from the input
// script in headless runs).
class ZQXViewHost {
public:
    // window is the game's (null when headless); the screen is bw x bh.
    ZQXViewHost(PlatformWindow* window, int bw, int bh);
    ~ZQXViewHost();
    ZQXViewHost(const ZQXViewHost&) = delete;
    ZQXViewHost& operator=(const ZQXViewHost&) = delete;

    UIWindow* KeyWindow() const { return lpKeyWindow.get(); }
    // A panel shows: pointer and keys are the panel's.
    bool Modal() const;
    // A panel shows and has settled (no animation runs): it takes input.
    bool Settled() const;
    // Once per main-loop cycle: the orientation for the game's presented
    // mode (1 portrait, 2 landscape), and the panel's picture shown or
    // taken away.
    void Cycle(int presentedMode);
    // A pointer event at (x, y) of a picture w x h showing the screen in
    // the presented mode; phase 0 down, 1 move, 2 up. True when taken.
    bool Pointer(int phase, int x, int y, int w, int h);
    bool Key(int key);
    // Windowed: offers an event to the panel's window.
    bool TakeEvent(const SDL_Event& e);
    // The screen point shown at (x, y) of a w x h picture in mode.
    CGPoint ScreenPoint(int mode, int x, int y, int w, int h) const;
    // Drops every panel (the program ends).
    void Drop();

private:
    void Present();

    std::unique_ptr<PlatformViewWindow> lpViewWindow; // null when headless
    std::shared_ptr<UIWindow> lpKeyWindow;
    int iWidth, iHeight;
    int iMode = 1;
};
