#pragma once
#include <chrono>
#include <functional>

#include "UIRunLoop.h"

// Runs the main thread's loop on this thread until done (at most 20 s).
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i)
        UIRunLoop::Main()->RunOnce(5);
    return done();
}

// Runs the main thread's loop for about ms milliseconds: long enough for
// anything already set going to arrive, for tests that show nothing does.
inline void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        UIRunLoop::Main()->RunOnce(5);
}
