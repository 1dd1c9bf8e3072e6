#include "ZQXMainThread.h"

#include <optional>

#include <chrono>

ZQXMainThread* ZQXMainThread::Static() {
    // Never destroyed, so a detached thread that posts while the program's
    // statics go still finds a working queue; what ends with the statics is
    // its service.
    static ZQXMainThread* const queue = new ZQXMainThread;
    static const struct Closer {
        ~Closer() { queue->Close(); }
    } closer;
    return queue;
}

void ZQXMainThread::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (iClosed) return; // task goes with this call, outside the lock
        iTasks.push_back(std::move(task));
    }
    iPosted.notify_all();
}

namespace {

// Tells a waiting poster that its task is over: run, or dropped unrun (the
// last copy of the queued task goes either way).
struct Waiter {
    std::mutex lock;
    std::condition_variable over;
    bool finished = false;
    bool ran = false;
};
struct Signal {
    std::shared_ptr<Waiter> waiter;
    ~Signal() {
        {
            std::lock_guard<std::mutex> hold(waiter->lock);
            waiter->finished = true;
        }
        waiter->over.notify_all();
    }
};

} // namespace

bool ZQXMainThread::PostAndWait(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (iClosed) return false;
    }
    if (IsCurrent()) {
        task();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        std::shared_ptr<Signal> signal(new Signal{waiter}); // no temporary Signal: its end would signal
        Post([task = std::move(task), signal] {
            task();
            std::lock_guard<std::mutex> hold(signal->waiter->lock);
            signal->waiter->ran = true;
        });
    }
    std::unique_lock<std::mutex> hold(waiter->lock);
    waiter->over.wait(hold, [&] { return waiter->finished; });
    return waiter->ran;
}

void ZQXMainThread::ReleaseLater(std::shared_ptr<void> object) {
    std::lock_guard<std::mutex> hold(iLock);
    if (iClosed) return;
    iReleases.push_back(std::move(object));
}

bool ZQXMainThread::IsCurrent() {
    std::lock_guard<std::mutex> hold(iLock);
    return iOwner == std::this_thread::get_id();
}

void ZQXMainThread::BindCurrentThread() {
    std::lock_guard<std::mutex> hold(iLock);
    iOwner = std::this_thread::get_id();
}

int ZQXMainThread::RunPending(int timeoutMs) {
    // Made only when tasks wait: an empty deque allocates, and most cycles
    // of a running game find nothing to do.
    std::optional<std::deque<std::function<void()>>> taken;
    {
        std::unique_lock<std::mutex> hold(iLock);
        iOwner = std::this_thread::get_id();
        const auto ready = [this] { return !iTasks.empty() || iWoken; };
        if (timeoutMs > 0)
            iPosted.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
        else if (timeoutMs < 0)
            iPosted.wait(hold, ready);
        iWoken = false;
        if (!iTasks.empty()) taken.emplace().swap(iTasks);
    }
    if (!taken) return ReleaseCycle(0);
    // Run outside the lock: a task may post further tasks (they wait for the
    // next call, as on a run loop).
    for (auto& task : *taken)
        task();
    const int ran = static_cast<int>(taken->size());
    taken->clear(); // wakes the posters that wait
    return ReleaseCycle(ran);
}

int ZQXMainThread::ReleaseCycle(int ran) {
    // The end of the cycle: what was kept alive for it goes now (outside the
    // lock, since a destructor may post or keep further objects).
    std::vector<std::shared_ptr<void>> releases;
    {
        std::lock_guard<std::mutex> hold(iLock);
        releases.swap(iReleases);
    }
    releases.clear();
    return ran;
}

void ZQXMainThread::Discard() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> hold(iLock);
        dropped.swap(iTasks);
    }
    // Dropped outside the lock: a waiting poster is woken by it.
}

void ZQXMainThread::Close() {
    std::deque<std::function<void()>> dropped;
    std::vector<std::shared_ptr<void>> releases;
    {
        std::lock_guard<std::mutex> hold(iLock);
        iClosed = true;
        iWoken = true;
        dropped.swap(iTasks);
        releases.swap(iReleases);
    }
    iPosted.notify_all();
    // Let go outside the lock: a destructor may post (now a no-op) or wake
    // a waiting poster.
}

void ZQXMainThread::Wake() {
    {
        std::lock_guard<std::mutex> hold(iLock);
        iWoken = true;
    }
    iPosted.notify_all();
}
