#include "UIRunLoop.h"
#include "UINotificationCenter.h"

#include <gtest/gtest.h>

#include "ZQXDate.h"
#include "ZQXMainThread.h"

namespace {

struct Loop : ::testing::Test {
    ZQXScopedClock clock{1000};
    ZQXMainThread queue;
    UIRunLoop loop{&queue};
};

} // namespace

// Timers run by the engine clock in due order; a repeating one keeps its
// period; CancelTarget drops every timer of one owner.
TEST_F(Loop, TimersRunWhenDueAndCancelByTarget) {
    int a = 0, b = 0;
    std::vector<std::string> order;
    loop.After(&a, 30, [&] { order.push_back("a30"); });
    loop.After(&b, 10, [&] { order.push_back("b10"); });
    const int tick = loop.After(&b, 20, [&] { order.push_back("tick"); }, true);
    EXPECT_EQ(loop.RunOnce(), 0);
    EXPECT_EQ(loop.NextDueIn(), 10);
    ZQXDate::AdvanceTime(30);
    EXPECT_EQ(loop.RunOnce(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"b10", "tick", "a30"}));
    ZQXDate::AdvanceTime(20);
    loop.RunOnce();
    EXPECT_EQ(order.back(), "tick");
    EXPECT_EQ(loop.PendingTimers(&b), 1);
    loop.CancelTarget(&b);
    EXPECT_EQ(loop.PendingTimers(&b), 0);
    loop.Cancel(tick);
    ZQXDate::AdvanceTime(100);
    EXPECT_EQ(loop.RunOnce(), 0);
    EXPECT_EQ(loop.NextDueIn(), -1);
}

// A timer may cancel one due in the same cycle, which then never runs.
TEST_F(Loop, TimerCancelledByAnEarlierOneNeverRuns) {
    int owner = 0, ran = 0;
    int second = 0;
    loop.After(&owner, 1, [&] { loop.Cancel(second); });
    second = loop.After(&owner, 2, [&] { ++ran; });
    ZQXDate::AdvanceTime(5);
    EXPECT_EQ(loop.RunOnce(), 1);
    EXPECT_EQ(ran, 0);
}

TEST(UINotificationCenter, ObserversHearTheirNamesUntilRemoved) {
    UINotificationCenter center;
    int a = 0, b = 0;
    center.AddObserver(&a, "x", [&] { ++a; });
    center.AddObserver(&b, "x", [&] {
        ++b;
        center.RemoveObserver(&a); // later handlers of this post still run only if kept
    });
    center.AddObserver(&a, "y", [&] { a += 10; });
    center.Post("x");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    center.Post("x");
    center.Post("y");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(center.ObserverCount("x"), 1);
}
