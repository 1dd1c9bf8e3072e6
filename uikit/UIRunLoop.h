#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZQXMainThread;

// The main thread's run loop as the view system uses it: timers and
// delayed calls keyed by the object that owns them (cancelled together with
// CancelTarget), work posted from other threads with or without waiting
// (through ZQXMainThread), and the end of each cycle, where objects handed
// to ReleaseLater go. Time comes from a clock function: the engine clock
// (ZQXDate) unless the host sets another, so tests drive timers with
// ZQXScopedClock.
class UIRunLoop {
public:
    typedef int64_t (*Clock)();

    // The main thread's loop, over ZQXMainThread::Static().
    static UIRunLoop* Main();

    explicit UIRunLoop(ZQXMainThread* queue);
    // Timers still pending are dropped; what they hold may cancel timers
    // of its own as it goes.
    ~UIRunLoop();

    void SetClock(Clock clock) { lpClock = clock; }
    int64_t Now() const;

    // Runs fn once, delayMs from now (a timer that repeats runs every
    // delayMs until cancelled). Returns the timer's id (never 0).
    int After(const void* target, int64_t delayMs, std::function<void()> fn, bool repeats = false);
    void Cancel(int id);
    // Cancels every timer of target (the delayed calls of an object that goes).
    void CancelTarget(const void* target);
    int PendingTimers(const void* target) const;

    // Perform on the main thread.
    void Post(std::function<void()> fn);
    bool PostAndWait(std::function<void()> fn);
    // Keeps object alive to the end of the current cycle.
    void ReleaseLater(std::shared_ptr<void> object);

    // One cycle on the main thread: the posted work, then every timer due
    // by now (in due order; timers added meanwhile wait for the next
    // cycle), then the deferred releases. Returns how many timers ran.
    // waitMs: how long to wait for posted work, as ZQXMainThread::RunPending.
    int RunOnce(int waitMs = 0);
    // Milliseconds until the next timer is due; -1 when none is pending.
    int64_t NextDueIn() const;

private:
    struct Timer {
        int id;
        const void* target;
        int64_t due;
        int64_t period; // 0: once
        std::function<void()> fn;
    };
    ZQXMainThread* lpQueue;
    Clock lpClock = nullptr;
    mutable std::recursive_mutex iLock;
    std::vector<Timer> iTimers;
    int iNextId = 1;
};
