#include "ZQXMainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ZQXMainThread, PostAndWaitRunsOnTheMainThread) {
    ZQXMainThread queue;
    queue.BindCurrentThread();
    // On the main thread itself: at once.
    int direct = 0;
    EXPECT_TRUE(queue.PostAndWait([&] { ++direct; }));
    EXPECT_EQ(1, direct);

    std::thread::id ranOn;
    std::atomic<int> returned{0};
    std::thread poster([&] {
        EXPECT_TRUE(queue.PostAndWait([&] { ranOn = std::this_thread::get_id(); }));
        returned = 1;
    });
    while (!returned)
        queue.RunPending(10);
    poster.join();
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
}

TEST(ZQXMainThread, DiscardWakesAWaitingPoster) {
    ZQXMainThread queue;
    queue.BindCurrentThread();
    std::atomic<int> result{-1};
    std::thread poster([&] { result = queue.PostAndWait([] { ADD_FAILURE() << "discarded task ran"; }) ? 1 : 0; });
    while (result < 0)
        queue.Discard();
    poster.join();
    EXPECT_EQ(0, result);
}

TEST(ZQXMainThread, ReleaseLaterKeepsUntilTheCycleEnds) {
    ZQXMainThread queue;
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> watch = object;
    queue.Post([&] {
        queue.ReleaseLater(object);
        object.reset();
        EXPECT_FALSE(watch.expired()); // still alive for the rest of the cycle
    });
    EXPECT_EQ(1, queue.RunPending(0));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(queue.IsCurrent());
}

} // namespace
