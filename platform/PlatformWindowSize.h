#pragma once

class PlatformWindow;

// Gives the window a new size in screen units (main thread). The shell
// turns the window when the picture it shows turns.
void PlatformWindowResize(PlatformWindow& window, int w, int h);
