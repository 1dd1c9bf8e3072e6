/*
 * Reads the system's wall and CPU clocks as whole numbers and sleeps through signals.
 */
#include "PlatformTime.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>
#include <type_traits>

namespace PlatformTime {

int64_t NowMillis() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMillis(int64_t ms) {
    if (ms <= 0) return;
    timespec req{};
    // tv_nsec must stay below one second, hence the split: 2500 ms becomes 2 s and 500000000 ns.
    req.tv_sec = static_cast<time_t>(ms / 1000);
    req.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // Receives the time left when a signal interrupts, so the next round sleeps only the
    // remainder.
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

} // namespace PlatformTime

static_assert(std::is_same<clockid_t, int>::value, "a clock id is kept as an int");

int64_t PlatformTime::ProcessCpuNs() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Must be constructed on the thread to be measured, since it asks for the clock of pthread_self().
PlatformThreadCpuClock::PlatformThreadCpuClock() {
    clockid_t clock = CLOCK_MONOTONIC;
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) clock = CLOCK_MONOTONIC;
    iClock = clock;
}

int64_t PlatformThreadCpuClock::NowNs() const {
    timespec ts{};
    if (clock_gettime(iClock, &ts) != 0) return 0;
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
