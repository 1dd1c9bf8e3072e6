/*
 * Starts a thread that runs its prologue at once, then waits until Run hands it a body or Join
 * releases it without one, and ends with the epilogue.
 */
#include "ZQXHeadStartThread.h"

ZQXHeadStartThread::ZQXHeadStartThread(std::function<void()> prologue, std::function<void()> epilogue)
    : iThread([this, prologue, epilogue] { Main(prologue, epilogue); }) {}

ZQXHeadStartThread::~ZQXHeadStartThread() {
    Join();
}

void ZQXHeadStartThread::Main(const std::function<void()>& prologue, const std::function<void()>& epilogue) {
    if (prologue) prologue();
    std::function<void()> body;
    {
        std::unique_lock<std::mutex> hold(iLock);
        iWake.wait(hold, [this] { return iReleased; });
        body = std::move(iBody);
    }
    if (body) body();
    if (epilogue) epilogue();
}

void ZQXHeadStartThread::Run(std::function<void()> body) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        // Only the first release counts: a body given after Run or Join is dropped. iReleased also
        // keeps a release that comes before the wait from being lost.
        if (iReleased) return;
        iBody = std::move(body);
        iReleased = true;
    }
    iWake.notify_all();
}

void ZQXHeadStartThread::Join() {
    {
        std::lock_guard<std::mutex> hold(iLock);
        iReleased = true;
    }
    iWake.notify_all();
    if (iThread.joinable()) iThread.join();
}
