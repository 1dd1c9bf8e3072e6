#pragma once
#include <cstdint>

// Wall clock and sleeping, the way the engine's core sees them.
namespace PlatformTime {

// Milliseconds since 1970-01-01 UTC.
int64_t NowMillis();

// Sleeps the calling thread; ms <= 0 returns at once. Long sleeps are split
// so that no intermediate value overflows, and signals do not cut them short.
void SleepMillis(int64_t ms);

// The CPU time of every thread of the process (a software renderer draws
// on threads of its own); 0 when it cannot be read.
int64_t ProcessCpuNs();

} // namespace PlatformTime

// The CPU time of the thread that made it, readable from any thread (a
// watchdog measures the thread it watches); the monotonic clock where the
// system gives no clock for the thread.
class PlatformThreadCpuClock {
public:
    PlatformThreadCpuClock();
    int64_t NowNs() const; // 0 when the clock cannot be read

private:
    int iClock;
};
