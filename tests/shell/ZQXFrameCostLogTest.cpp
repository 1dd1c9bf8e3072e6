// What `zqx --frame-cost` logs, measured on the thread that draws: a frame
// that works for its CPU time shows it as CPU, a frame that sleeps (as one
// waiting on a lock or another thread would) shows it only as time held
// apart from waiting for a core, and the frame named is the costliest.
// Both bounds are from below: the machine's load only ever adds to them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FrameCosts.h"
#include "PlatformTime.h"
#include "ZQXFrameCost.h"
#include "ZQXLogCapture.h"

namespace {

// Works until this thread's CPU clock moved ms.
void Work(int ms) {
    const PlatformThreadCpuClock cpu;
    const int64_t until = cpu.NowNs() + int64_t(ms) * 1000000;
    while (cpu.NowNs() < until) {
    }
}

TEST(ZQXFrameCostLog, TellsWorkFromWaitingAndNamesTheFrame) {
    LogCapture log;
    ZQXFrameCost cost;
    cost.Begin();
    cost.End(1); // an empty frame
    cost.Begin();
    Work(60);
    cost.End(2);
    cost.Begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    cost.End(3);
    cost.Log();
    const std::string all = log.Joined();
    const FrameCosts::Cost c = FrameCosts::Largest(all);
    EXPECT_GE(c.cpuMs, 60) << all;
    EXPECT_LT(c.cpuMs, 150) << "the sleep counted as CPU\n" << all;
    EXPECT_GE(c.heldMs, 150) << all;
    EXPECT_NE(all.find("frame cost: 3 frames; engine thread CPU at most"), std::string::npos) << all;
    EXPECT_NE(all.find(" ms (frame 2); held"), std::string::npos) << all;
    EXPECT_NE(all.find(" ms (frame 3)"), std::string::npos) << all;
}

} // namespace
