#include "PlatformMemory.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Threads started once the stacks are kept small map a small stack each,
// so the writable memory the engine's budget counts grows by little while
// many of them (a page's requests, each with its lookup) wait at once.
TEST(PlatformMemory, ThreadsStartedAfterKeepingStacksSmallMapLittle) {
    PlatformMemory::KeepThreadStacksSmall();
    constexpr int kThreads = 32;
    int64_t resident = 0, before = 0, after = 0;
    ASSERT_TRUE(PlatformMemory::ProcessBytes(resident, before));

    std::mutex lock;
    std::condition_variable wake;
    bool go = false;
    std::vector<size_t> stacks(kThreads);
    std::vector<std::thread> threads;
    int started = 0;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            pthread_attr_t attr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstacksize(&attr, &stacks[i]);
                pthread_attr_destroy(&attr);
            }
            std::unique_lock<std::mutex> hold(lock);
            ++started;
            wake.notify_all();
            wake.wait(hold, [&] { return go; });
        });
    {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return started == kThreads; });
        ASSERT_TRUE(PlatformMemory::ProcessBytes(resident, after));
        go = true;
        wake.notify_all();
    }
    for (std::thread& t : threads) t.join();

    for (size_t size : stacks) {
        EXPECT_GT(size, size_t(256) << 10);
        EXPECT_LE(size, size_t(4) << 20);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The system's default 8 MiB stacks would have mapped 256 MiB. (The
    // sanitizer maps several megabytes of its own for each thread.)
    EXPECT_LT(after - before, int64_t(kThreads) * (5 << 20)) << (after - before) / (1 << 20) << " MiB";
#endif
}

} // namespace
