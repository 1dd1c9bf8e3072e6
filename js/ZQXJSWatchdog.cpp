#include "ZQXJSWatchdog.h"

#include <js/GCAPI.h>
#include <js/Interrupt.h>
#include <js/Warnings.h>
#include <js/friend/ErrorMessages.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "PlatformSignals.h"
#include "ZQXJSBinding.h"
#include "ZQXJSJobQueue.h"
#include "ZQXJSMemoryWatch.h"
#include "ZQXMemBudget.h"

namespace {

thread_local ZQXJSWatchdog* tCurrent = nullptr;

// The script library's end at exit. A context nobody destroyed (a page's,
// kept by an object that lives to the exit) keeps its watch thread running
// while the exit handlers shut the library down: from then on the thread
// must not call into the interpreter, whose locks are gone. Every call
// from another thread into a context holds this lock; never destroyed, so
// the exit cannot take it away from a thread that still runs.
std::mutex& WatchdogLibraryLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
bool gWatchdogLibraryEnded = false; // under WatchdogLibraryLock
thread_local JS::WarningReporter tNextReporter = nullptr;

// The interpreter's own note on an ended run says less than the watchdog's
// line (not why it ended): it is left out, other warnings go on.
void FilterWarning(JSContext* cx, JSErrorReport* report) {
    if (report && report->errorNumber == JSMSG_TERMINATED) return;
    if (tNextReporter) tNextReporter(cx, report);
}

} // namespace

ZQXJSWatchdog::ZQXJSWatchdog(JSContext* context, const Limits& limits) : cx(context), iLimits(limits) {
    iRunStartNs.store(EngineCpuNs());
    iSeenRefusals.store(ZQXMemBudget::Refusals()); // refusals before it stop none of its runs
    tCurrent = this;
    // A quit signal raises the run-ended word as it comes (one that came
    // before, now).
    PlatformSignals::RaiseOnQuit(&ZQXJSRunEnd::gMaybe, ZQXJSRunEnd::kQuitBit);
    // Native blocks made on a script's behalf count against the same limit.
    ZQXMemBudget::SetLimit(limits.memoryBytes);
    JS_AddInterruptCallback(cx, OnInterruptCallback);
    // The watch thread looks only when a run could be overdue; memory that
    // a run takes meanwhile is seen where the interpreter collects.
    JS_SetGCCallback(cx, OnCollection, this);
    JS::SetGCNurseryCollectionCallback(cx, OnNurseryCollection);
    // An incremental collection under way starts no new one: its slices,
    // which a script's growing blocks bring about, are looked at too.
    JS::SetGCSliceCallback(cx, OnSlice);
    tNextReporter = JS::SetWarningReporter(cx, FilterWarning);
    lpQuitWake.reset(new PlatformSignals::QuitListener([this] { WakeWatch(); }));
    iThread = std::thread([this] { Watch(); });
}

ZQXJSWatchdog::~ZQXJSWatchdog() {
    JS_SetGCCallback(cx, nullptr, nullptr);
    JS::SetGCNurseryCollectionCallback(cx, nullptr);
    JS::SetGCSliceCallback(cx, nullptr);
    lpQuitWake.reset();
    {
        std::lock_guard<std::mutex> hold(iLock);
        iQuit.store(true);
    }
    iWake.notify_all();
    iThread.join();
    if (tCurrent == this) tCurrent = nullptr;
    // Its ended run and its stop no longer count.
    SetEnded(false);
    if (iStopAll.load()) ZQXJSRunEnd::gMaybe.fetch_sub(ZQXJSRunEnd::kStep, std::memory_order_relaxed);
}

ZQXJSWatchdog* ZQXJSWatchdog::Current() {
    return tCurrent;
}

// The run-ended word (ZQXJSRunEnd::gMaybe) counts the watchdogs whose run
// is ended: it is 0 again once none is.
void ZQXJSWatchdog::SetEnded(bool ended) {
    if (ended != iEnded)
        ZQXJSRunEnd::gMaybe.fetch_add(ended ? ZQXJSRunEnd::kStep : -ZQXJSRunEnd::kStep, std::memory_order_relaxed);
    iEnded = ended;
}

int64_t ZQXJSWatchdog::HeldBytes() {
    return ZQXMemBudget::HeldBytes();
}

int64_t ZQXJSWatchdog::EngineCpuNs() const {
    return iEngineClock.NowNs();
}

void ZQXJSWatchdog::Enter() {
    if (iDepth.load() == 0) {
        const int64_t now = EngineCpuNs();
        iRunStartNs.store(now);
        // A run that starts while the watch thread sleeps looks once as its
        // first native call returns, at most once a millisecond of frames.
        if (now - iLastEnterLookNs >= kRunLookNs) {
            iLastEnterLookNs = now;
            ZQXMemBudget::RaiseLook();
        }
        iFrameScriptNs.store(0);
        SetEnded(false);
        iStopUnseen = false; // a stop no call took (a page's own script) blames no later call
    }
    // A watch thread asleep with no timeout (no run for a limit) is woken
    // by the outermost entry (both sides order their flag before reading
    // the other's); a timed sleep ends before this run can be overdue.
    if (iDepth.load() == 0) iRuns.fetch_add(1);
    if (iDepth.fetch_add(1) == 0 && iIdle.load()) WakeWatch();
    // A block the page caused was refused since its last stop: this run is
    // stopped at its first check.
    if (RefusalUnseen() && !iEnded) RequestInterrupt();
}

void ZQXJSWatchdog::WakeWatch() {
    { std::lock_guard<std::mutex> hold(iLock); }
    iWake.notify_all();
}

void ZQXJSWatchdog::Leave() {
    if (iDepth.load() == 0 || iDepth.fetch_sub(1) != 1 || !iCollect) return;
    iCollect = false;
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

void ZQXJSWatchdog::StopAll() {
    // Once stopped, every run stays stopped: the word stays raised.
    if (!iStopAll.exchange(true)) ZQXJSRunEnd::gMaybe.fetch_add(ZQXJSRunEnd::kStep, std::memory_order_relaxed);
    RequestInterrupt();
    WakeWatch();
}

bool ZQXJSWatchdog::RequestInterrupt() {
    std::lock_guard<std::mutex> hold(WatchdogLibraryLock());
    if (gWatchdogLibraryEnded) return false;
    JS_RequestInterruptCallback(cx);
    return true;
}

void ZQXJSWatchdog::EndLibrary() {
    std::lock_guard<std::mutex> hold(WatchdogLibraryLock());
    gWatchdogLibraryEnded = true;
}

bool ZQXJSWatchdog::Stopping() const {
    return iStopAll.load() || PlatformSignals::QuitRequested();
}

bool ZQXJSWatchdog::OverTime() const {
    return TimeLeftNs() < 0;
}

// A script entry's own time, and that of all the entries of its outermost
// run (a frame) together: they share the limit plus a second.
int64_t ZQXJSWatchdog::TimeLeftNs() const {
    const int64_t spent = EngineCpuNs() - iRunStartNs.load();
    const int64_t left = int64_t(iLimits.timeSeconds * 1e9) - spent;
    if (iEntries.load() == 0) return left;
    return std::min(left, FrameShareNs() - (iFrameScriptNs.load() + spent));
}

int64_t ZQXJSWatchdog::FrameShareNs() const {
    return int64_t((iLimits.timeSeconds + kFrameGraceSeconds) * 1e9);
}

bool ZQXJSWatchdog::OverMemory() const {
    return RefusalUnseen() || HeldBytes() > iLimits.memoryBytes;
}

// A block the page caused was refused since the last stop for memory.
bool ZQXJSWatchdog::RefusalUnseen() const {
    return ZQXMemBudget::Refusals() != iSeenRefusals.load();
}

// Looks only when a run could be overdue. The time limit counts the engine
// thread's CPU time, which never runs ahead of the wall clock, so the run
// going now is due no earlier than its unused time from now, and with no
// run going, a run that starts later is due no earlier than one limit on:
// a start never has to wake a timed sleep, and frames of short runs cost
// one look a limit, or a quarter second (kIdleLookNs) when that is shorter,
// so that a long run is asked to look at memory soon. No sleep is shorter
// than the slack (a quarter of the limit, at most 50 ms), so an overdue run
// ends at most that late and a held-up engine thread is not looked at in a
// spin. After a sleep with no
// run it sleeps until one starts (Enter) or a quit signal comes.
void ZQXJSWatchdog::Watch() {
    const double slackMs = std::clamp(iLimits.timeSeconds * 250.0, 1.0, 50.0);
    const int64_t slackNs = static_cast<int64_t>(slackMs * 1e6);
    // A longer limit is looked at again after this; the look changes nothing.
    const int64_t limitNs = static_cast<int64_t>(std::min(iLimits.timeSeconds, 3600.0) * 1e9);
    std::unique_lock<std::mutex> hold(iLock);
    // Quitting asks once (the request waits for the next script run) and
    // then only while a run is on: a context still alive while the process
    // runs its exit handlers must not be touched again as the interpreter's
    // own statics go.
    bool stopAsked = false;
    unsigned seenRuns = iRuns.load();
    while (!iQuit.load()) {
        const unsigned runs = iRuns.load();
        const bool quiet = iDepth.load() == 0 && runs == seenRuns;
        seenRuns = runs;
        if (quiet && Stopping() == stopAsked) {
            // Nothing to watch and no quit to pass on: sleeps until a run
            // starts (Enter), a quit signal comes or the watchdog goes.
            iIdle.store(true);
            iWake.wait(hold, [this, stopAsked, seenRuns] {
                return iQuit.load() || iDepth.load() > 0 || iRuns.load() != seenRuns || Stopping() != stopAsked;
            });
            iIdle.store(false);
        } else {
            int64_t sleepNs = limitNs;
            if (Stopping()) {
                sleepNs = slackNs; // a run still on is asked again soon
            } else if (iDepth.load() > 0) {
                // A run going is looked at for memory every 50 ms too.
                sleepNs = std::min({limitNs, TimeLeftNs(), kMemoryLookNs});
            } else {
                // A run that starts meanwhile gets its look flag raised no
                // later than this.
                sleepNs = std::min(limitNs, kIdleLookNs);
            }
            // A quit signal cuts it short. While a run goes on, its native
            // calls are asked to look at memory every millisecond.
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::nanoseconds(std::max(sleepNs, slackNs));
            const auto woken = [this, stopAsked] { return iQuit.load() || Stopping() != stopAsked; };
            while (!woken()) {
                const bool pulse = iDepth.load() > 0;
                const auto next = pulse ? std::min(until, std::chrono::steady_clock::now() +
                                                              std::chrono::nanoseconds(kRunLookNs))
                                        : until;
                if (iWake.wait_until(hold, next, woken)) break;
                if (iDepth.load() > 0) ZQXMemBudget::RaiseLook();
                if (next >= until) break;
            }
        }
        iLooks.fetch_add(1);
        if (iQuit.load()) break;
        const bool stopping = Stopping();
        if ((stopping && !stopAsked) || (iDepth.load() > 0 && (stopping || OverTime() || OverMemory()))) {
            // The library has ended: nothing is left to watch. The thread
            // sleeps until its watchdog goes (never, for one left alive),
            // still holding what it watched, as a live thread's stack does.
            if (!RequestInterrupt()) {
                iWake.wait(hold, [this] { return iQuit.load(); });
                break;
            }
            iRequests.fetch_add(1);
        }
        stopAsked = stopping;
    }
}

// Engine thread, as a collection starts: a run past the memory limit is
// ended at its next interrupt check, as the watch thread would.
void ZQXJSWatchdog::CheckMemory() {
    if (iDepth.load() > 0 && !iEnded && OverMemory()) RequestInterrupt();
}

void ZQXJSWatchdog::OnCollection(JSContext*, JSGCStatus status, JS::GCReason, void* data) {
    if (status == JSGC_BEGIN) static_cast<ZQXJSWatchdog*>(data)->CheckMemory();
}

void ZQXJSWatchdog::OnNurseryCollection(JSContext* context, JS::GCNurseryProgress progress, JS::GCReason) {
    ZQXJSWatchdog* w = tCurrent;
    if (w && w->cx == context && progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_START)
        w->CheckMemory();
}

void ZQXJSWatchdog::OnSlice(JSContext* context, JS::GCProgress progress, const JS::GCDescription&) {
    ZQXJSWatchdog* w = tCurrent;
    if (w && w->cx == context && progress == JS::GC_SLICE_BEGIN) w->CheckMemory();
}

bool ZQXJSWatchdog::OnInterruptCallback(JSContext* context) {
    ZQXJSWatchdog* w = tCurrent;
    if (!w || w->OnInterrupt()) return true;
    // The request stays until the run is left: script that a native of the
    // ended run still reaches (a getter, a valueOf) ends at its first check
    // rather than at the watch thread's next look.
    JS_RequestInterruptCallback(context);
    return false;
}

// False ends the run without an exception a script could catch.
bool ZQXJSWatchdog::OnInterrupt() {
    if (Stopping() || iEnded) return false;
    if (iDepth.load() == 0) return true;
    char message[128];
    if (double(EngineCpuNs() - iRunStartNs.load()) > iLimits.timeSeconds * 1e9) {
        std::snprintf(message, sizeof message, "script ran longer than %g s: stopped", iLimits.timeSeconds);
    } else if (OverTime()) {
        std::snprintf(message, sizeof message,
                      "the scripts of one frame ran longer than %g s together: stopped",
                      iLimits.timeSeconds + kFrameGraceSeconds);
    } else if (RefusalUnseen()) {
        // What the page caused outside its script (a picture decoded in a
        // frame) was refused: its script is stopped as if it had taken it.
        iSeenRefusals.store(ZQXMemBudget::Refusals());
        std::snprintf(
            message, sizeof message,
            "out of memory: %lld MiB more were refused within the limit of %lld MiB (%lld MiB held)",
            static_cast<long long>(std::min<int64_t>(ZQXMemBudget::LastRefusedBytes(), INT64_MAX >> 1) >> 20),
            static_cast<long long>(iLimits.memoryBytes >> 20), static_cast<long long>(HeldBytes() >> 20));
        iCollect = true;
    } else if (OverMemory()) {
        iSeenRefusals.store(ZQXMemBudget::Refusals());
        std::snprintf(message, sizeof message, "out of memory: the process holds more than %lld MiB (%lld MiB)",
                      static_cast<long long>(iLimits.memoryBytes >> 20), static_cast<long long>(HeldBytes() >> 20));
        iCollect = true;
    } else {
        return true;
    }
    SetEnded(true);
    iStopUnseen = true;
    Report(message);
    return false;
}

bool ZQXJSWatchdog::Blocked(JSObject* fn) const {
    for (const auto& blocked : iBlocked)
        if (blocked->get() == fn) return true;
    return false;
}

void ZQXJSWatchdog::AfterFailedCall(JS::HandleValue fn) {
    if (!iStopUnseen) return;
    iStopUnseen = false;
    if (!fn.isObject() || Blocked(&fn.toObject())) return;
    iBlocked.emplace_back(new JS::PersistentRootedObject(cx, &fn.toObject()));
    JS::RootedObject obj(cx, &fn.toObject());
    JS::RootedFunction fun(cx, JS_ObjectIsFunction(obj) ? JS_GetObjectFunction(obj) : nullptr);
    std::string name = "(anonymous)", place = "native code";
    JS::RootedString id(cx, fun ? JS_GetFunctionDisplayId(fun) : nullptr);
    if (id)
        if (JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, id)) name = chars.get();
    // Null for a native function.
    JS::RootedScript script(cx, fun ? JS_GetFunctionScript(cx, fun) : nullptr);
    if (script) {
        const char* file = JS_GetScriptFilename(script);
        place = std::string(file ? file : "") + " line " + std::to_string(JS_GetScriptBaseLineNumber(cx, script));
    }
    JS_ClearPendingException(cx);
    const std::string line =
        "Handler " + name + " (" + place + ") was stopped: it is not called again until the page sets it anew";
    zqxJSLogLine(ZQXString(line.c_str()));
}

void ZQXJSWatchdog::SetAnew(JS::HandleValue fn) {
    if (!fn.isObject()) return;
    for (auto it = iBlocked.begin(); it != iBlocked.end(); ++it)
        if ((*it)->get() == &fn.toObject()) {
            iBlocked.erase(it);
            return;
        }
}

// Made as an error at the running script's place and reported at once, so
// the line names the file and line like any script error; the run then
// ends with nothing pending.
void ZQXJSWatchdog::Report(const char* message) {
    // Between two promise jobs no script is on the stack to name: the line
    // says where the run was instead.
    ZQXJSJobQueue* jobs = ZQXJSJobQueue::Of(cx);
    if (jobs && jobs->Draining() && !JS::DescribeScriptedCaller(cx)) {
        // As the stop's error reads elsewhere.
        ZQXString line(zqxJSLinePrefix(ZQXJSLine::kError));
        line += ZQX_T("Error: ");
        line += ZQXString(message);
        line += ZQX_T(" in a promise job (a then, catch or finally reaction, or a step after await)");
        zqxJSLogLine(line);
        return;
    }
    JS_ReportErrorASCII(cx, "%s", message);
    if (!zqxJSReportPending(cx)) zqxJSReportError(cx, ZQXString(message), nullptr);
}

ZQXJSWatchdog::RunState ZQXJSWatchdog::StartScript() {
    const int64_t now = EngineCpuNs();
    const RunState outer{iRunStartNs.load(), now, iEnded, iStopUnseen};
    iRunStartNs.store(now);
    SetEnded(false);
    iStopUnseen = false; // a stop belongs to the entry it ended
    iEntries.fetch_add(1);
    // The frame's share is spent: the entry ends at its first check, not
    // a watch period later (thousands of due handlers would take that each).
    if (OverTime()) RequestInterrupt();
    return outer;
}

// The run the entry ran inside goes on as it was: not ended by the entry's
// stop, and its clock short of the entry's time.
void ZQXJSWatchdog::EndScript(const RunState& outer) {
    const int64_t now = EngineCpuNs();
    iFrameScriptNs.fetch_add(now - iRunStartNs.load());
    iScriptNs += now - iRunStartNs.load();
    iEntries.fetch_sub(1);
    iRunStartNs.store(outer.startNs + (now - outer.enteredNs));
    SetEnded(outer.ended);
    iStopUnseen = outer.stopUnseen;
}

// A call with no script below it on the stack is a script run of its own:
// its time counts from here, and a run ended before it (an earlier timer of
// the same frame, say) does not end it. Promise jobs running now have no
// script below them either, but they belong to the entry that runs them: a
// native reaction that calls script starts no new time limit.
ZQXJSRun::ZQXJSRun(JSContext* context, Nesting nesting)
    : cx(context), lpWatchdog(ZQXJSWatchdog::Current()) {
    if (lpWatchdog && lpWatchdog->Context() != cx) lpWatchdog = nullptr;
    ZQXJSJobQueue* jobs = ZQXJSJobQueue::Of(cx);
    if (!lpWatchdog && !jobs) return;
    // A bound native given as a timer leaves no script on the stack while
    // it calls each item's onLoad: those calls are still its run's.
    iEntry = !(jobs && jobs->Draining()) && !JS::DescribeScriptedCaller(cx) &&
             !(lpWatchdog && lpWatchdog->InSharedEntry());
    if (!lpWatchdog) return;
    lpWatchdog->Enter();
    if (!iEntry) return;
    iOuter = lpWatchdog->StartScript();
    if (nesting == kShared) {
        lpWatchdog->OpenSharedEntry();
        iShared = true;
    }
}

// A run that replaced the runtime (an application switch) left a new
// watchdog behind: the old one is gone and is not touched. The jobs of the
// context it ran on run before the run is left; a context that went took
// its queue with it.
ZQXJSRun::~ZQXJSRun() {
    if (iEntry) ZQXJSJobQueue::AfterEntry(cx);
    if (!lpWatchdog || lpWatchdog != ZQXJSWatchdog::Current()) return;
    if (iShared) lpWatchdog->CloseSharedEntry();
    if (iEntry) lpWatchdog->EndScript(iOuter);
    lpWatchdog->Leave();
}

bool zqxJSRunEndedNow(JSContext* cx) {
    ZQXJSWatchdog* w = ZQXJSWatchdog::Current();
    return w && w->Context() == cx && w->RunEnded();
}

bool zqxJSCallEnd(JSContext* cx, bool ok) {
    ok = ok && !zqxJSRunEnded(cx);
    zqxJSWatchMemory(cx);
    return ok;
}

// A native walking plain data runs no script that would take the watch
// thread's request: it is taken here, and a run it ends stops the read.
bool zqxJSReadStopped(JSContext* cx) {
    zqxJSWatchMemory(cx);
    return zqxJSRunEnded(cx) || !JS_CheckForInterrupt(cx);
}
