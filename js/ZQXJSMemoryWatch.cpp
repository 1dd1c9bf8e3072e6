#include "ZQXJSMemoryWatch.h"

#include <chrono>
#include <cstdint>

#include "ZQXJSWatchdog.h"

namespace {

// The clock a look reads is the C library's (no system call).
constexpr int64_t kLookEveryNs = 1000000;
thread_local int64_t tNextLookNs = 0;

} // namespace

void zqxJSWatchMemory(JSContext* cx) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (now < tNextLookNs) return;
    tNextLookNs = now + kLookEveryNs;
    ZQXJSWatchdog* w = ZQXJSWatchdog::Current();
    if (w && w->Context() == cx) w->CheckMemory();
}
