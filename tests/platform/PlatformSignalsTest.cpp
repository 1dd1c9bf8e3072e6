// Quit signals: the flag the program reads and the wake-up of threads that
// sleep without a timeout, through real signals raised in this process.
#include "PlatformSignals.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <future>
#include <mutex>
#include <thread>

namespace PlatformSignalsTestFile {

// A thread blocked with no timeout until a listener call wakes it.
struct Sleeper {
    std::mutex lock;
    std::condition_variable wake;
    int calls = 0;
    bool sawQuit = false; // what the woken thread read

    void Call() {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++calls;
        }
        wake.notify_all();
    }
    // Releases a sleeper no signal woke, so the test ends with a failure.
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        calls = -1;
        wake.notify_all();
    }
};

struct Case {
    const char* name;
    int signal;
};

class PlatformSignalsWake : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { PlatformSignals::CatchQuit(); } // clears the flag for the tests after
};

TEST_P(PlatformSignalsWake, ARaisedSignalWakesAWaiterThatHasNoTimeout) {
    PlatformSignals::CatchQuit();
    ASSERT_FALSE(PlatformSignals::QuitRequested());
    Sleeper sleeper, gone;
    PlatformSignals::QuitListener listener([&sleeper] { sleeper.Call(); });
    { PlatformSignals::QuitListener ended([&gone] { gone.Call(); }); }
    std::promise<void> asleep;
    std::thread waiter([&] {
        std::unique_lock<std::mutex> hold(sleeper.lock);
        asleep.set_value();
        sleeper.wake.wait(hold, [&] { return sleeper.calls != 0; });
        sleeper.sawQuit = PlatformSignals::QuitRequested();
    });
    asleep.get_future().wait();
    // The handler leaves errno as the interrupted code had it.
    errno = EDOM;
    ASSERT_EQ(0, std::raise(GetParam().signal));
    EXPECT_EQ(EDOM, errno);
    auto woken = std::async(std::launch::async, [&] { waiter.join(); });
    if (woken.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the waiter was not woken";
        sleeper.Release();
    }
    woken.wait();
    EXPECT_EQ(1, sleeper.calls);
    EXPECT_TRUE(sleeper.sawQuit) << "woken before the flag was set";
    EXPECT_EQ(GetParam().signal, PlatformSignals::QuitSignal());
    EXPECT_EQ(0, gone.calls) << "a listener that went was called";
}

INSTANTIATE_TEST_SUITE_P(Signals, PlatformSignalsWake,
                         ::testing::Values(Case{"Terminate", SIGTERM}, Case{"Interrupt", SIGINT}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A step that never returns to the loop (before: a resource queue emptied
// for minutes) cannot hold a kill: once the grace is over the program ends
// with the signal's status and says why. The child starts afresh
// ("threadsafe"), so its signal thread is its own.
TEST_P(PlatformSignalsWake, AProgramThatNeverLeavesEndsOnceTheGraceIsOver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int signal = GetParam().signal;
    EXPECT_EXIT(
        {
            PlatformSignals::CatchQuit(200);
            std::raise(signal);
            for (volatile unsigned spin = 0;; spin = spin + 1) {
            }
        },
        ::testing::ExitedWithCode(128 + signal),
        "zqx: stopped by signal " + std::to_string(signal) + " \\(the engine did not finish its step within 200 ms");
}

// The grace is the program's own time: an exit that needs less CPU than the
// grace but waits for a core behind busy threads (here four threads share
// one core, so it takes about twice the grace of the wall clock) leaves
// through its own end, not the forced one.
[[noreturn]] void ExitAfterCpuBehindBusyThreads(int signal, long cpuMs, int status) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    PlatformSignals::CatchQuit(200);
    for (int i = 0; i < 3; ++i)
        std::thread([] {
            for (volatile unsigned spin = 0;; spin = spin + 1) {
            }
        }).detach();
    std::raise(signal);
    timespec start{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (timespec now = start;
         (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < cpuMs;)
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    std::_Exit(status);
}

TEST_P(PlatformSignalsWake, AnExitThatWaitsForACoreIsNotCutShort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterCpuBehindBusyThreads(GetParam().signal, 100, 7), ::testing::ExitedWithCode(7), "");
}

} // namespace PlatformSignalsTestFile
