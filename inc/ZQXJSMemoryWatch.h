#pragma once

struct JSContext;

// The memory limit is looked at as memory grows, not only where the
// interpreter collects: as every native call returns (ZQXJSMemoryLook in
// zqxJSWith) and as a native reads each value of a page's (zqxJSReadStopped),
// so that a page that keeps adding texts to items, headers or parameters is
// stopped within a tenth past the limit, at the line of the call that took
// it past. What the process holds is read from the kernel (a system call),
// so a look reads it only once a millisecond has passed since the last: far
// fewer than the calls of a frame, and too short for calls to write more
// than a small part of a tenth of any limit meanwhile. Past the limit the
// watchdog ends the run at its next check (ZQXJSWatchdog::CheckMemory).
void zqxJSWatchMemory(JSContext* cx);

// Looks (zqxJSWatchMemory) as the native call it is made in returns.
class ZQXJSMemoryLook {
public:
    explicit ZQXJSMemoryLook(JSContext* context) : cx(context) {}
    ~ZQXJSMemoryLook() { zqxJSWatchMemory(cx); }
    ZQXJSMemoryLook(const ZQXJSMemoryLook&) = delete;
    ZQXJSMemoryLook& operator=(const ZQXJSMemoryLook&) = delete;

private:
    JSContext* cx;
};
