#pragma once
#include <jsapi.h>
#include <js/GCAPI.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformTime.h"

namespace PlatformSignals {
class QuitListener;
}

// Ends script runs that would freeze or swamp the engine. A small thread
// watches the engine thread's CPU time since the current run started and
// what the process holds (ZQXMemBudget::HeldBytes, which counts a block from
// its allocation on); when a run passes its time limit, the process passes
// its memory limit, or StopAll was called, it asks the interpreter to
// interrupt, and the interrupt callback (on the engine thread) ends the run
// with a script error line naming the file and line where it stood. The
// engine then goes on with its next frame. Once the program was asked to
// quit (SIGINT, SIGTERM), every script ends at once, so the engine thread
// can leave. The thread looks when a run could be overdue, and every 50 ms
// while it finds one going; memory is also checked as the interpreter
// starts a collection or a slice of one, which it does as a script's blocks
// outside its heap (typed arrays, buffers, string characters) grow, and as
// native calls return and read a page's values (ZQXJSMemoryWatch.h), which
// the thread asks for every millisecond while a run goes on. A block the
// page caused that the budget refused (ZQXMemBudget::Refuse, in script or
// in a later frame) stops its next run as a run past the limit is. Once no
// run has come for a limit, the thread sleeps until one starts or a quit
// signal comes.
//
// One watchdog per script context, made on the context's thread after the
// context and its warning reporter, and destroyed before the context.
class ZQXJSWatchdog {
public:
    // The script entries of one outermost run (a frame: its timers, handlers
    // and the onLoads of a page it builds) share the time limit plus this:
    // once they took that together, each later entry of the run is stopped
    // at its first check, so no number of endless handlers due in one frame
    // holds the engine longer. The grace lets the frame's short handlers
    // still run after one endless handler was stopped.
    static constexpr double kFrameGraceSeconds = 1.0;
    // How often at most a run going is looked at for memory by the thread.
    static constexpr int64_t kMemoryLookNs = 50000000;
    // How often a run going asks its native calls to look at memory
    // (ZQXJSMemoryWatch.h), and the longest the watch thread sleeps with no
    // run going: a run that starts meanwhile is asked no later.
    static constexpr int64_t kRunLookNs = 1000000;
    static constexpr int64_t kIdleLookNs = 250000000;
    struct Limits {
        double timeSeconds = 10.0;
        int64_t memoryBytes = int64_t(1) << 30;
    };

    ZQXJSWatchdog(JSContext* cx, const Limits& limits);
    ~ZQXJSWatchdog();
    ZQXJSWatchdog(const ZQXJSWatchdog&) = delete;
    ZQXJSWatchdog& operator=(const ZQXJSWatchdog&) = delete;

    // Engine thread: a run of native code that may call script is entered
    // or left (ZQXJSRun). Only such runs are watched; the outermost entry,
    // and each entry with no script below it, starts the time limit; the
    // outermost exit collects garbage after a run ended for lack of memory.
    void Enter();
    void Leave();
    // Engine thread: a script run starts with no script below it (see
    // ZQXJSRun): the time limit counts from now and the run is not ended.
    // The run it starts inside (a page being built that calls an item's
    // onLoad) is given back by EndScript as the entry ends: a stop belongs
    // to the entry it ended, and the entry's time is not the outer run's.
    struct RunState {
        int64_t startNs;
        int64_t enteredNs;
        bool ended;
        bool stopUnseen;
    };
    RunState StartScript();
    void EndScript(const RunState& outer);
    // Engine thread: entries whose callee runs inside them with no script
    // of its own on the stack (a bound native given as a timer or handler)
    // are open. What such a callee calls belongs to that entry: it shares
    // its time limit and its stop, as it would under a script caller.
    void OpenSharedEntry() { ++iSharedEntries; }
    void CloseSharedEntry() { --iSharedEntries; }
    bool InSharedEntry() const { return iSharedEntries > 0; }
    // Any thread: ends the running script and every later one (the program
    // is quitting).
    void StopAll();
    // At exit, before the script library shuts down: from then on no
    // watchdog calls into its context again, and a watch thread still
    // running sleeps from its next look on.
    static void EndLibrary();

    // Engine thread. A callable the watchdog stopped is not called again
    // (a looping key handler would freeze the game on every press) until
    // the page sets it anew: Blocked answers whether fn is such a callable;
    // AfterFailedCall, after a call of fn failed, blocks fn when the
    // watchdog ended that call (the innermost call that saw the stop), and
    // logs it once with the callable's name and place; SetAnew lifts the
    // block as the page registers fn again.
    bool Blocked(JSObject* fn) const;
    void AfterFailedCall(JS::HandleValue fn);
    void SetAnew(JS::HandleValue fn);

    JSContext* Context() const { return cx; }
    // Engine thread: the current run was ended (a limit, and it is not yet
    // left; or the program quits): nothing more of it may run.
    bool RunEnded() const { return (iEnded && iDepth.load() > 0) || Stopping(); }
    // How often the watch thread has asked the interpreter to interrupt.
    int InterruptRequests() const { return iRequests.load(); }
    // How often the watch thread has woken to look.
    int Looks() const { return iLooks.load(); }
    // Engine thread: the CPU time the context's script entries took, all
    // together so far (what native work around them subtracts).
    int64_t ScriptNs() const { return iScriptNs; }
    // Engine thread: a run past the memory limit is ended at its next
    // interrupt check (ZQXJSMemoryWatch.h says where it is called).
    void CheckMemory();
    // A block the page caused was refused (ZQXMemBudget::Refuse) and no run
    // was stopped for it yet.
    bool RefusalUnseen() const;
    // The watchdog of the calling thread's context, or null.
    static ZQXJSWatchdog* Current();
    // What the process holds, in bytes (ZQXMemBudget::HeldBytes).
    static int64_t HeldBytes();

private:
    JSContext* cx;
    Limits iLimits;
    PlatformThreadCpuClock iEngineClock; // the engine thread's: made on it
    std::atomic<int64_t> iRunStartNs{0};
    std::atomic<bool> iStopAll{false};
    std::atomic<bool> iQuit{false};
    std::atomic<int> iDepth{0}; // written on the engine thread only
    std::atomic<int> iRequests{0};
    std::atomic<int> iLooks{0};
    std::atomic<bool> iIdle{false}; // the watch thread sleeps until a run starts
    std::atomic<unsigned> iRuns{0};  // outermost entries so far
    std::atomic<int64_t> iFrameScriptNs{0}; // the ended script entries' time in this outermost run
    std::atomic<int> iEntries{0};           // script entries open (StartScript, not yet ended)
    int64_t iScriptNs = 0;                  // every ended script entry's time
    std::atomic<unsigned> iSeenRefusals{0}; // ZQXMemBudget::Refusals at the last stop for memory
    int64_t iLastEnterLookNs = INT64_MIN / 2; // engine CPU time of the last look an entry asked for
    bool iEnded = false;        // the current run was ended; nested calls end too
    bool iCollect = false;      // collect garbage once the run is left
    bool iStopUnseen = false;   // a run was ended; no failed call has taken it yet
    int iSharedEntries = 0;     // open entries whose calls share their run
    // Callables the watchdog stopped; few (each stop costs a whole limit).
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> iBlocked;
    std::mutex iLock;
    std::condition_variable iWake;
    std::thread iThread;
    std::unique_ptr<PlatformSignals::QuitListener> lpQuitWake;

    int64_t EngineCpuNs() const;
    void SetEnded(bool ended);
    bool Stopping() const;
    bool OverTime() const;
    int64_t TimeLeftNs() const;
    int64_t FrameShareNs() const;
    bool OverMemory() const;
    void Watch();
    void WakeWatch();
    // Asks the interpreter to interrupt; false once the library has ended.
    bool RequestInterrupt();
    bool OnInterrupt();
    void Report(const char* message);
    static bool OnInterruptCallback(JSContext* cx);
    static void OnCollection(JSContext* cx, JSGCStatus status, JS::GCReason reason, void* data);
    static void OnSlice(JSContext* cx, JS::GCProgress progress, const JS::GCDescription& desc);
    static void OnNurseryCollection(JSContext* cx, JS::GCNurseryProgress progress, JS::GCReason reason);
};

// One entry into script from native code (an evaluation, a callback, a
// page load, a frame), for the watchdog of the calling thread. One with no
// script below it is a script entry: its time limit starts anew, and the
// promise jobs queued meanwhile run as it ends, inside its run
// (ZQXJSJobQueue).
class ZQXJSRun {
public:
    // What a run with no script below it calls with no script of its own
    // on the stack either (a native given as a callback, the natives it
    // calls) shares the run's time limit and stop. A page load's run is
    // the exception (kApart): each onLoad and other handler it calls is a
    // run of its own, whose stop ends that handler only.
    enum Nesting { kShared, kApart };
    explicit ZQXJSRun(JSContext* cx, Nesting nesting = kShared);
    ~ZQXJSRun();
    ZQXJSRun(const ZQXJSRun&) = delete;
    ZQXJSRun& operator=(const ZQXJSRun&) = delete;

private:
    JSContext* cx;
    ZQXJSWatchdog* lpWatchdog;
    bool iEntry = false;
    bool iShared = false; // counted in the watchdog's shared entries
    ZQXJSWatchdog::RunState iOuter{};
};
