#include "PlatformWindowSize.h"

#include <SDL.h>

#include "PlatformWindow.h"

void PlatformWindowResize(PlatformWindow& window, int w, int h) {
    // A full-screen window keeps the screen; the picture turns inside it.
    if (w > 0 && h > 0 && !window.FullScreen()) SDL_SetWindowSize(window.Handle(), w, h);
}
