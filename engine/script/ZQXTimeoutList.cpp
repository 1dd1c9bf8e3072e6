#include <cstring>

#include <jsfriendapi.h>
#include <js/GCAPI.h>
#include <js/friend/ErrorMessages.h>
#include <js/TracingAPI.h>

#include "ZQXDate.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSEnding.h"
#include "ZQXShellText.h"
#include "ZQXJSTimeouts.h"
#include "ZQXJSWatchdog.h"

ZQXTimeoutList::ZQXTimeoutList(int poolSize) {
    iPool.MakeLinks(poolSize);
}

ZQXTimeoutList::~ZQXTimeoutList() {
    Clear();
}

void ZQXTimeoutList::Trace(JSTracer* trc, void* data) {
    ZQXTimeoutList* self = static_cast<ZQXTimeoutList*>(data);
    for (Link* l = self->iPending.lpHead; l; l = ZQXTLinkList<Link>::NextOf(l))
        JS::TraceEdge(trc, &l->lpHolder, "script timer holder");
}

// The tracer is registered only while timers are pending, so an empty set
// never touches a context (the runtime may be gone by then).
void ZQXTimeoutList::Untrace() {
    if (lpTracedCX && iPending.IsEmpty()) {
        JS_RemoveExtraGCRootsTracer(lpTracedCX, &ZQXTimeoutList::Trace, this);
        lpTracedCX = nullptr;
    }
}

int ZQXTimeoutList::Add(JSContext* cx, int kind, int count, int32_t passes, JS::HandleValue callback,
                        JS::HandleObject thisObj) {
    static const char* const kKindCalls[] = {"setTimeout", "setFrameout", "setInterval"}; // by kind;
    if (ZQXJSEnding::Refused(kKindCalls[kind >= 0 && kind < 3 ? kind : 0]))
        return 0;
    if (Pending() >= kMaxTimers) {
        if (!iRefusalLogged) {
            iRefusalLogged = 1;
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString("timer refused: ") + ZQXString(kMaxTimers, 1) +
                                ZQXString(" timers are already pending, the bound; further timers are refused (id 0) "
                                          "without a line until some have ended"));
        }
        return 0;
    }
    iRefusalLogged = 0;
    int64_t now = kind == ZQXTIMER_FRAMEOUT ? 0 : ZQXDate::NowTime();
    if (ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current()) watchdog->SetAnew(callback);
    JS::RootedObject holder(cx, JS_NewPlainObject(cx));
    JS::RootedValue thisv(cx, thisObj ? JS::ObjectValue(*thisObj) : JS::NullValue());
    if (!holder || !JS_SetProperty(cx, holder, "cbk", callback) ||
        !JS_SetProperty(cx, holder, "this", thisv)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (lpTracedCX != cx) {
        if (!JS_AddExtraGCRootsTracer(cx, &ZQXTimeoutList::Trace, this)) return 0;
        lpTracedCX = cx;
    }
    Link* l = iPool.GetLink();
    l->iKind = kind;
    l->iDelay = count;
    if (kind == ZQXTIMER_FRAMEOUT)
        l->iDue = static_cast<int32_t>(static_cast<uint32_t>(passes) + static_cast<uint32_t>(count));
    else
        l->iDue = now + count;
    // Identifiers run from 1 and wrap past the largest, skipping any still
    // pending (an interval may live that long).
    do {
        l->iID = iNextID;
        iNextID = iNextID == INT32_MAX ? 1 : iNextID + 1;
    } while (iByID.Find(l->iID));
    l->lpHolder = holder;
    JS::AutoFilename file;
    unsigned line = 0;
    if (JS::DescribeScriptedCaller(cx, &file, &line) && file.get()) {
        l->sSetFile.assign(file.get());
        l->iSetLine = static_cast<int32_t>(line);
    } else {
        l->sSetFile.clear();
        l->iSetLine = 0;
    }
    iPending.Append(l);
    iByID.Put(l->iID, l);
    return l->iID;
}

void ZQXTimeoutList::End(Link* l) {
    iByID.Erase(l->iID);
    l->lpHolder = nullptr;
    l->iID = -1;
    iPending.Unlink(l);
    iPool.PutLink(l);
}

void ZQXTimeoutList::Pass(JSContext* cx, int32_t passes, int64_t now) {
    JS::RootedObject holder(cx), thisObj(cx);
    JS::RootedValue callback(cx), thisv(cx), result(cx);
    for (Link* l = iPending.First(); l; l = iPending.Next()) {
        bool timed = l->iKind == ZQXTIMER_TIMEOUT || l->iKind == ZQXTIMER_INTERVAL;
        if (!(l->iDue < (timed ? now : static_cast<int64_t>(passes)))) continue;
        const int id = l->iID;
        holder = l->lpHolder;
        if (!holder) continue;
        if (!JS_GetProperty(cx, holder, "cbk", &callback) || !JS_GetProperty(cx, holder, "this", &thisv)) {
            zqxJSReportPending(cx);
            callback.setUndefined();
        }
        thisObj = thisv.isObject() ? &thisv.toObject() : JS::CurrentGlobalOrNull(cx);
        sFiringFile.assign(l->sSetFile);
        const int32_t setLine = l->iSetLine;
        // A one-shot timer is over before its callback runs: the callback
        // may set new timers or clear this one without disturbing it.
        if (l->iKind != ZQXTIMER_INTERVAL) End(l);
        {
            ZQXJSRun run(cx); // each callback is a script run of its own
            ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current();
            if (watchdog && callback.isObject() && watchdog->Blocked(&callback.toObject())) {
                // stopped before: logged then
            } else if (!callback.isObject() || !JS::IsCallable(&callback.toObject())) {
                // The interpreter's own error would quote the value whole (a
                // text of hundreds of megabytes, copied several times).
                const std::string shown = ZQXToUtf8(zqxJSShownText(cx, callback));
                JS_ReportErrorNumberUTF8(cx, js::GetErrorMessage, nullptr, JSMSG_NOT_FUNCTION, shown.c_str());
                ReportFailure(cx, callback, setLine);
            } else if (!JS_CallFunctionValue(cx, thisObj, callback, JS::HandleValueArray::empty(), &result)) {
                ReportFailure(cx, callback, setLine);
                if (watchdog) watchdog->AfterFailedCall(callback);
            }
        }
        // Re-arm from this pass's reading unless the callback cleared it.
        if (l->iKind == ZQXTIMER_INTERVAL && l->iID == id) l->iDue = now + l->iDelay;
    }
    Untrace();
}

// An error that names no script line of its own (a callback that cannot be
// called, a native that failed) names where the callback was defined: the
// function's first line, or the line that set the timer.
void ZQXTimeoutList::ReportFailure(JSContext* cx, JS::HandleValue callback, int32_t setLine) {
    const char* file = sFiringFile.c_str();
    int line = setLine;
    JS::RootedFunction fun(cx, callback.isObject() ? JS_GetObjectFunction(&callback.toObject()) : nullptr);
    JSScript* script = fun && JS_IsExceptionPending(cx) ? JS_GetFunctionScript(cx, fun) : nullptr;
    // The interpreter's own library functions have no file of the game's.
    const char* own = script ? JS_GetScriptFilename(script) : nullptr;
    if (own && std::strcmp(own, "self-hosted") != 0) {
        file = own;
        line = static_cast<int>(JS_GetScriptBaseLineNumber(cx, script));
    }
    zqxJSReportPendingAt(cx, file, line);
}

int ZQXTimeoutList::Cancel(int id) {
    Link* found = id > 0 ? iByID.Find(id) : nullptr;
    if (!found) return -1;
    // Unlink moves a running pass's cursor off the record.
    End(found);
    Untrace();
    return 0;
}

void ZQXTimeoutList::Clear() {
    iByID.Clear();
    for (Link* l = iPending.lpHead; l; l = ZQXTLinkList<Link>::NextOf(l)) {
        l->lpHolder = nullptr;
        l->iID = -1;
    }
    iPending.lpHead = iPending.lpTail = iPending.lpNextItem = iPending.lpPreItem = nullptr;
    // The free list again holds every record in the order they were made.
    ZQXTLinkList<Link>& free = iPool.iFreeItems;
    free.lpHead = free.lpTail = free.lpNextItem = free.lpPreItem = nullptr;
    for (int i = 0; i < iPool.iAllItems.Num(); ++i)
        free.Append(iPool.iAllItems[i]);
    iPool.iUsedNum = 0;
    Untrace();
}

void ZQXTimeoutList::Shift(int32_t ms) {
    for (Link* l = iPending.lpHead; l; l = ZQXTLinkList<Link>::NextOf(l))
        if (l->iKind != ZQXTIMER_FRAMEOUT) l->iDue += ms;
}
