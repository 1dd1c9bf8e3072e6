#include "PlatformThreadTimes.h"

#include <cstdio>
#include <ctime>

bool PlatformThreadTimes::Now(PlatformThreadTimes& times) {
    times = PlatformThreadTimes();
    // The CPU clock is exact to the moment; the scheduler's own count of the
    // run lags by up to a tick while the thread runs.
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) times.runNs = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    // "run wait slices", nanoseconds: the wait is added as the thread gets
    // its core back, so a running thread reads all it waited.
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return false;
    long long run = 0, wait = 0;
    const bool read = std::fscanf(f, "%lld %lld", &run, &wait) == 2;
    std::fclose(f);
    if (read) times.waitNs = wait;
    return read;
}
