#include "PlatformTextInput.h"

#include <SDL.h>

#include <cstring>

#include "PlatformDebugLog.h"

void PlatformTextInput::Want(bool on, int x, int y, int w, int h) {
    if (known_ && on == on_ && (!on || (x == x_ && y == y_ && w == w_ && h == h_))) return;
    // Said when it turns (not when the box moves): a key typed while text
    // input is off reaches the page as a key, never as text.
    if (!known_ || on != on_) {
        const char* line = on ? "text input on" : "text input off";
        PlatformDebugLog::WriteLine(2, line, std::strlen(line));
    }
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
