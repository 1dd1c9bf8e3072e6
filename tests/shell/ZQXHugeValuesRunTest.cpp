// Huge values through every script class of the real engine: a headless
// zqx run whose page makes one object of every class it can reach
// (tests/data/script/every_class.js) and calls every method of each, and
// every global function and global object's method, with a text of
// 600 MiB (below the memory limit, made once for the run) and a
// hollow array of length 4e9 in each argument position in turn
// (tests/data/script/huge_sweep.zml). No native copies, converts or walks
// such a value beyond its bounds: the process's memory stays within the
// script memory limit plus a tenth, no call takes long on the engine
// thread's CPU clock, no run is stopped, and the run ends normally.
#include <algorithm>

#include "FrameCosts.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace {

TEST(ZQXHugeValuesRun, EveryMethodTakesAHugeTextAndAHollowArrayWithinTheLimits) {
    const SweepLimits limits;
    // The page itself holds the text (600 MiB once a native has read it
    // flat) and a 3D world with an object of every class: the limit leaves
    // them room, so that what is measured is what the natives add.
    const int limitMiB = std::max(limits.scriptMemoryMiB, 1536);
    TempDir dir;
    WriteFixture3DBundle(dir, "7");
    // The default time limit, scaled as the calls' own bound is under the
    // sanitizer (a walk the text bound ends takes its time there).
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" ScriptMemoryLimit=\"" +
                                       std::to_string(limitMiB) + "\" ScriptTimeLimit=\"" +
                                       std::to_string(10 * SweepLimits::slow) + "\"/></ZQX>\n");
    dir.Write("bundle/res/res/t/every_class.js", TempDir::Read(ZQX_TEST_DATA_DIR "/script/every_class.js"));
    dir.Write("bundle/res/res/t/huge_sweep.zml",
              "<script>var LIMIT = " + std::to_string(limits.bigLimit.count()) + ";</script>\n" +
                  TempDir::Read(ZQX_TEST_DATA_DIR "/script/huge_sweep.zml"));
    const int hangMs = static_cast<int>(std::chrono::milliseconds(limits.hangLimit).count());
    Result r = RunZqx(dir, {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "3000", "--entry", "dod://res/t/huge_sweep.zml"},
                      nullptr, hangMs);
    // Where the sweep ended or stalled: from the last method it began.
    const std::string end = SweepEnd(r.err, "ch6: sweeping ");
    ASSERT_EQ(r.status, 0) << end;
    const size_t done = r.err.find("huge sweep done: ");
    ASSERT_NE(done, std::string::npos) << end;
    const std::string summary = r.err.substr(done, r.err.find('\n', done) - done);
    EXPECT_EQ(summary.find("NONE "), std::string::npos) << summary;
    EXPECT_EQ(r.err.find("ch6: NONE "), std::string::npos) << "a class was not made\n" << end;
    // No call took long on the engine thread's own clock: a frame sweeps
    // for a second of the wall clock, then finishes its call. The calls
    // the wall clock found slow (a loaded machine stretches them) are named
    // with the summary.
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    RecordProperty("mostFrameCpuMs", static_cast<int>(cost.cpuMs));
    ASSERT_GE(cost.cpuMs, 0) << end;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(1000 + limits.bigLimit.count(), r))
        << FrameCosts::Slowdowns(r) << summary;
    // Each step a limit stopped, named.
    std::string stops;
    for (size_t at = r.err.find("script ran longer"); at != std::string::npos;
         at = r.err.find("script ran longer", at + 1)) {
        const size_t step = r.err.rfind("sweeping ", at);
        stops += r.err.substr(step, r.err.find('\n', step) - step) + "\n";
    }
    EXPECT_EQ(stops, "");
    EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << end;
    const long mostKiB = static_cast<long>(limitMiB) * 1024 * 11 / 10;
    EXPECT_LE(r.peakResidentKiB, mostKiB) << summary;
}

} // namespace
