/*
 * Keeps a set of timers on a pass count of its own. Update advances the count and fires what is
 * due; Pause notes the clock and Resume moves the due times on by the time passed, so a timer with
 * 400 ms left at the pause still has 400 ms left after it.
 */
#include "ZQXDate.h"
#include "ZQXJSTimeouts.h"

ZQXSubTimeout::ZQXSubTimeout(ZQXUIEnv* env) : lpUIEnv(env), iList(10) {}

ZQXSubTimeout::~ZQXSubTimeout() { Clear(); }

int ZQXSubTimeout::SetTimeout(JSContext* cx, int delayMs, JS::HandleValue callback,
                              JS::HandleObject thisObj) {
    return iList.Add(cx, ZQXTIMER_TIMEOUT, delayMs, iPassCount, callback, thisObj);
}

int ZQXSubTimeout::SetFrameout(JSContext* cx, int passes, JS::HandleValue callback,
                               JS::HandleObject thisObj) {
    return iList.Add(cx, ZQXTIMER_FRAMEOUT, passes, iPassCount, callback, thisObj);
}

int ZQXSubTimeout::ClearTimeout(JSContext*, int id) { return iList.Cancel(id); }

int ZQXSubTimeout::Update(JSContext* cx) {
    iPassCount = static_cast<int32_t>(static_cast<uint32_t>(iPassCount) + 1u);
    iList.Pass(cx, iPassCount, ZQXDate::NowTime());
    return 0;
}

int ZQXSubTimeout::Clear() {
    iList.Clear();
    return 0;
}

int ZQXSubTimeout::Pause() {
    iPaused = 1;
    iPauseTime = ZQXDate::NowTime();
    return 0;
}

int ZQXSubTimeout::Resume() {
    if (!iPaused) return 0;
    iPaused = 0;
    // The paused span as a 32-bit count (low words), as timers keep it.
    uint32_t now = static_cast<uint32_t>(ZQXDate::NowTime());
    // Frame timers stay put, as they count passes. Unsigned subtraction keeps the span right when
    // the low word wraps: 0x00000100 less 0xFFFFFF00 is 512.
    iList.Shift(static_cast<int32_t>(now - static_cast<uint32_t>(iPauseTime)));
    return 0;
}
