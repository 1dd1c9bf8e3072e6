#pragma once
#include <cstdint>

// Wall clock and sleeping, the way the engine's core sees them.
namespace PlatformTime {

// Milliseconds since 1970-01-01 UTC.
int64_t NowMillis();

// Sleeps the calling thread; ms <= 0 returns at once. Long sleeps are split
// so that no intermediate value overflows, and signals do not cut them short.
void SleepMillis(int64_t ms);

} // namespace PlatformTime
