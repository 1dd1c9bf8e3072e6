#include "ZQXDate.h"

#include <atomic>

#include "PlatformTime.h"

// The engine clock and its replaceable source. Both words are atomic because
// NowTime() is read from every thread (engine, HTTP workers, audio).
namespace {

std::atomic<ZQXClockFunc> gClock{nullptr};
std::atomic<int64_t> gFixedTime{0};

int64_t FixedClock() {
    return gFixedTime.load(std::memory_order_relaxed);
}

} // namespace

int64_t ZQXDate::NowTime() {
    ZQXClockFunc clock = gClock.load(std::memory_order_acquire);
    return clock ? clock() : PlatformTime::NowMillis();
}

void ZQXDate::SetClock(ZQXClockFunc clock) {
    gClock.store(clock, std::memory_order_release);
}

void ZQXDate::SetFixedTime(int64_t ms) {
    gFixedTime.store(ms, std::memory_order_relaxed);
    gClock.store(&FixedClock, std::memory_order_release);
}

void ZQXDate::AdvanceTime(int64_t deltaMs) {
    if (gClock.load(std::memory_order_acquire) != &FixedClock) SetFixedTime(NowTime());
    gFixedTime.fetch_add(deltaMs, std::memory_order_relaxed);
}
