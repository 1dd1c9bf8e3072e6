#pragma once
// A headless window (SDL's offscreen video) of w x h pixels whose OpenGL ES
// context is current, for tests that draw and read pixels back; null, with
// the reason in *error, when it cannot be made.
#include <memory>
#include <string>

#include "PlatformWindow.h"

inline std::unique_ptr<PlatformWindow> OpenHeadlessWindow(int w, int h, std::string* error) {
    PlatformWindowConfig config;
    config.width = w;
    config.height = h;
    config.headless = true;
    return PlatformWindow::Create(config, error);
}
