/*
 * Holds back the first exception a read reports, so that the read can finish and Raise can then
 * throw it to the script; a per-thread chain of open objects leads zqxJSReadFailed to the
 * innermost.
 */
#include "ZQXJSCatchableRead.h"

#include "ZQXJSBinding.h"

namespace {
// The innermost catchable read open on this thread.
thread_local ZQXJSCatchableRead* tCurrent = nullptr;
} // namespace

ZQXJSCatchableRead::ZQXJSCatchableRead(JSContext* context) : cx(context), iError(context), lpOuter(tCurrent) {
    tCurrent = this;
}

ZQXJSCatchableRead::~ZQXJSCatchableRead() {
    // Objects must end in reverse order of creation, or the chain would point at a dead one.
    tCurrent = lpOuter;
}

bool ZQXJSCatchableRead::Raise() {
    if (!bThrown) return true;
    bThrown = false;
    JS_SetPendingException(cx, iError);
    return false;
}

void zqxJSReadFailed(JSContext* cx) {
    ZQXJSCatchableRead* read = tCurrent;
    // An error already held, or another context, sends the exception to the report instead.
    if (!read || read->cx != cx || read->bThrown || !JS_IsExceptionPending(cx) ||
        !JS_GetPendingException(cx, &read->iError)) {
        zqxJSReportPending(cx);
        return;
    }
    JS_ClearPendingException(cx);
    read->bThrown = true;
}
