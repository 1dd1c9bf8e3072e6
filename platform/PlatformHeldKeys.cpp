#include "PlatformHeldKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

namespace {

// The server's time of the events that carry one.
bool ServerTime(const XEvent& x, uint32_t& at) {
    switch (x.type) {
    case KeyPress:
    case KeyRelease:
        at = uint32_t(x.xkey.time);
        return true;
    case ButtonPress:
    case ButtonRelease:
        at = uint32_t(x.xbutton.time);
        return true;
    case MotionNotify:
        at = uint32_t(x.xmotion.time);
        return true;
    case EnterNotify:
    case LeaveNotify:
        at = uint32_t(x.xcrossing.time);
        return true;
    case PropertyNotify:
        at = uint32_t(x.xproperty.time);
        return true;
    default:
        return false;
    }
}

} // namespace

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
    timed_ = false;
    uint32_t at = 0;
    if (ServerTime(x, at)) {
        // An event is read no sooner than it happened: the least difference
        // seen (a mouse move read at once, say) is the nearest to the two
        // clocks' own.
        const uint32_t seen = SDL_GetTicks() - at;
        if (!offsetKnown_ || int32_t(seen - offset_) < 0) offset_ = seen;
        offsetKnown_ = true;
        timed_ = x.type == KeyPress || x.type == KeyRelease;
        serverAt_ = at;
    }
    switch (x.type) {
    case KeyPress:
        if (foreign_.count(x.xkey.keycode))
            pending_ = kForeign; // the server's repeat of a key held since before
        else
            pending_ = down_.insert(x.xkey.keycode).second ? kDown : kRepeat;
        break;
    case KeyRelease:
        if (foreign_.erase(x.xkey.keycode)) pending_ = kForeign;
        down_.erase(x.xkey.keycode);
        break;
    case KeymapNotify:
        // The server sends the keyboard as it stood right after each focus
        // or crossing event that may bring the keyboard back (where it
        // follows the mouse, no focus event says it came). Asking the
        // server now instead would describe a later keyboard than the key
        // events still queued after that one: a key let go since would be
        // forgotten, and its queued repeats taken for a new press.
        KeyboardBack(x.xkeymap.key_vector);
        break;
    default:
        break;
    }
    return true;
}

// Keys let go while another program had the keyboard were never seen to go
// up; keys down then that were never seen to go down went down there, and
// are that program's until they come up.
void PlatformHeldKeys::KeyboardBack(const char (&keys)[32]) {
    auto isDown = [&](unsigned code) { return code < 256 && (keys[code / 8] & (1 << (code % 8))); };
    for (auto it = down_.begin(); it != down_.end();)
        it = isDown(*it) ? std::next(it) : down_.erase(it);
    for (auto it = foreign_.begin(); it != foreign_.end();)
        it = isDown(*it) ? std::next(it) : foreign_.erase(it);
    for (unsigned code = 8; code < 256; ++code)
        if (isDown(code) && !down_.count(code)) foreign_.insert(code);
}

bool PlatformHeldKeys::Foreign() {
    if (pending_ != kForeign) return false;
    pending_ = kNone;
    return true;
}

bool PlatformHeldKeys::NewPress(const SDL_Event& e) {
    const Pending said = pending_;
    pending_ = kNone;
    if (said == kNone) return !e.key.repeat; // no X event told
    return said == kDown;
}

unsigned PlatformHeldKeys::AgeMs(const SDL_Event& e) const {
    // SDL's stamp is no earlier than the event: the older of the two counts.
    const uint32_t now = SDL_GetTicks();
    const int32_t read = int32_t(now - e.key.timestamp);
    const int32_t age = timed_ ? std::max(read, int32_t(now - (serverAt_ + offset_))) : read;
    return age > 0 ? unsigned(age) : 0;
}
