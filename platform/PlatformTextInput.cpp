/*
 * Forwards a wish for text input to SDL when it differs from the last one.
 */
#include "PlatformTextInput.h"

#include <SDL.h>

void PlatformTextInput::Want(bool on, int x, int y, int w, int h) {
    // The rectangle matters only while input is on; the first call always goes through.
    if (known_ && on == on_ && (!on || (x == x_ && y == y_ && w == w_ && h == h_))) return;
    known_ = true;
    on_ = on;
    x_ = x, y_ = y, w_ = w, h_ = h;
    if (on) {
        SDL_Rect r{x, y, w, h};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}
