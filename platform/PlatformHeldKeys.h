#pragma once
#include <cstdint>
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
    // Whether a key event (SDL_KEYDOWN or SDL_KEYUP) belongs to a key that
    // went down while another program had the keyboard: its repeats and
    // its release, once the keyboard is back, reach nothing. Asked of each
    // key event once, right after See saw it come, before NewPress.
    bool Foreign();
    // Whether a key press (SDL_KEYDOWN) is a key going down, not the repeat
    // of one held. Asked of each press once, right after See saw it come.
    bool NewPress(const SDL_Event& e);
    // How long before now the key event e happened. SDL stamps an event
    // when it reads it, which may be long after (a program busy loading a
    // page reads its keys late): on X the server's own stamp is taken,
    // set against this program's clock by the promptest of its events seen
    // that carry a time (keys, buttons, mouse moves, crossings, properties).
    unsigned AgeMs(const SDL_Event& e) const;

private:
    // The keyboard came to one of the program's windows, with these keys
    // down (a bit per X key code).
    void KeyboardBack(const char (&keys)[32]);

    enum Pending { kNone, kDown, kRepeat, kForeign };
    std::set<unsigned> down_;    // X key codes down
    std::set<unsigned> foreign_; // X key codes down since before the keyboard came back
    Pending pending_ = kNone;    // what the X event of the key event that follows said
    bool timed_ = false;         // whether the X event of the key event that follows was seen
    uint32_t serverAt_ = 0;      // its server time
    uint32_t offset_ = 0;        // SDL's ticks less the server's time, at least (wrapping)
    bool offsetKnown_ = false;
};
