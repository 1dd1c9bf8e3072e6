/*
 * Drives a ZQXHeadStartThread through its prologue, body and epilogue callbacks and checks which
 * ran, in what order and on which thread. The callbacks append to a shared Trace, which the test
 * reads without its lock, so only after Join or the thread object's destruction.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZQXHeadStartThread.h"

namespace {

// What ran, in order, and on which thread.
struct Trace {
    std::mutex lock;
    std::vector<std::string> steps;
    std::vector<std::thread::id> threads;
    // One lock covers both pushes, so steps[i] and threads[i] describe the same call.
    void Add(const std::string& step) {
        std::lock_guard<std::mutex> hold(lock);
        steps.push_back(step);
        threads.push_back(std::this_thread::get_id());
    }
    // The returned callback keeps a pointer to this Trace, which must therefore outlive the thread
    // that runs it.
    std::function<void()> Step(const std::string& step) {
        return [this, step] { Add(step); };
    }
};

TEST(HeadStartThread, BodyRunsAfterThePrologueOnTheSameThread) {
    Trace trace;
    {
        ZQXHeadStartThread thread(trace.Step("prologue"), trace.Step("epilogue"));
        thread.Run(trace.Step("body"));
        thread.Run(trace.Step("second body")); // only the first counts
        thread.Join();
        // A repeated Join, and the destructor after it, must return without running a callback
        // again.
        thread.Join();
    }
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"prologue", "body", "epilogue"}));
    // Stops the test here on a wrong count, since the lines below index up to threads[2].
    ASSERT_EQ(trace.threads.size(), 3u);
    EXPECT_NE(trace.threads[0], std::this_thread::get_id());
    EXPECT_EQ(trace.threads[1], trace.threads[0]);
    EXPECT_EQ(trace.threads[2], trace.threads[0]);
}

TEST(HeadStartThread, WithoutABodyItEndsAfterItsPrologue) {
    Trace trace;
    { ZQXHeadStartThread thread(trace.Step("prologue"), trace.Step("epilogue")); }
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"prologue", "epilogue"}));

    ZQXHeadStartThread bare(nullptr, nullptr); // no prologue or epilogue
    bare.Run(trace.Step("body"));
    bare.Join();
    // The trace still holds the first thread's two steps, so the body is the third and last.
    EXPECT_EQ(trace.steps.back(), "body");
}

} // namespace
