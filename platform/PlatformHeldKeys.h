#pragma once
#include <set>

union SDL_Event;

// Which keys are down on the keyboard itself, from the X server's own key
// events. SDL's idea of it cannot tell: whenever the keyboard's focus moves
// between the program's windows (a dialog opens or closes) SDL forgets the
// keys down, making up their releases, and takes the next repeat of a key
// still held for a new press. Elsewhere than on X (no such events come),
// SDL's word is taken.
class PlatformHeldKeys {
public:
    // Asks SDL for the X server's events (SDL_SYSWMEVENT).
    static void Listen();

    // Offers an event: true when it was one of the X server's own, which
    // nothing else reads.
    bool See(const SDL_Event& e);
    // Whether a key press (SDL_KEYDOWN) is a key going down, not the repeat
    // of one held. Asked of each press once, right after See saw it come.
    bool NewPress(const SDL_Event& e);

private:
    enum Pending { kNone, kDown, kRepeat };
    std::set<unsigned> down_; // X key codes down
    Pending pending_ = kNone; // what the X event of the press that follows said
};
