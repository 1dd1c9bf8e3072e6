// SIGTERM and SIGINT end a headless zqx run at once and in order, whatever
// its page is doing: nothing waits for a poll to notice them.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace ZQXQuitSignalRunTestFile {

struct Case {
    const char* name;
    const char* script; // the entry page's script; it logs "ready" first
    int signal;
    bool settle = true; // the signal waits until the page settled into its wait or loop
};

// A generous bound, the sanitizer's exit checks included; a run still there
// then is killed and the test fails.
const int kExitLimitMs = 10000;

class ZQXQuitSignalRunTest : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir;
};

TEST_P(ZQXQuitSignalRunTest, TheSignalEndsTheRunCleanly) {
    const Case& c = GetParam();
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/Trelk");
    dir.Write("bundle/res/res/Trelk/ui_login.zml", std::string("<html>\n<script>\nDBOut('ready');\n") + c.script +
                                                       "\n</script>\n<body>{ body: { w: 10 } }</body></html>\n");
    static int sSignal;
    static bool sSettle;
    sSignal = c.signal;
    sSettle = c.settle;
    Result r = RunZqx(
        dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none"},
        [](pid_t pid, const TempDir& d) {
            for (int i = 0; i < 6000 && TempDir::Read(d / "stderr.txt").find("ready") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (sSettle) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(pid, sSignal);
        },
        kExitLimitMs);
    EXPECT_FALSE(r.killed) << r.err;
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_NE(r.err.find("zqx: stopped by signal " + std::to_string(c.signal)), std::string::npos) << r.err;
    // The scripts the signal stopped are no failure of the page's.
    EXPECT_EQ(r.err.find("failed to load"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("load data error"), std::string::npos) << r.err;
}

// Idle: nothing but frames; a script that waits for a timer far ahead; a
// script that never returns (the watchdog ends it), also signalled the
// moment it logged, so the signal lands inside the page's first script
// while the page still loads (before, the stop failed the root page: the
// run logged the failure, showed its alert and ended with status 3).
INSTANTIATE_TEST_SUITE_P(
    Pages, ZQXQuitSignalRunTest,
    ::testing::Values(Case{"IdlePageTerminated", "", SIGTERM}, Case{"IdlePageInterrupted", "", SIGINT},
                      Case{"WaitingScriptTerminated", "setTimeout(600000, function () { DBOut('late'); });", SIGTERM},
                      Case{"WaitingScriptInterrupted", "setTimeout(600000, function () { DBOut('late'); });", SIGINT},
                      Case{"LoopingScriptTerminated", "while (true) {}", SIGTERM},
                      Case{"LoopingScriptInterrupted", "while (true) {}", SIGINT},
                      Case{"FirstScriptInterrupted", "while (true) {}", SIGINT, false},
                      Case{"FirstScriptTerminated", "while (true) {}", SIGTERM, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A paused run (the window minimised, the application in the background)
// draws nothing, and now nothing of it wakes either: the engine thread no
// longer runs its frame timer to skip each frame. The signal still ends it.
TEST(ZQXQuitSignalPausedRun, APausedRunSleepsUntilTheSignal) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/Trelk");
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\nDBOut('ready');\n</script>\n<body>{ body: { w: 10 } }</body></html>\n");
    dir.Write("input.txt", "1 pause\n");
    static long sWakeUps;
    sWakeUps = -1;
    Result r = RunZqx(
        dir,
        {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none", "--input",
         dir / "input.txt"},
        [](pid_t pid, const TempDir& d) {
            const std::string err = d / "stderr.txt";
            for (int i = 0; i < 6000 && TempDir::Read(err).find("ready") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The fewest wake-ups of a second (sixty frame periods), over
            // seconds until one is as quiet as a paused run's: the pause
            // comes a frame after "ready", which a busy machine may draw
            // late.
            const std::string proc = "/proc/" + std::to_string(pid);
            for (int second = 0; second < 30 && (sWakeUps < 0 || sWakeUps > 10); ++second) {
                const long before = VoluntarySwitches(proc);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const long after = VoluntarySwitches(proc);
                if (before >= 0 && after >= 0 && (sWakeUps < 0 || after - before < sWakeUps))
                    sWakeUps = after - before;
            }
            kill(pid, SIGTERM);
        },
        kExitLimitMs);
    EXPECT_FALSE(r.killed) << r.err;
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    ASSERT_GE(sWakeUps, 0);
    // Every thread of the process together; sixty and more before.
    EXPECT_LE(sWakeUps, 10);
}

} // namespace ZQXQuitSignalRunTestFile
