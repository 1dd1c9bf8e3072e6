#pragma once
#include "PlatformEvent.h"

#include <functional>
#include <set>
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
    // is not translated. How a dialog window takes its own events. Keys
    // are whole presses: the repeats and release of a press it took are
    // offered to it, never translated; those of a press it let through are
    // translated without asking it.
    void SetFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }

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
    std::set<int> passed_; // keys held whose press reached the program
    int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
    bool penDown_ = false;
    bool minimised_ = false;
    bool tiltKeys_ = false;
    bool tiltHeld_[kArrows] = {};
};
