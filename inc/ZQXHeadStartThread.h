#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread started before its work can begin. It runs its prologue at once
// (work of its own that needs nothing the caller still has to make, such as
// a script context for the thread), then waits for its body and runs it on
// the same thread, so whatever the prologue made for the thread is there for
// the body. The epilogue runs last, after the body or, when none was given,
// after the prologue.
class ZQXHeadStartThread {
public:
    ZQXHeadStartThread(std::function<void()> prologue, std::function<void()> epilogue);
    // Join: a thread that was given no body ends after its prologue.
    ~ZQXHeadStartThread();
    ZQXHeadStartThread(const ZQXHeadStartThread&) = delete;
    ZQXHeadStartThread& operator=(const ZQXHeadStartThread&) = delete;

    // Hands the thread its body; only the first call counts.
    void Run(std::function<void()> body);
    // Waits for the thread's end (without a body: ends it after the
    // prologue). A second call returns at once.
    void Join();

private:
    void Main(const std::function<void()>& prologue, const std::function<void()>& epilogue);

    std::mutex iLock;
    std::condition_variable iWake;
    std::function<void()> iBody;
    bool iReleased = false; // Run or Join was called
    std::thread iThread;
};
