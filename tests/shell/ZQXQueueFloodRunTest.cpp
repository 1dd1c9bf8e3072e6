// A page that fills the engine's queues (resource requests, sound plays,
// nodes asking for one resource, live timers) costs the engine in
// proportion to what it asked, and what passes a bound no game reaches is
// refused with one line: the run goes on with its frames and its timers,
// and a kill still ends it at once.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

namespace ZQXQueueFloodRunTestFile {

// The script time limit plus a margin, of the run's CPU time (all its
// threads): each flood's script takes a second or two; before, the frames
// after it took minutes. The wall clock only ends a run that hangs: a
// loaded machine stretched a run of seconds past 20 s of it.
const long kRunCpuMs = (10000 + 10000) * SweepLimits::slow;
const int kHangMs = 120000 * SweepLimits::slow;

struct Flood {
    const char* name;
    const char* script;  // runs from a timer once the page is up; ends with DBOut('flooded ...')
    const char* flooded; // the count it logs
    const char* refusal; // the one line of the refusal ("" when nothing is refused)
};

const Flood kFloods[] = {
    // Before: 217 s of frames, the library's queue emptied from its front.
    {"ResourceRequests",
     "for (var i = 0; i < 200000; ++i) System.lockRes('dod://res/none' + i + '.png');\n"
     "DBOut('flooded ' + i);",
     "flooded 200000", "refused: the library already holds 65536 resources, its bound"},
    // Every node asks for the same resource: 250,000 requests on one stub,
    // answered by one update (before: 30 s). The page lets its nodes go.
    {"NodesOnOneResource",
     "var nodes = [];\n"
     "for (var i = 0; i < 250000; ++i) nodes.push(ZQX3DNode.createByCSS({}));\n"
     "cleanup = function () { for (var i = 0; i < nodes.length; ++i) if (nodes[i]) nodes[i].release(); nodes = []; };\n"
     "DBOut('flooded ' + i);",
     "flooded 250000", ""},
    // Each division asks for a picture of its own; past the library's bound
    // the rest fail to load, with one line.
    {"DivisionPictures",
     "var d = [];\n"
     "for (var i = 0; i < 70000; ++i) d.push({ type: 'div', w: 1, h: 1, image: 'p' + i + '.png' });\n"
     "UIBody.setInnerItems(d);\n"
     "DBOut('flooded ' + d.length);",
     "flooded 70000", "refused: the library already holds 65536 resources, its bound"},
    // Before: every selectable division re-sorted the click items, and
    // one setInnerItems of 60,000 froze in that one native call.
    {"SelectableDivisions",
     "var d = [];\n"
     "for (var i = 0; i < 60000; ++i) d.push({ type: 'div', w: 1, h: 1, select: true });\n"
     "UIBody.setInnerItems(d);\n"
     "DBOut('flooded ' + d.length);",
     "flooded 60000", ""},
    // Requests past the bound get no stub; below it, adding and taking one
    // costs the same however many wait.
    {"HttpRequests",
     "for (var i = 0; i < 100000; ++i) { var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:9/r' + i, "
     "true); x.send(); }\n"
     "DBOut('flooded ' + i);",
     "flooded 100000", "requests already wait, the bound"},
    // Before: each item let go walked every tween and every collision
    // participant to find its own, so the page's end took minutes.
    {"TweensAndParticipants",
     "var d = [];\n"
     "for (var i = 0; i < 60000; ++i) d.push({ type: 'div', w: 1, h: 1 });\n"
     "UIBody.setInnerItems(d);\n"
     "for (var k = UIBody.getFirstChild(); k; k = k.getNext()) {\n"
     "  startAni(k, 5, 5, 100000); UIColide.addColide(k, 1, 0, 0);\n"
     "}\n"
     "cleanup = function () { UIBody.setInnerItems([]); };\n"
     "DBOut('flooded ' + d.length);",
     "flooded 60000", ""},
    // Before: each added node was looked for among the layer's nodes, and
    // each removed one too (some 20 s here, past the script limit).
    {"LayerNodes",
     "var w = UIBody.getElementById('world'), nodes = [];\n"
     "for (var i = 0; i < 250000; ++i) { var n = ZQX3DNode.createByCSS({}); w.addNode(n); nodes.push(n); }\n"
     "for (var i = 0; i < nodes.length; i += 2) w.removeNode(nodes[i]);\n"
     "cleanup = function () { for (var i = 0; i < nodes.length; ++i) if (nodes[i]) nodes[i].release(); nodes = []; };\n"
     "DBOut('flooded ' + i);",
     "flooded 250000", ""},
    // Before: each handler added was looked for among the list's records
    // and walked past every record drawn above it (some 30 s here).
    {"EventHandlers",
     "var d = [];\n"
     "for (var i = 0; i < 60000; ++i) d.push({ type: 'div', w: 1, h: 1 });\n"
     "UIBody.setInnerItems(d);\n"
     "var items = [];\n"
     "for (var k = UIBody.getFirstChild(); k; k = k.getNext()) items.push(k);\n"
     "for (var i = 0; i < items.length; ++i) addEventHandler('key', items[i], function () {});\n"
     "for (var i = items.length - 1; i >= 0; --i) addEventHandler('mouse', items[i], function () {});\n"
     "for (var i = 0; i < items.length; i += 2) removeEventHandler('mouse', items[i]);\n"
     "cleanup = function () { UIBody.setInnerItems([]); };\n"
     "DBOut('flooded ' + items.length);",
     "flooded 60000", ""},
    {"SoundPlays",
     "var refused = 0;\n"
     "for (var i = 0; i < 100000; ++i) if (!audio.play('dod://res/s' + i + '.wav')) ++refused;\n"
     "DBOut('flooded ' + refused);",
     "flooded 98976", "plays already wait for their sounds to load, the bound"},
    // Before: each frame ran 100,000 callbacks, for good. Two of the
    // page's own timers are pending already.
    {"Intervals",
     "var refused = 0;\n"
     "for (var i = 0; i < 100000; ++i) if (!setInterval(1, function () {})) ++refused;\n"
     "DBOut('flooded ' + refused);",
     "flooded 95906", "timer refused: 4096 timers are already pending, the bound"},
};

class ZQXQueueFloodRun : public ::testing::TestWithParam<Flood> {
protected:
    void SetUp() override {
        // A sanitizer build runs the flood's script that much slower, and
        // its redzones and quarantine hold several times the memory (70,000
        // divisions: 300 MB normally, past 1 GiB there).
        WriteFixtureBundle(dir, "7", true,
                           "ScriptTimeLimit=\"" + std::to_string(10 * SweepLimits::slow) + "\" ScriptMemoryLimit=\"" +
                               std::to_string(SweepLimits().scriptMemoryMiB) + "\"");
        MakeDirs(dir / "bundle/res/res/Trelk");
    }
    // The flood runs from a timer, so a timer of the page's own must find
    // room: the 'after' timer is set first.
    void WritePage(const std::string& flood) {
        dir.Write("bundle/res/res/Trelk/ui_login.zml",
                  "<html>\n<script>\nvar frames = 0, cleanup = null;\n"
                  "setTimeout(1, function () {\n"
                  "  setFrameout(30, function () { if (cleanup) cleanup(); DBOut('after ' + frames); });\n"
                  "  setInterval(1, function () { ++frames; });\n" +
                      flood +
                      "\n});\n</script>\n"
                      "<body>{ body: { w: 10, items: [{ type: '3dlayer', id: 'world', w: 32, h: 48 }] } }</body>"
                      "</html>\n");
    }
    TempDir dir;
};

TEST_P(ZQXQueueFloodRun, TheRunGoesOnAndTheRefusalIsOneLine) {
    const Flood& f = GetParam();
    WritePage(f.script);
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--frames", "90"},
                      nullptr, kHangMs);
    ASSERT_FALSE(r.killed) << "the frames after the flood did not end";
    EXPECT_LT(r.cpuMs, FrameCosts::Stretched(kRunCpuMs, r))
        << FrameCosts::Slowdowns(r) << "ms of CPU for the flood and the frames after it";
    EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_EQ(Occurrences(r.err, std::string(f.flooded) + "\n"), 1u);
    // The page's own timers still run on the frames after it.
    const auto after = LogLinesWith(r.err, "after ");
    EXPECT_EQ(after.size(), 1u) << ::testing::PrintToString(after);
    if (*f.refusal) {
        EXPECT_EQ(Occurrences(r.err, f.refusal), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Floods, ZQXQueueFloodRun, ::testing::ValuesIn(kFloods),
                         [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

// Before: SIGTERM waited for the frame that emptied the flooded queue,
// minutes later (the wall-clock bound: a minute, not a loaded machine's
// seconds).
TEST(ZQXQueueFloodSignal, SigtermEndsARunThatFloodedItsQueues) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/Trelk");
    dir.Write("bundle/res/res/Trelk/ui_login.zml",
              "<html>\n<script>\n"
              "for (var i = 0; i < 200000; ++i) System.lockRes('dod://res/none' + i + '.png');\n"
              "DBOut('queued');\n</script>\n<body>{ body: { w: 10 } }</body></html>\n");
    Result r = RunZqx(
        dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none"},
        [](pid_t pid, const TempDir& d) {
            for (int i = 0; i < 6000 && TempDir::Read(d / "stderr.txt").find("queued") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(pid, SIGTERM);
        },
        kHangMs / 2);
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_NE(r.err.find("zqx: stopped by signal 15"), std::string::npos);
}

} // namespace ZQXQueueFloodRunTestFile
