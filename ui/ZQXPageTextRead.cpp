#include "ZQXPageTextRead.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include "ZQXStream.h"

// One thread decodes every long page, in the order they came; it waits for
// work and is never joined (it lives as long as the process). A job the
// queue holds when the application ends is dropped, not decoded.
class ZQXPageTextRead::Worker {
public:
    static Worker& Shared() {
        static Worker* worker = new Worker(); // outlives the engines that queue on it
        return *worker;
    }
    void Queue(std::shared_ptr<ZQXPageTextRead> read) {
        {
            std::lock_guard<std::mutex> lock(iLock);
            iQueue.push_back(std::move(read));
        }
        iWake.notify_one();
    }
    bool WaitIdle(int timeoutMs) {
        std::unique_lock<std::mutex> lock(iLock);
        return iIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return iQueue.empty() && !bReading; });
    }

private:
    Worker() : iThread([this] { Loop(); }) { iThread.detach(); }
    void Loop() {
        for (;;) {
            std::shared_ptr<ZQXPageTextRead> read;
            {
                std::unique_lock<std::mutex> lock(iLock);
                iWake.wait(lock, [this] { return !iQueue.empty(); });
                read = std::move(iQueue.front());
                iQueue.pop_front();
                bReading = true;
            }
            read->Run();
            read.reset();
            {
                std::lock_guard<std::mutex> lock(iLock);
                bReading = false;
            }
            iIdle.notify_all();
        }
    }
    std::mutex iLock;
    std::condition_variable iWake;
    std::condition_variable iIdle; // the queue emptied and nothing is decoded
    bool bReading = false;
    std::deque<std::shared_ptr<ZQXPageTextRead>> iQueue;
    std::thread iThread;
};

std::shared_ptr<ZQXPageTextRead> ZQXPageTextRead::Start(ZQXStream* stream) {
    if (!stream) return nullptr;
    stream->Seek(0, 2);
    const int size = stream->Tell();
    stream->Seek(0, 0);
    if (size < kShortestBytes) return nullptr;
    std::shared_ptr<ZQXPageTextRead> read(new ZQXPageTextRead());
    read->iBytes.resize(size_t(size));
    const int got = stream->Read(read->iBytes.data(), 1, size);
    read->iBytes.resize(size_t(got > 0 ? got : 0));
    Worker::Shared().Queue(read);
    return read;
}

bool ZQXPageTextRead::WaitIdle(int timeoutMs) {
    return Worker::Shared().WaitIdle(timeoutMs);
}

void ZQXPageTextRead::Run() {
    if (!bDropped.load(std::memory_order_relaxed)) sText.FromText8(iBytes.data(), int(iBytes.size()));
    std::vector<char>().swap(iBytes);
    bDone.store(true, std::memory_order_release);
}
