/*
 * Keeps timers in a list guarded by iLock and runs the due ones a cycle at a time, while posted
 * work and deferred releases go straight to the ZQXMainThread queue. RunOnce notes the ids of the
 * due timers under the lock, looks each one up again before its turn and calls its function with
 * the lock released. It then lets the queue run its own work. After and the cancels may therefore
 * be called from inside a timer.
 */
#include "UIRunLoop.h"

#include <algorithm>

#include "ZQXDate.h"
#include "ZQXMainThread.h"

UIRunLoop* UIRunLoop::Main() {
    static UIRunLoop loop(ZQXMainThread::Static());
    return &loop;
}

UIRunLoop::UIRunLoop(ZQXMainThread* queue) : lpQueue(queue) {}

UIRunLoop::~UIRunLoop() {
    std::vector<Timer> dropped;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        dropped.swap(iTimers);
    }
    // dropped goes here, while the (empty) list is still there for the
    // cancels its objects make.
}

int64_t UIRunLoop::Now() const {
    return lpClock ? lpClock() : ZQXDate::NowTime();
}

int UIRunLoop::After(const void* target, int64_t delayMs, std::function<void()> fn, bool repeats) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    if (delayMs < 0) delayMs = 0;
    const int id = iNextId++;
    // A repeating timer gets a period of at least 1 ms, because 0 marks one that runs once and
    // RunOnce divides by the period.
    iTimers.push_back({id, target, Now() + delayMs, repeats ? std::max<int64_t>(delayMs, 1) : 0, std::move(fn)});
    if (lpQueue) lpQueue->Wake();
    return id;
}

void UIRunLoop::Cancel(int id) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    iTimers.erase(std::remove_if(iTimers.begin(), iTimers.end(), [id](const Timer& t) { return t.id == id; }),
                  iTimers.end());
}

void UIRunLoop::CancelTarget(const void* target) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    iTimers.erase(
        std::remove_if(iTimers.begin(), iTimers.end(), [target](const Timer& t) { return t.target == target; }),
        iTimers.end());
}

int UIRunLoop::PendingTimers(const void* target) const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return int(std::count_if(iTimers.begin(), iTimers.end(), [target](const Timer& t) { return t.target == target; }));
}

void UIRunLoop::Post(std::function<void()> fn) {
    lpQueue->Post(std::move(fn));
}

bool UIRunLoop::PostAndWait(std::function<void()> fn) {
    return lpQueue->PostAndWait(std::move(fn));
}

void UIRunLoop::ReleaseLater(std::shared_ptr<void> object) {
    lpQueue->ReleaseLater(std::move(object));
}

int64_t UIRunLoop::NextDueIn() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    if (iTimers.empty()) return -1;
    int64_t due = iTimers.front().due;
    for (const Timer& t : iTimers)
        due = std::min(due, t.due);
    // An overdue timer gives 0, so a negative result is left to mean that none is pending.
    return std::max<int64_t>(0, due - Now());
}

int UIRunLoop::RunOnce(int waitMs) {
    // The posted work also ends the cycle: it lets go of ReleaseLater's
    // objects, so the timers run first.
    int ran = 0;
    const int64_t now = Now();
    std::vector<int> due;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        std::vector<const Timer*> ready;
        for (const Timer& t : iTimers)
            if (t.due <= now) ready.push_back(&t);
        // The list is in the order of adding, and a stable sort keeps that order for timers due at
        // the same millisecond.
        std::stable_sort(ready.begin(), ready.end(), [](const Timer* a, const Timer* b) { return a->due < b->due; });
        // Ids are kept instead of the pointers, since a timer's function may add or cancel timers
        // and so move the elements of iTimers.
        for (const Timer* t : ready)
            due.push_back(t->id);
    }
    for (int id : due) {
        std::function<void()> fn;
        {
            std::lock_guard<std::recursive_mutex> hold(iLock);
            auto it = std::find_if(iTimers.begin(), iTimers.end(), [id](const Timer& t) { return t.id == id; });
            if (it == iTimers.end()) continue; // cancelled by a timer before it
            // Works on a copy, so a function that cancels its own timer does not destroy itself
            // while it runs.
            fn = it->fn;
            // Moves due past now in whole periods, so missed turns are skipped and the rhythm
            // stays: due 100, period 30 and now 175 give 100 + 30 * (2 + 1) = 190.
            if (it->period > 0)
                it->due += it->period * ((now - it->due) / it->period + 1);
            else
                iTimers.erase(it);
        }
        fn();
        ++ran;
    }
    lpQueue->RunPending(waitMs);
    return ran;
}
