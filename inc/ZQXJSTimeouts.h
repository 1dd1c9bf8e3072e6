#pragma once
#include <cstdint>
#include <string>

#include <jsapi.h>

#include "ZQXTimerIndex.h"

#include "ZQXArrays.h"

class ZQXEngine;
class ZQXUIEnv;

// One script timer. What it calls lives on its holder, a plain script object
// made for the timer: "cbk" is the callback and "this" the object it is
// called on (kept alive with the timer). The holder is traced by the timer
// set and kept in a JS::Heap, so the collector may move it and the pointer
// follows; callback and this object are always read back through it.
struct ZQXTimeoutStubItem {
    JS::Heap<JSObject*> lpHolder; // null in a record never used or ended
    int32_t iID = -1;             // -1 in a record never used or ended
    int32_t iKind = 0;            // 0 timeout, 1 frameout, 2 interval
    int32_t iDelay = 0;           // milliseconds, or passes for a frameout
    int64_t iDue = 0;             // clock time, or pass number for a frameout
    // The script line that set the timer: a failure of a callback that is
    // no script function of its own is reported there.
    std::string sSetFile;
    int32_t iSetLine = 0;
};

enum { ZQXTIMER_TIMEOUT = 0, ZQXTIMER_FRAMEOUT = 1, ZQXTIMER_INTERVAL = 2 };

// The pending timers of one set, their record pool and their root tracing.
// Timers are examined in creation order; a pass reads the clock once.
class ZQXTimeoutList {
public:
    typedef ZQXTLink<ZQXTimeoutStubItem> Link;

    // Live timers one set holds. No game keeps this many; past it a new
    // timer is refused, so a page (or a remote call's reply) cannot make
    // every frame run 100,000 callbacks for good.
    static constexpr int kMaxTimers = 4096;

    explicit ZQXTimeoutList(int poolSize);
    // The set must have been cleared while its runtime was alive.
    ~ZQXTimeoutList();
    ZQXTimeoutList(const ZQXTimeoutList&) = delete;
    ZQXTimeoutList& operator=(const ZQXTimeoutList&) = delete;

    // Makes a timer: due = now + count (timeouts, intervals) or passes +
    // count (frameouts). Returns its identifier; 0 when its holder could not
    // be made (reported; nothing pending) or kMaxTimers are pending (logged
    // once while the set is full).
    int Add(JSContext* cx, int kind, int count, int32_t passes, JS::HandleValue callback,
            JS::HandleObject thisObj);
    // One pass: every due timer fires once, in creation order. Callback
    // failures are reported and do not stop the pass.
    void Pass(JSContext* cx, int32_t passes, int64_t now);
    // Ends the timer with this identifier: 0, or -1 when none is pending.
    int Cancel(int id);
    // Ends every timer; identifiers keep counting.
    void Clear();
    // Moves every timeout and interval later by ms (resume after a pause).
    void Shift(int32_t ms);

    int Pending() const { return iPool.iUsedNum; }
    int PoolSize() const { return iPool.iAllItems.Num(); }

private:
    ZQXTLinkStore<Link> iPool;
    ZQXTLinkList<Link> iPending;
    int32_t iNextID = 1;
    ZQXTimerIndex<Link> iByID{kMaxTimers}; // the pending timers by identifier
    int iRefusalLogged = 0;
    JSContext* lpTracedCX = nullptr; // context whose collector traces the holders
    std::string sFiringFile;          // the firing timer's set-up line, kept past its End

    void ReportFailure(JSContext* cx, JS::HandleValue callback, int32_t setLine);

    void End(Link* l);
    void Untrace();
    static void Trace(JSTracer* trc, void* data);
};

// The timers of the running application: "setTimeout", "setInterval",
// "setFrameout", "clearTimeout" and "clearInterval" on the objects given to
// InitTimeouts. The script functions carry their set with them, so a
// function taken to another object still reaches its own set.
class ZQXJSTimeouts {
public:
    explicit ZQXJSTimeouts(ZQXEngine* engine);
    ~ZQXJSTimeouts();

    // Resets the pass counter and defines the five functions on obj. 0, or -1
    // when they could not be defined (reported).
    int InitTimeouts(JSContext* cx, JSObject* obj);
    int SetTimeout(JSContext* cx, int delayMs, JS::HandleValue callback, JS::HandleObject thisObj);
    int SetInterval(JSContext* cx, int periodMs, JS::HandleValue callback, JS::HandleObject thisObj);
    int SetFrameout(JSContext* cx, int passes, JS::HandleValue callback, JS::HandleObject thisObj);
    int ClearTimeout(int id) { return iList.Cancel(id); }
    // One pass (once per frame); obj is not used.
    int Update(JSContext* cx, JSObject* obj);
    // Ends every timer; call it before the runtime goes away.
    int Clear();

    ZQXEngine* GetEngine() const { return lpEngine; }
    int32_t GetPassCount() const { return iPassCount; }
    int Pending() const { return iList.Pending(); }

private:
    ZQXTimeoutList iList;
    ZQXEngine* lpEngine;
    int32_t iPassCount = 0;
};

// The timers of one 3D layer: timeouts and frameouts, with pause and resume.
class ZQXSubTimeout {
public:
    explicit ZQXSubTimeout(ZQXUIEnv* env);
    ~ZQXSubTimeout();

    int SetTimeout(JSContext* cx, int delayMs, JS::HandleValue callback, JS::HandleObject thisObj);
    int SetFrameout(JSContext* cx, int passes, JS::HandleValue callback, JS::HandleObject thisObj);
    // 0 when a pending timer had the identifier, -1 otherwise.
    int ClearTimeout(JSContext* cx, int id);
    int Update(JSContext* cx);
    int Clear();
    // Resume moves time-based timers by the paused time; frameouts only
    // count passes, which the layer does not make while paused. Resume
    // without a Pause does nothing.
    int Pause();
    int Resume();

    int IsPaused() const { return iPaused; }
    ZQXUIEnv* GetUIEnv() const { return lpUIEnv; }
    int Pending() const { return iList.Pending(); }

private:
    int32_t iPassCount = 0;
    ZQXUIEnv* lpUIEnv;
    ZQXTimeoutList iList;
    int32_t iPaused = 0;
    int64_t iPauseTime = 0;
};
