#include "PlatformWindowSize.h"

#include <SDL.h>

#include "PlatformWindow.h"

void PlatformWindowResize(PlatformWindow& window, int w, int h) {
    if (w > 0 && h > 0) SDL_SetWindowSize(window.Handle(), w, h);
}
