#pragma once
// Runs engine frames (the file loader) and updates of a render
// environment's 3D resource library until a condition holds.
#include <chrono>
#include <functional>
#include <thread>

#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"

inline bool PumpResLib(UIHarness& h, ZQX3DEnv* env, const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
        if (done()) return true;
        h.Engine()->Update();
        env->lpResLib->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
