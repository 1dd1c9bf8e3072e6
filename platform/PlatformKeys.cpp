#include "PlatformKeys.h"

namespace PlatformKeys {

int FromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE:
        return Backspace;
    case SDLK_TAB:
        return Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Enter;
    case SDLK_ESCAPE:
        return Escape;
    case SDLK_SPACE:
        return Space;
    case SDLK_PAGEUP:
        return PageUp;
    case SDLK_PAGEDOWN:
        return PageDown;
    case SDLK_END:
        return End;
    case SDLK_HOME:
        return Home;
    case SDLK_LEFT:
        return Left;
    case SDLK_UP:
        return Up;
    case SDLK_RIGHT:
        return Right;
    case SDLK_DOWN:
        return Down;
    case SDLK_INSERT:
        return Insert;
    case SDLK_DELETE:
        return Delete;
    default:
        return 0;
    }
}

} // namespace PlatformKeys
