/*
 * Passes closures from other threads to one worker through a locked queue; one condition variable
 * signals new work, a finished task and quitting.
 */
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A thread standing for the main thread: runs posted tasks in order.
class TaskThread {
public:
    TaskThread() : iThread([this] { Run(); }) {}
    ~TaskThread() {
        {
            std::lock_guard<std::mutex> hold(iLock);
            iQuit = true;
        }
        iWake.notify_all();
        iThread.join();
    }
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard<std::mutex> hold(iLock);
            iTasks.push_back(std::move(task));
            iWake.notify_all();
        };
    }
    // Waits until every task posted so far has run.
    void Drain() {
        std::unique_lock<std::mutex> hold(iLock);
        // The running task has already left the queue, so iBusy covers it; a task calling Drain
        // itself would wait for ever.
        iWake.wait(hold, [this] { return iTasks.empty() && !iBusy; });
    }
    std::thread::id Id() const { return iThread.get_id(); }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(iLock);
        for (;;) {
            iWake.wait(hold, [this] { return iQuit || !iTasks.empty(); });
            // Quitting waits for an empty queue: tasks still pending at destruction run first.
            if (iTasks.empty()) return;
            std::function<void()> task = std::move(iTasks.front());
            iTasks.pop_front();
            iBusy = true;
            // Unlocked so that the task can post more without deadlocking.
            hold.unlock();
            task();
            hold.lock();
            iBusy = false;
            iWake.notify_all();
        }
    }
    std::mutex iLock;
    std::condition_variable iWake;
    std::deque<std::function<void()>> iTasks;
    bool iQuit = false, iBusy = false;
    // Last, so that the members Run uses are constructed before the thread starts.
    std::thread iThread;
};
