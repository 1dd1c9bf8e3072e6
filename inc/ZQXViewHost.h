#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UIGeometry.h"

class PlatformViewWindow;
class PlatformWindow;
class UIWindow;
union SDL_Event;

// The main thread's host of the view system: the key window (the screen in
// the device's portrait points, where the social dialogs and the ad
// client's landing pages show), its interface orientation taken from how
// the game is presented (landscape left when the game shows in landscape),
// and, while a panel shows, its picture in a window of its own (when there
// is a display) and the pointer, keys and typed text (from that window, or
// from the input script in headless runs).
//
// The picture in landscape follows the platform, as the game's own picture
// does (EAGLView): the screen's top edge on the picture's right, so a view
// turned by -pi/2 (the landing pages, presented view controllers) stands
// upright. A panel laid out the other way round (turned by +pi/2, as the
// social dialogs are in landscape left) is shown turned half way round, so
// it stands upright too; pointer positions follow the picture.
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
    // Typed text (UTF-8) for the panel's field that takes it.
    bool Text(const std::string& utf8);
    // Windowed: offers an event to the panel's window.
    bool TakeEvent(const SDL_Event& e);
    // The SDL id of the panel's window while it shows, else 0.
    uint32_t WindowId() const;
    // The screen point shown at (x, y) of a w x h picture of the screen as
    // it shows now (the presented mode, the top panel's turn).
    CGPoint ScreenPoint(int x, int y, int w, int h) const;
    // What the panel's window shows: the key window drawn and turned as
    // above, 0xRRGGBB pixels, w x h (the screen's size, sideways in
    // landscape). Empty when nothing can be drawn.
    std::vector<uint32_t> Picture(int& w, int& h) const;
    // Drops every panel (the program ends).
    void Drop();

private:
    void Present();
    // Whether the top panel is turned by +pi/2 (laid out against the
    // platform's landscape left).
    bool PanelTurnedBack() const;
    CGPoint ScreenPoint(int x, int y, int w, int h, bool turnedBack) const;

    std::unique_ptr<PlatformViewWindow> lpViewWindow; // null when headless
    std::shared_ptr<UIWindow> lpKeyWindow;
    int iWidth, iHeight;
    int iMode = 1;
};
