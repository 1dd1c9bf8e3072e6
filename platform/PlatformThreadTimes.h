#pragma once
#include <cstdint>

// The calling thread's times as the kernel's scheduler keeps them: how long
// it ran on a core, and how long it waited, runnable, for one. Other
// processes' load moves the wait, never the run.
struct PlatformThreadTimes {
    int64_t runNs = 0;
    int64_t waitNs = 0;

    // The calling thread's; false where the system keeps no wait (it then
    // stays 0).
    static bool Now(PlatformThreadTimes& times);
};
