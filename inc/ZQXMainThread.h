#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Work handed to the platform's main thread: any thread posts a task
// without waiting for it, and the main thread runs the tasks in posting
// order from its loop. It stands in for "perform on the main thread".
class ZQXMainThread {
public:
    // The one queue the shell's main loop drains.
    static ZQXMainThread* Static();

    // Queues task; never waits for it to run.
    void Post(std::function<void()> task);

    // Main thread: waits up to timeoutMs (0: not at all) for a first task,
    // then runs every task queued so far. Returns how many ran.
    int RunPending(int timeoutMs);

    // Drops every task not yet run (at exit, when what they refer to is gone).
    void Discard();

    // Wakes a RunPending that is waiting, without a task.
    void Wake();

private:
    std::mutex iLock;
    std::condition_variable iPosted;
    std::deque<std::function<void()>> iTasks;
    bool iWoken = false;
};
