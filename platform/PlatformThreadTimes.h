#pragma once
#include <cstdint>
#include <map>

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

// The waits for a core of every thread of this process, for a deadline on
// the process's own time: the most any one thread waited since Start, in
// nanoseconds (a thread that ended keeps what it had waited).
class PlatformThreadWaits {
public:
    void Start();
    int64_t MostWaitedNs();

private:
    std::map<long, int64_t> iBase, iWaited;
};
