#pragma once
#include "PlatformEvent.h"
#include "PlatformHeldKeys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

union SDL_Event;
class PlatformWindow;

// Input from the window, turned into platform events: the left mouse button
// is touch 0 (down, move while held, up), keys become engine key codes (with
// repeats), with tilt keys on Shift+arrow keys tilt the device by half a g
// per held arrow (the reading at rest is 0, 0, -1) instead of reaching the
// engine as keys, minimising pauses, and closing quits.
class PlatformInput {
public:
    // One g of tilt per arrow would tip the device on its edge; half reads
    // like a clear, deliberate tilt.
    static constexpr double kTiltPerArrow = 0.5;

    // Waits up to timeoutMs (0: not at all) for a first event, then takes
    // every queued one. Main thread only: SDL delivers events there.
    void Pump(PlatformWindow& window, int timeoutMs, std::vector<PlatformEvent>& out);

    // Mouse positions arrive in window units; events carry drawable pixels.
    void SetScale(int windowW, int windowH, int drawableW, int drawableH);

    // Sees every SDL event before it is translated; an event it takes (true)
    // is not translated. How a dialog window takes its own events.
    void SetFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }
    // The SDL window id of the window that takes the keys now (a dialog, a
    // panel), 0 while the game's does. A key belongs to the window it went
    // down on: a press made on another window is offered to the filter and
    // never translated; its repeats and release go to that window while it
    // is still the one that takes keys, and to no window once it has gone
    // (none reaches the game, nor a window opened after the press). A
    // press the game got keeps its repeats and release until they come, or
    // until the focus moved away and SDL let the key go.
    void SetKeyTaker(std::function<uint32_t()> taker) { taker_ = std::move(taker); }

    // Shift+arrow keys tilt instead of being keys (off unless asked for).
    void SetTiltKeys(bool on) { tiltKeys_ = on; }

    // One SDL event into zero or more platform events.
    void Translate(const SDL_Event& e, std::vector<PlatformEvent>& out);

private:
    enum Arrow { kLeft, kUp, kRight, kDown, kArrows };

    static int Scale(int v, int window, int drawable);
    int ScaleX(int x) const;
    int ScaleY(int y) const;
    bool TranslateTilt(const SDL_Event& e, std::vector<PlatformEvent>& out);
    PlatformEvent Reading() const;

    void Take(const SDL_Event& e, std::vector<PlatformEvent>& out);
    void TakeKey(const SDL_Event& e, std::vector<PlatformEvent>& out);

    std::function<bool(const SDL_Event&)> filter_;
    std::function<uint32_t()> taker_;
    PlatformHeldKeys held_;
    bool listening_ = false;
    // The keys down (SDL key codes), each with the window its press went
    // to (0: the game's).
    std::map<int, uint32_t> owners_;
    int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
    bool penDown_ = false;
    bool minimised_ = false;
    bool tiltKeys_ = false;
    bool tiltHeld_[kArrows] = {};
};
