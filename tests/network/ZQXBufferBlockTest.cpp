// Blocks grown for what peers send unasked: from 1 MiB on only while they
// fit under the memory limit as the process is counted, blocks grown on
// other threads at the same moment included.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZQXMemBudget.h"
#include "../../network/ZQXBufferBlock.h"

namespace zqx_buffer_block_test {

const int64_t kMiB = int64_t(1) << 20;

// Twelve channels grow a 16 MiB frame's block at the same moment with room
// for six under the limit: no more than six are had, whichever thread
// looked first, and the ones refused keep their buffers as they were.
TEST(PushedBlock, BlocksGrownAtOnceFitTheLimitTogether) {
    const int64_t old = ZQXMemBudget::Limit();
    const int kThreads = 12;
    std::vector<ZQXDataBuf> bufs(kThreads);
    const int first = bufs[0].iBufMax;
    std::vector<char> had(kThreads, 0);
    std::atomic<bool> go{false};
    std::atomic<int> tried{0};
    std::vector<std::thread> threads;
    // The threads' stacks are mapped before the limit is taken, and are
    // kept until every thread has tried: a stack unmapped as its thread
    // ends would leave room a late thread takes.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            had[i] = zqxGrowPushedBlock(bufs[i], 16 * kMiB);
            ++tried;
            while (tried.load() < kThreads)
                std::this_thread::yield();
        });
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + 100 * kMiB);
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    int count = 0;
    for (int i = 0; i < kThreads; ++i) {
        if (had[i]) {
            ++count;
            EXPECT_EQ(16 * kMiB, bufs[i].iBufMax);
        } else {
            EXPECT_EQ(first, bufs[i].iBufMax);
        }
    }
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 6);
    // A small block is left to the peers' budget: had however full.
    ZQXDataBuf small;
    EXPECT_TRUE(zqxGrowPushedBlock(small, 64 * 1024));
    EXPECT_EQ(64 * 1024, small.iBufMax);
    ZQXMemBudget::SetLimit(old);
}

} // namespace zqx_buffer_block_test
