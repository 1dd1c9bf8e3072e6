#include "ZQXMainThread.h"

#include <chrono>

ZQXMainThread* ZQXMainThread::Static() {
    static ZQXMainThread queue;
    return &queue;
}

void ZQXMainThread::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        iTasks.push_back(std::move(task));
    }
    iPosted.notify_all();
}

int ZQXMainThread::RunPending(int timeoutMs) {
    std::deque<std::function<void()>> taken;
    {
        std::unique_lock<std::mutex> hold(iLock);
        if (iTasks.empty() && timeoutMs > 0)
            iPosted.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [this] { return !iTasks.empty() || iWoken; });
        iWoken = false;
        taken.swap(iTasks);
    }
    // Run outside the lock: a task may post further tasks (they wait for the
    // next call, as on a run loop).
    for (auto& task : taken)
        task();
    return static_cast<int>(taken.size());
}

void ZQXMainThread::Discard() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> hold(iLock);
    dropped.swap(iTasks);
}

void ZQXMainThread::Wake() {
    {
        std::lock_guard<std::mutex> hold(iLock);
        iWoken = true;
    }
    iPosted.notify_all();
}
