/*
 * Checks the lock from one thread and from several: nested entry, a timed try, mutual exclusion
 * and creation on first use. Other threads are joined before their results are read, so plain
 * variables can carry them.
 */
#include "ZQXMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ZQXMutex, IsRecursive) {
    ZQXMutex* m = ZQXMutex::Create();
    EXPECT_EQ(m->Enter(), 0);
    EXPECT_EQ(m->Enter(), 0); // the same thread again: no block
    // A successful try counts as an entry like the two before it, so three calls of Leave follow.
    EXPECT_EQ(m->TryEnter(0), 0);
    EXPECT_EQ(m->Leave(), 0);
    EXPECT_EQ(m->Leave(), 0);
    EXPECT_EQ(m->Leave(), 0);
    EXPECT_EQ(m->Close(), 0);
}

TEST(ZQXMutex, TryEnterTellsWhetherItGotTheLock) {
    ZQXMutex* m = ZQXMutex::Create();
    m->Enter();
    int other = 99;
    // The try has to come from another thread, since the holder itself would get in again.
    std::thread([&] { other = m->TryEnter(10); }).join();
    EXPECT_EQ(other, -1); // held elsewhere
    m->Leave();
    std::thread([&] {
        other = m->TryEnter(0);
        if (other == 0) m->Leave();
    }).join();
    EXPECT_EQ(other, 0);
    m->Close();
}

TEST(ZQXMutex, GuardsASharedCounter) {
    ZQXMutex* m = ZQXMutex::Create();
    // A plain long, so only the lock keeps increments from being lost: 4 threads times 10000 gives
    // 40000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                m->Enter();
                ++counter;
                m->Leave();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    m->Close();
}

TEST(ZQXMutex, CreateOnceMakesOneLockUnderARace) {
    for (int round = 0; round < 50; ++round) {
        ZQXMutex* slot = nullptr;
        std::atomic<int> go{0};
        ZQXMutex* seen[4] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Threads spin here until all four are started, so that their calls overlap on the
                // empty slot.
                while (!go.load()) {
                }
                seen[t] = ZQXMutex::CreateOnce(slot);
            });
        go = 1;
        for (auto& t : threads)
            t.join();
        ASSERT_NE(slot, nullptr);
        for (ZQXMutex* m : seen)
            EXPECT_EQ(m, slot);
        slot->Close();
    }
}

} // namespace
