#include "PlatformHeldKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <iterator>

void PlatformHeldKeys::Listen() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool PlatformHeldKeys::See(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT) return false;
    if (!e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return true;
    XEvent& x = e.syswm.msg->msg.x11.event;
    // SDL queues an X event's own just before what it makes of it, so a
    // key press's X event comes right before the press.
    pending_ = kNone;
    switch (x.type) {
    case KeyPress:
        pending_ = down_.insert(x.xkey.keycode).second ? kDown : kRepeat;
        break;
    case KeyRelease:
        down_.erase(x.xkey.keycode);
        break;
    case FocusIn: {
        // Keys let go while another program had the keyboard were never
        // seen to go up.
        char keys[32] = {};
        XQueryKeymap(x.xfocus.display, keys);
        for (auto it = down_.begin(); it != down_.end();)
            it = *it < 256 && (keys[*it / 8] & (1 << (*it % 8))) ? std::next(it) : down_.erase(it);
        break;
    }
    default:
        break;
    }
    return true;
}

bool PlatformHeldKeys::NewPress(const SDL_Event& e) {
    const Pending said = pending_;
    pending_ = kNone;
    if (said == kNone) return !e.key.repeat; // no X event told
    return said == kDown;
}
