#pragma once
#include <jsapi.h>
#include <js/Interrupt.h>

#include <cstdint>

// A native walk over a page's values (a deep clone, a literal text) may take
// longer than a script is allowed: it looks for the watchdog's interrupt
// every so many steps, as the interpreter does at its loops. Once the run
// was stopped (the watchdog has written its limit line) the walk ends with
// nothing pending, and the native that walked returns false, which ends the
// script that called it.
class ZQXJSWalkSteps {
public:
    explicit ZQXJSWalkSteps(JSContext* context) : cx(context) {}

    // One step (an element or property); false once the run was stopped.
    bool Step() {
        if (!iStopped && ++iSteps % kStepsPerLook == 0 && !JS_CheckForInterrupt(cx)) iStopped = true;
        return !iStopped;
    }
    // A read or write of the page's values failed: a failure with nothing
    // pending was the watchdog ending a getter or setter, which ends the
    // walk. False then; true for an error, which the caller reports.
    bool Failed() {
        if (!JS_IsExceptionPending(cx)) iStopped = true;
        return !iStopped;
    }
    bool Stopped() const { return iStopped; }

private:
    static constexpr uint32_t kStepsPerLook = 256;
    JSContext* cx;
    uint32_t iSteps = 0;
    bool iStopped = false;
};
