#pragma once
#include <functional>

#include "UIRunLoop.h"

// Runs the main thread's loop on this thread until done (at most 20 s).
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i)
        UIRunLoop::Main()->RunOnce(5);
    return done();
}
