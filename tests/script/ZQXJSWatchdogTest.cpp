// The script runtime's time and memory limits and the quit signal, through
// the real script host and its watchdog.
#include "ScriptEngineFixture.h"

#include <signal.h>
#include <js/Initialization.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "PlatformSignals.h"
#include "ZQXJSStaticData.h"
#include "ZQXJSWatchdog.h"
#include "ZQXLimits.h"
#include "ZQXMemBudget.h"

// The leak checker's switch, present in sanitizer builds only.
extern "C" void __lsan_disable() __attribute__((weak));

namespace {

class ZQXJSWatchdogTest : public ScriptEngineFixture {
protected:
    void Limit(const char* name, const std::string& value) { SetPropertyAndRestart(name, value); }
    std::string Page(const std::string& text, const char* file = "page.js") { return Entry(text, file); }
};

// A loop that never returns ends with an error line naming its file and
// line; catching cannot keep it going; the next run works.
TEST_F(ZQXJSWatchdogTest, EndlessLoopsEndAtTheTimeLimit) {
    Limit(ZQXLimits::kScriptTimeProperty, "0.05");
    EXPECT_EQ("<stopped>", Page("var n = 0;\nwhile (true) { ++n; }", "loop.js"));
    EXPECT_EQ(1u, log.Count("script ran longer than 0.05 s"));
    EXPECT_EQ(1u, log.Count("loop.js line 2")) << log.Joined();
    EXPECT_EQ("<stopped>", Page("var r = 'caught';\ntry { for (;;) {} } catch (e) {} r = 'after'; r"));
    EXPECT_EQ("\"caught\"", Page("r"));
    EXPECT_EQ("2", Page("1 + 1"));
}

// A run that starts after the watch thread has long been idle (asleep
// with no timeout) is still watched from its start.
TEST_F(ZQXJSWatchdogTest, ARunAfterALongIdleIsStillStopped) {
    Limit(ZQXLimits::kScriptTimeProperty, "0.05");
    usleep(300000); // several watch periods with no run
    EXPECT_EQ("<stopped>", Page("for (;;) {}", "late.js"));
    EXPECT_EQ(1u, log.Count("script ran longer than 0.05 s"));
}

// Past the memory limit the script ends with an out-of-memory line, long
// before its time limit, whether large native blocks or the script heap
// alone hold the memory; what it held is collected and the engine goes on.
TEST_F(ZQXJSWatchdogTest, GrowingPastTheMemoryLimitEndsTheScript) {
    const char* growth[] = {"new Uint8Array(1 << 20).fill(7)", "new Array(64).fill(keep.length)"};
    for (size_t i = 0; i < std::size(growth); ++i) {
        const int64_t mib = ZQXJSWatchdog::HeldBytes() >> 20;
        ASSERT_GT(mib, 0);
        // Room for the sanitizer's quarantine of freed blocks.
        Limit(ZQXLimits::kScriptMemoryProperty, std::to_string(mib + 384));
        EXPECT_EQ("<stopped>", Page(std::string("(function () { var keep = [];\n  for (;;) keep.push(") +
                                    growth[i] + "); })()"))
            << growth[i];
        EXPECT_EQ(i + 1, log.Count("out of memory")) << growth[i];
        EXPECT_EQ("3", Page("[1, 2, 3].length"));
    }
    EXPECT_EQ(0u, log.Count("script ran longer"));
}

// Short runs one after another (as frames are) do not wake the watch
// thread at every check period: it looks when a run could be overdue. A
// long run that starts while it sleeps is still stopped.
TEST_F(ZQXJSWatchdogTest, ShortRunsDoNotWakeTheWatchThreadEachPeriod) {
    Limit(ZQXLimits::kScriptTimeProperty, "0.5"); // checked every 50 ms before
    ZQXJSWatchdog* dog = ZQXJSWatchdog::Current();
    ASSERT_NE(nullptr, dog);
    const int before = dog->Looks();
    const auto start = std::chrono::steady_clock::now();
    const int runs = 300;
    for (int run = 0; run < runs; ++run) {
        ASSERT_EQ("2", Page("1 + 1"));
        usleep(2000);
    }
    // Two or three deadlines a second, however long a loaded machine
    // stretched the runs, and as many again for the looks a late wake-up
    // adds there (seven in 1.17 s under the sanitizer in a whole suite at
    // -j10); twenty periods a second before.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(dog->Looks() - before, 3 + int(6 * seconds)) << runs << " runs in " << seconds << " s";
    EXPECT_EQ("<stopped>", Page("for (;;) {}", "late.js"));
    EXPECT_EQ(1u, log.Count("script ran longer than 0.5 s"));
}

// A block the page caused that the budget refused outside its script (a
// picture decoded in a frame) stops the page's next run as a run past the
// limit is, once: the runs after it go on. Refused pictures used to leave
// the page's handlers running while the engine held gigabytes.
TEST_F(ZQXJSWatchdogTest, ARefusedBlockStopsTheNextRunOnce) {
    ASSERT_EQ("2", Page("1 + 1"));
    ZQXMemBudget::Refuse(int64_t(768) << 20);
    EXPECT_EQ("<stopped>", Page("var n = 0;\nfor (var i = 0; i < 1e6; ++i) ++n;\nn", "after.js"));
    const std::string stop = "out of memory: 768 MiB more were refused within the limit of ";
    EXPECT_EQ(1u, log.Count(stop)) << log.Joined();
    EXPECT_EQ(1u, log.Count("after.js line 2")) << log.Joined();
    EXPECT_EQ("4", Page("2 * 2"));
    EXPECT_EQ(1u, log.Count(stop)) << log.Joined();
}

// Unset or unreadable limits fall back to the defaults.
TEST_F(ZQXJSWatchdogTest, LimitsReadTheirProperties) {
    EXPECT_EQ(10.0, ZQXLimits::Number(engine.get(), ZQXLimits::kScriptTimeProperty, 10.0));
    for (const char* bad : {"", "ten", "-1", "0", "nan"}) {
        ZQXString* text = new ZQXString(bad);
        engine->SetProperty(ZQXString("X"), text);
        text->Release();
        EXPECT_EQ(3.0, ZQXLimits::Number(engine.get(), "X", 3.0)) << bad;
    }
    ZQXString* text = new ZQXString("2.5");
    engine->SetProperty(ZQXString("X"), text);
    text->Release();
    EXPECT_EQ(int64_t(2.5 * 1048576), ZQXLimits::Bytes(engine.get(), "X", 1));
}

// After SIGTERM (or SIGINT) every script ends at once, so the engine
// thread can leave.
TEST_F(ZQXJSWatchdogTest, QuitSignalEndsEveryScript) {
    PlatformSignals::CatchQuit();
    kill(getpid(), SIGTERM);
    EXPECT_EQ("<stopped>", Page("for (;;) {}"));
    EXPECT_EQ(0u, log.Count("script ran longer"));
    PlatformSignals::CatchQuit(); // clears the request
    EXPECT_EQ("4", Page("2 * 2"));
}

// Every native call reads one word before it asks the watchdog whether its
// run was ended: the word falls once no run is ended (or each call would
// ask again), and a quit signal raises it as the signal comes, before any
// script runs to take the interrupt.
TEST_F(ZQXJSWatchdogTest, TheRunEndedWordFollowsEndedRunsAndQuitSignals) {
    ASSERT_EQ(0, ZQXJSRunEnd::gMaybe.load());
    Limit(ZQXLimits::kScriptTimeProperty, "0.05");
    EXPECT_EQ("<stopped>", Page("for (;;) {}"));
    EXPECT_EQ(0, ZQXJSRunEnd::gMaybe.load()); // the entry's stop was its own
    EXPECT_EQ("2", Page("1 + 1"));
    EXPECT_EQ(0, ZQXJSRunEnd::gMaybe.load());
    EXPECT_FALSE(zqxJSRunEnded(cx));

    PlatformSignals::CatchQuit();
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 1000 && !PlatformSignals::QuitRequested(); ++i)
        usleep(1000);
    ASSERT_TRUE(PlatformSignals::QuitRequested());
    EXPECT_NE(0, ZQXJSRunEnd::gMaybe.load());
    EXPECT_TRUE(zqxJSRunEnded(cx));
    PlatformSignals::CatchQuit(); // clears the request, and the word with it
    EXPECT_EQ(0, ZQXJSRunEnd::gMaybe.load());
    EXPECT_FALSE(zqxJSRunEnded(cx));
    EXPECT_EQ("4", Page("2 * 2"));
}

// Quitting asks a context with no script running once, not on every watch
// period: a context still alive while the process runs its exit handlers
// was asked again and again as the interpreter's own statics went.
TEST_F(ZQXJSWatchdogTest, QuittingAsksAnIdleContextOnce) {
    ZQXJSWatchdog* dog = ZQXJSWatchdog::Current();
    ASSERT_NE(nullptr, dog);
    const int before = dog->InterruptRequests();
    PlatformSignals::CatchQuit();
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 1000 && dog->InterruptRequests() == before; ++i)
        usleep(5000);
    usleep(300000); // several watch periods
    EXPECT_EQ(before + 1, dog->InterruptRequests());
    PlatformSignals::CatchQuit();
    EXPECT_EQ("4", Page("2 * 2"));
}

// An exit handler registered before the script library started runs
// after the library has shut down: it stands for the rest of a program's
// exit (other handlers, the sanitizer's leak check) during which threads
// still run.
void ZQXJSWatchdogTestAfterTheLibrary() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // several watch periods
}

// A context nobody destroyed (a landing page's, kept to the exit) keeps its
// watch thread; the quit signal came just before the program ended. The
// thread must not ask the context to interrupt once the library has shut
// down: the interpreter's locks are gone then and the call crashed.
TEST(ZQXJSWatchdogDeathTest, AWatchdogLeftRunningAtExitLeavesTheEndedLibraryAlone) {
    // A fresh process, so the library starts after the handler is registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(ZQXJSWatchdogTestAfterTheLibrary);
            // The context is left alive on purpose: not a leak to report.
            if (__lsan_disable) __lsan_disable();
            if (zqxJSProcessInit() != 0) _exit(2);
            JSContext* cx = JS_NewContext(8 * 1024 * 1024);
            if (!cx || !JS::InitSelfHostedCode(cx)) _exit(3);
            new ZQXJSWatchdog(cx, ZQXJSWatchdog::Limits()); // never destroyed, like its context
            PlatformSignals::CatchQuit();
            kill(getpid(), SIGTERM);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
