#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Work handed to the platform's main thread: any thread posts a task, with
// or without waiting for it, and the main thread runs the tasks in posting
// order from its loop. It stands in for "perform on the main thread" and
// for the end of a run-loop cycle, where objects handed to ReleaseLater are
// let go.
class ZQXMainThread {
public:
    // The one queue the shell's main loop drains. It outlives every other
    // static object: threads still running at exit (a transfer finishing)
    // may post to it after its end (Close, when the statics are destroyed).
    static ZQXMainThread* Static();

    // Queues task; never waits for it to run. After Close the task is let
    // go at once, unrun.
    void Post(std::function<void()> task);

    // Runs task on the main thread and returns once it ran: at once when the
    // caller is the main thread, else queued. false when the task was
    // discarded instead.
    bool PostAndWait(std::function<void()> task);

    // Keeps object alive until the end of the main thread's current cycle
    // (the next one when called elsewhere), so code may let go of the last
    // other reference to itself while it still runs.
    void ReleaseLater(std::shared_ptr<void> object);

    // Main thread: waits up to timeoutMs (0: not at all; negative: until a
    // task or a Wake comes) for a first task, then runs every task queued
    // so far, then lets go of the objects handed to ReleaseLater. Returns
    // how many tasks ran. The calling thread counts as the main thread from
    // then on.
    int RunPending(int timeoutMs);

    // Whether the caller is the thread that last ran RunPending (or bound
    // itself with BindCurrentThread).
    bool IsCurrent();
    void BindCurrentThread();

    // Drops every task not yet run (at exit, when what they refer to is gone).
    void Discard();

    // The queue's end: the tasks not yet run and the objects kept for the
    // cycle's end are let go, and from then on posts and ReleaseLater let
    // go of what they are given at once (PostAndWait returns false).
    void Close();

    // Wakes a RunPending that is waiting, without a task.
    void Wake();

private:
    // Lets go of what was kept alive for the cycle; returns ran.
    int ReleaseCycle(int ran);
    std::mutex iLock;
    std::condition_variable iPosted;
    std::deque<std::function<void()>> iTasks;
    std::vector<std::shared_ptr<void>> iReleases;
    std::thread::id iOwner;
    bool iWoken = false;
    bool iClosed = false;
};
