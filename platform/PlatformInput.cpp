#include "PlatformInput.h"

#include "PlatformKeys.h"
#include "PlatformWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

void PlatformInput::Pump(PlatformWindow& window, int timeoutMs, std::vector<PlatformEvent>& out) {
    if (!listening_) listening_ = true, PlatformHeldKeys::Listen();
    SetScale(window.WindowWidth(), window.WindowHeight(), window.DrawableWidth(), window.DrawableHeight());
    SDL_Event e;
    if (timeoutMs > 0) {
        if (!SDL_WaitEventTimeout(&e, timeoutMs)) return;
        Take(e, out);
    }
    while (SDL_PollEvent(&e))
        Take(e, out);
}

void PlatformInput::Take(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    if (held_.See(e)) return;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        TakeKey(e, out);
        return;
    }
    if (filter_ && filter_(e)) return;
    Translate(e, out);
}

// A key press reaches the window it went down on whole, and nothing else;
// a key that went down in another program reaches none of the program's.
// SDL's own repeat flag cannot be trusted: once the focus has moved between
// the program's windows it calls the next repeat of a key still held a new
// press (PlatformHeldKeys knows better).
void PlatformInput::TakeKey(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    if (held_.Foreign()) return; // held since before the keyboard came back
    const int code = e.key.keysym.sym;
    const uint32_t taker = taker_ ? taker_() : 0;
    if (e.type == SDL_KEYDOWN && held_.NewPress(e)) {
        owners_[code] = taker;
        if (taker) {
            if (filter_) filter_(e);
            return;
        }
        SDL_Event press = e;
        press.key.repeat = 0;
        Translate(press, out);
        return;
    }
    const auto owner = owners_.find(code);
    if (owner == owners_.end()) return; // its press went to a window gone, or came before the program
    const uint32_t to = owner->second;
    if (e.type == SDL_KEYUP) owners_.erase(owner);
    SDL_Event more = e;
    if (e.type == SDL_KEYDOWN) more.key.repeat = 1;
    if (to == 0)
        Translate(more, out);
    else if (to == taker && filter_)
        filter_(more);
}

void PlatformInput::SetScale(int windowW, int windowH, int drawableW, int drawableH) {
    windowW_ = windowW;
    windowH_ = windowH;
    drawableW_ = drawableW;
    drawableH_ = drawableH;
}

// A drag that leaves the window keeps reporting the mouse out there; a
// finger stops at the screen's edge, so the touch stays on the drawable.
int PlatformInput::Scale(int v, int window, int drawable) {
    if (window <= 0 || drawable <= 0) return v;
    const long long scaled = static_cast<long long>(v) * drawable / window;
    return static_cast<int>(std::max(0LL, std::min(scaled, static_cast<long long>(drawable) - 1)));
}

int PlatformInput::ScaleX(int x) const {
    return Scale(x, windowW_, drawableW_);
}

int PlatformInput::ScaleY(int y) const {
    return Scale(y, windowH_, drawableH_);
}

PlatformEvent PlatformInput::Reading() const {
    double x = kTiltPerArrow * ((tiltHeld_[kRight] ? 1 : 0) - (tiltHeld_[kLeft] ? 1 : 0));
    double y = kTiltPerArrow * ((tiltHeld_[kUp] ? 1 : 0) - (tiltHeld_[kDown] ? 1 : 0));
    // Gravity keeps its full length however the device is tipped.
    return PlatformEvent::TiltTo(x, y, -std::sqrt(std::fmax(0.0, 1.0 - x * x - y * y)));
}

// Shift+arrow presses, and the release of an arrow pressed that way, move
// the tilt; everything else is left to the key path.
bool PlatformInput::TranslateTilt(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    if (!tiltKeys_) return false;
    int arrow = -1;
    switch (e.key.keysym.sym) {
    case SDLK_LEFT:
        arrow = kLeft;
        break;
    case SDLK_UP:
        arrow = kUp;
        break;
    case SDLK_RIGHT:
        arrow = kRight;
        break;
    case SDLK_DOWN:
        arrow = kDown;
        break;
    default:
        return false;
    }
    if (e.type == SDL_KEYDOWN) {
        if (tiltHeld_[arrow]) return true; // auto-repeat of a tilt press
        if (!(e.key.keysym.mod & KMOD_SHIFT)) return false;
        tiltHeld_[arrow] = true;
    } else {
        if (!tiltHeld_[arrow]) return false;
        tiltHeld_[arrow] = false;
    }
    out.push_back(Reading());
    return true;
}

void PlatformInput::Translate(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !penDown_) {
            penDown_ = true;
            out.push_back(
                PlatformEvent::Pen(PlatformEvent::PenDown, 0, ScaleX(e.button.x), ScaleY(e.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        if (penDown_)
            out.push_back(
                PlatformEvent::Pen(PlatformEvent::PenMove, 0, ScaleX(e.motion.x), ScaleY(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && penDown_) {
            penDown_ = false;
            out.push_back(
                PlatformEvent::Pen(PlatformEvent::PenUp, 0, ScaleX(e.button.x), ScaleY(e.button.y)));
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // F11 belongs to the window, as a window manager's keys do.
        if (e.key.keysym.sym == SDLK_F11) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat)
                out.push_back(PlatformEvent::Simple(PlatformEvent::FullScreen));
            break;
        }
        if (TranslateTilt(e, out)) break;
        int code = PlatformKeys::FromSdl(e.key.keysym.sym);
        if (code == 0) break;
        PlatformEvent::Type t = e.type == SDL_KEYUP ? PlatformEvent::KeyUp
                                : e.key.repeat      ? PlatformEvent::KeyRepeat
                                                    : PlatformEvent::KeyDown;
        PlatformEvent key = PlatformEvent::Key(
            t, code, PlatformKeys::NavFromSdl(e.key.keysym.sym, (e.key.keysym.mod & KMOD_SHIFT) != 0));
        key.ageMs = held_.AgeMs(e);
        out.push_back(key);
        break;
    }
    case SDL_TEXTINPUT:
        if (e.text.text[0]) out.push_back(PlatformEvent::Typed(e.text.text));
        break;
    case SDL_WINDOWEVENT:
        // Closing the window ends the run even while another window (a
        // dialog) keeps SDL from reporting the last window's close.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            out.push_back(PlatformEvent::Simple(PlatformEvent::Quit));
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
            minimised_ = true;
            out.push_back(PlatformEvent::Simple(PlatformEvent::Pause));
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
            minimised_ = false;
            out.push_back(PlatformEvent::Simple(PlatformEvent::Resume));
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            out.push_back(PlatformEvent::Simple(PlatformEvent::Exposed));
        }
        break;
    case SDL_QUIT:
        out.push_back(PlatformEvent::Simple(PlatformEvent::Quit));
        break;
    default:
        break;
    }
}
