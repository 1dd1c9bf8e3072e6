// The one budget of what the engine keeps for its peers: holders count
// before they keep, the sum stays within half the memory limit, a decrease
// always fits, and a holder gives back what it counts when it goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "ZQXMemBudget.h"
#include "ZQXPeerBudget.h"

namespace {

const int64_t kMiB = int64_t(1) << 20;

// A limit far above what the process holds, so the resident check passes.
class PeerBudget : public ::testing::Test {
protected:
    void SetUp() override { ZQXMemBudget::SetLimit(int64_t(8) << 30); }
    void TearDown() override { ZQXMemBudget::SetLimit(iOld); }
    int64_t iOld = ZQXMemBudget::Limit();
};

TEST_F(PeerBudget, HoldersTogetherStayWithinHalfTheLimit) {
    EXPECT_EQ(int64_t(4) << 30, ZQXPeerBudget::Bound());
    const int64_t before = ZQXPeerBudget::Held();
    {
        ZQXPeerHold a, b;
        EXPECT_TRUE(a.Set(3 * (int64_t(1) << 30)));
        EXPECT_FALSE(b.Set((int64_t(1) << 30) + 1)); // the sum would pass the bound
        EXPECT_EQ(0, b.Held());
        EXPECT_TRUE(b.Set(512 * kMiB));
        EXPECT_TRUE(a.Add(-kMiB)); // a decrease always fits
        EXPECT_EQ(before + 3 * (int64_t(1) << 30) + 511 * kMiB, ZQXPeerBudget::Held());
        b.Merge(a);
        EXPECT_EQ(0, a.Held());
        EXPECT_EQ(3 * (int64_t(1) << 30) + 511 * kMiB, b.Held());
    }
    EXPECT_EQ(before, ZQXPeerBudget::Held()); // each holder gave back what it counted
}

TEST_F(PeerBudget, AnyThreadMayTakeAndNoneOvershoots) {
    const int64_t before = ZQXPeerBudget::Held();
    std::vector<std::thread> threads;
    std::vector<int> taken(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < 1000; ++i)
                if (ZQXPeerBudget::Take(kMiB)) ++taken[t];
        });
    for (std::thread& t : threads)
        t.join();
    int total = 0;
    for (int n : taken)
        total += n;
    EXPECT_EQ((ZQXPeerBudget::Bound() - before) / kMiB, total); // of the 8,000 MiB asked
    EXPECT_LE(ZQXPeerBudget::Held(), ZQXPeerBudget::Bound());
    ZQXPeerBudget::Give(int64_t(total) * kMiB);
    EXPECT_EQ(before, ZQXPeerBudget::Held());
}

TEST_F(PeerBudget, TheRefusalNamesTheBound) {
    ZQXMemBudget::SetLimit(1024 * kMiB);
    EXPECT_EQ("what peers hold would pass their bound of 512 MiB (half the ScriptMemoryLimit)",
              ZQXPeerBudget::Refusal());
}

} // namespace
