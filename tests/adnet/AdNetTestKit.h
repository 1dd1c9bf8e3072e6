#pragma once
// What the ad client's tests share: a delegate that records which selector
// a download called and on which thread, and the main-thread loop a test
// runs while it waits.
#include "AdNetURLDownload.h"
#include "ZQXMainThread.h"

#include <atomic>
#include <mutex>
#include <thread>

class DownloadRecorder {
public:
    std::atomic<int> successes{0}, failures{0};
    std::mutex lock;
    SNError error;
    std::string data;
    std::thread::id thread;

    void Succeeded(AdNetURLDownload* d) {
        std::lock_guard<std::mutex> g(lock);
        data = d->Data();
        thread = std::this_thread::get_id();
        ++successes;
    }
    void Failed(AdNetURLDownload* d) {
        std::lock_guard<std::mutex> g(lock);
        error = d->Error();
        thread = std::this_thread::get_id();
        ++failures;
    }
    void Watch(AdNetURLDownload& d) { d.SetDelegate(this, &DownloadRecorder::Succeeded, &DownloadRecorder::Failed); }
    int Calls() const { return successes + failures; }
};

// Runs the main thread's queue until done() holds or about ten seconds of
// cycles have passed; whether done() holds.
template <class Done>
bool RunMainUntil(Done done) {
    ZQXMainThread* main = ZQXMainThread::Static();
    main->BindCurrentThread();
    for (int i = 0; i < 1000 && !done(); ++i)
        main->RunPending(10);
    main->RunPending(0); // the end of the cycle that finished it
    return done();
}
