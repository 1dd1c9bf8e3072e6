#pragma once
#include <jsapi.h>
#include <js/GCHashTable.h>
#include <js/GCVector.h>
#include <js/Promise.h>

// The queue of promise jobs (reactions of "then", steps of "await") of one
// script context. Without one the interpreter has nowhere to put a reaction
// and the first "then" ends the process. The queue runs when a script entry
// ends (ZQXJSRun: an evaluation, a callback, a timer with no script below
// it) and at the end of each frame, inside that entry's watched run: its
// jobs count against the same time and memory limits as the script that
// queued them. A job the watchdog stops ends the run, and what is still
// queued is dropped with one line. Reactions run in the order they were
// queued; a reaction queued by a reaction runs in the same drain.
//
// A promise rejected with no handler, and still without one once the
// queue has run, is logged as an uncaught exception is, its message after
// "Uncaught (in promise) " (the first few of one drain; one line counts the
// rest).
//
// Dynamic import() is refused: the engine loads scripts only as pages and
// includes. The refusal is a line naming the page and line, and the
// promise import() gave is rejected with an error the page can catch.
//
// One per context, on the context's thread: Install after the context is
// made (and its warning reporter installed), Remove before it is destroyed.
class ZQXJSJobQueue : public JS::JobQueue {
public:
    static void Install(JSContext* cx);
    static void Remove(JSContext* cx);
    // The queue of cx, or null (a context the engine did not make).
    static ZQXJSJobQueue* Of(JSContext* cx);
    // A script entry of cx ended: its queued jobs run now.
    static void AfterEntry(JSContext* cx);
    // Runs what is queued as a script entry of its own (the end of a
    // frame): its own time limit, like a callback.
    static void RunPending(JSContext* cx);

    ~ZQXJSJobQueue() override;
    ZQXJSJobQueue(const ZQXJSJobQueue&) = delete;
    ZQXJSJobQueue& operator=(const ZQXJSJobQueue&) = delete;

    // Jobs are running now (their calls are not script entries).
    bool Draining() const { return iDraining; }
    // How many jobs have run, and how many were dropped after a stop.
    size_t Ran() const { return iRan; }
    size_t Dropped() const { return iDropped; }

    JSObject* getIncumbentGlobal(JSContext* cx) override;
    bool enqueuePromiseJob(JSContext* cx, JS::HandleObject promise, JS::HandleObject job,
                           JS::HandleObject allocationSite, JS::HandleObject incumbentGlobal) override;
    void runJobs(JSContext* cx) override;
    bool empty() const override;

private:
    using Jobs = JS::GCVector<JSObject*, 0, js::SystemAllocPolicy>;
    using PromiseSet = JS::GCHashSet<JSObject*, js::MovableCellHasher<JSObject*>, js::SystemAllocPolicy>;

    JSContext* cx;
    JS::PersistentRooted<Jobs> iJobs;
    size_t iNext = 0; // the first job not yet run
    // Promises rejected with no handler, in the order they were; those
    // given a handler since are left out of the set.
    JS::PersistentRooted<Jobs> iRejected;
    JS::PersistentRooted<PromiseSet> iUnhandled;
    bool iDraining = false;
    size_t iRan = 0;
    size_t iDropped = 0;

    explicit ZQXJSJobQueue(JSContext* context);
    // No job queued and no rejection to look at.
    bool Idle() const;
    void Drain();
    void Drop();
    void ReportUnhandled();
    static void TrackRejection(JSContext* cx, bool mutedErrors, JS::HandleObject promise,
                               JS::PromiseRejectionHandlingState state, void* data);
    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext* cx) override;
    class Saved;
};
