#pragma once
// One worker thread for a kind of job (anything with a Run()): it runs the
// queued jobs one at a time in the order they came, waits for work, and is
// never joined, so it outlives the engines that queue on it. A job that is
// dropped meanwhile is the job's own business: Run() sees it and returns.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

template <class Job>
class ZQXJobWorker {
public:
    static ZQXJobWorker& Shared() {
        static ZQXJobWorker* worker = new ZQXJobWorker();
        return *worker;
    }
    void Queue(std::shared_ptr<Job> job) {
        {
            std::lock_guard<std::mutex> lock(iLock);
            iQueue.push_back(std::move(job));
        }
        iWake.notify_one();
    }
    // Whether, within timeoutMs, the queue emptied and no job runs.
    bool WaitIdle(int timeoutMs) {
        std::unique_lock<std::mutex> lock(iLock);
        return iIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return iQueue.empty() && !bRunning; });
    }

private:
    ZQXJobWorker() : iThread([this] { Loop(); }) { iThread.detach(); }
    void Loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(iLock);
                iWake.wait(lock, [this] { return !iQueue.empty(); });
                job = std::move(iQueue.front());
                iQueue.pop_front();
                bRunning = true;
            }
            job->Run();
            job.reset();
            {
                std::lock_guard<std::mutex> lock(iLock);
                bRunning = false;
            }
            iIdle.notify_all();
        }
    }
    std::mutex iLock;
    std::condition_variable iWake;
    std::condition_variable iIdle; // the queue emptied and no job runs
    bool bRunning = false;
    std::deque<std::shared_ptr<Job>> iQueue;
    std::thread iThread;
};
