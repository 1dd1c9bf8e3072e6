#include "PlatformClickThrough.h"

#include <SDL.h>

namespace {
int holders = 0;
}

void PlatformClickThrough::On() {
    if (on_) return;
    on_ = true;
    if (holders++ == 0) SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

void PlatformClickThrough::Off() {
    if (!on_) return;
    on_ = false;
    // Back to SDL's default (or the user's own setting in the environment).
    if (--holders == 0) SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
}
