#pragma once
#include <atomic>

#include "ZQXMemBudget.h"

struct JSContext;

// The memory limit is looked at as memory grows, not only where the
// interpreter collects: as every native call returns (zqxJSCallEnd in
// zqxJSWith) and as a native reads each value of a page's (zqxJSReadStopped),
// so that a page that keeps adding texts to items, headers or parameters is
// stopped within a tenth past the limit, at the line of the call that took
// it past. What the process holds is read from the kernel (a system call),
// so a call looks only once the watchdog's thread has raised the look flag
// (every millisecond while a run goes on, ZQXMemBudget::RaiseLook) or the
// budget refused a block: a call in between pays one relaxed load. Past the
// limit the watchdog ends the run at its next check
// (ZQXJSWatchdog::CheckMemory).
void zqxJSLookAtMemory(JSContext* cx);

inline void zqxJSWatchMemory(JSContext* cx) {
    if (ZQXMemBudget::gLookDue.load(std::memory_order_relaxed)) zqxJSLookAtMemory(cx);
}
