#include "ZQXMainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>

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

// With no timeout the loop sleeps until there is work: a task, or a wake
// that comes with none (a frame counted, a quit signal).
TEST(ZQXMainThread, AWaitWithNoTimeoutEndsWithATaskOrAWake) {
    ZQXMainThread queue;
    queue.BindCurrentThread();
    std::thread poster([&] { queue.Post([] {}); });
    EXPECT_EQ(1, queue.RunPending(-1));
    poster.join();
    std::thread waker([&] { queue.Wake(); });
    EXPECT_EQ(0, queue.RunPending(-1));
    waker.join();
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

TEST(ZQXMainThread, AClosedQueueLetsGoOfWhatItIsGivenUnrun) {
    ZQXMainThread queue;
    auto queued = std::make_shared<int>(1);
    std::weak_ptr<int> watchQueued = queued;
    queue.Post([queued] { ADD_FAILURE() << "a task queued before the end ran"; });
    queue.ReleaseLater(queued);
    queued.reset();
    queue.Close();
    EXPECT_TRUE(watchQueued.expired());

    auto late = std::make_shared<int>(2);
    std::weak_ptr<int> watchLate = late;
    queue.Post([late] { ADD_FAILURE() << "a task posted after the end ran"; });
    queue.ReleaseLater(late);
    late.reset();
    EXPECT_TRUE(watchLate.expired());
    EXPECT_EQ(0, queue.RunPending(0));
    bool waited = true;
    std::thread poster([&] { waited = queue.PostAndWait([] { ADD_FAILURE() << "ran after the end"; }); });
    poster.join();
    EXPECT_FALSE(waited);
}

// Posted from an exit handler registered before the shared queue existed:
// it runs after the statics made later are gone, as a transfer thread
// finishing while the program ends does. The post must be let go at once.
void PostAfterTheEnd() {
    auto held = std::make_shared<int>(3);
    ZQXMainThread::Static()->Post([held] {});
    ZQXMainThread::Static()->ReleaseLater(held);
    if (held.use_count() != 1) _exit(3);
    if (ZQXMainThread::Static()->PostAndWait([] {})) _exit(4);
}

TEST(ZQXMainThreadDeathTest, TheSharedQueueTakesPostsAfterTheProgramsStaticsEnd) {
    // A fresh process: the exit handler must be registered before the queue.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(PostAfterTheEnd);
            ZQXMainThread::Static()->Post([] {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
