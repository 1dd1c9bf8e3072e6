// What a page names costs the frames after its script returns: a model file
// at the body bound, a terrain height map at its largest, a long HUD or UI
// text, a page body at its bound, a long list of downloads. The work each
// causes runs off the engine thread or in slices, so that no frame takes
// more than the goal of the engine thread's own CPU (`zqx --frame-cost`),
// and the page still hears what it asked for.
#include <vector>

#include "FrameCosts.h"
#include "HeightMapWriter.h"
#include "ShellFakes.h"
#include "ZQXModelWriter.h"
#include "ZqxChild.h"

namespace {

// A model as large as a body may be (64 MiB): nodes side by side, each with
// a mesh of vertices, coordinates, normals and faces.
std::string BigModel() {
    zqxmodel::Node part;
    part.version = 3;
    part.mesh.emplace();
    zqxmodel::Mesh& mesh = *part.mesh;
    const int n = 16384;
    for (int i = 0; i < n; ++i) {
        mesh.vertices.push_back({(i % 128) << 16, (i / 128) << 16, (i % 7) << 16});
        mesh.uvs.push_back({(i % 128) << 9, (i / 128) << 9});
        mesh.normals.push_back({0, 0, 127});
    }
    for (int i = 0; i + 2 < n; ++i) mesh.faces.push_back({i, i + 1, i + 2});
    std::string one;
    zqxmodel::WriteNode(one, part);
    zqxmodel::Node root;
    std::string bytes = zqxmodel::Write(root);
    // Write() ends the root's children with a 0 type word: children go
    // before it, each a type-1 child record.
    bytes.resize(bytes.size() - 4);
    const size_t target = size_t(63) << 20;
    while (bytes.size() + one.size() + 8 < target) {
        zqxmodel::WriteInt(bytes, 1);
        bytes += one;
    }
    zqxmodel::WriteInt(bytes, 0);
    return bytes;
}

// A model of many small nodes (each a placed node without mesh): what
// costs is the nodes, not the bytes.
std::string ManyNodesModel() {
    zqxmodel::Node leaf;
    std::string one;
    zqxmodel::WriteNode(one, leaf);
    zqxmodel::Node root;
    std::string bytes = zqxmodel::Write(root);
    bytes.resize(bytes.size() - 4);
    for (int i = 0; i < 200000; ++i) {
        zqxmodel::WriteInt(bytes, 1);
        bytes += one;
    }
    zqxmodel::WriteInt(bytes, 0);
    return bytes;
}

// A page body at its bound (15 MiB): 65,000 divisions, the first of which
// says when it is built, and a long text, which says so too; script runs
// once the body is whole. With levels, all of them are the items of a
// division levels deep, each division of the chain saying when it is built
// ("outer1" the outermost). first: the first item's onLoad.
std::string BigBody(const std::string& script, int levels = 0, const std::string& first = "DBOut('first');") {
    std::string body = "<html><body>{ body: { w: '100%', h: '100%', items: [\n";
    for (int k = 1; k <= levels; ++k)
        body += "{ type: 'div', w: '100%', h: '100%', onLoad: function () { DBOut('outer" + std::to_string(k) +
                "'); }, items: [\n";
    body += "{ type: 'div', w: 4, h: 4, onLoad: function () { " + first + " } },\n";
    for (int i = 1; i < 65000; ++i) body += "{ type: 'div', w: 4, h: 4, background: " + std::to_string(i) + " },\n";
    body += "{ type: 'text', id: 'end', w: 300, onLoad: function () { DBOut('last'); }, text: '";
    body += std::string((15 << 20) - body.size() - 4096, 'x') + "' }";
    for (int k = 1; k <= levels; ++k) body += " ] }";
    body += " ] } }";
    return body + "</body><script>" + script + "</script></html>\n";
}

// A page whose body holds the items of BigBody's, levels deep, and says
// when it is whole.
void WriteNestedBody(const TempDir& dir, int levels) {
    dir.Write("bundle/res/res/t/body.zml",
              BigBody("DBOut('done'); var k = 0; (function f() { if (++k == 30) exitApp();"
                      " else setTimeout(1, f); })();",
                      levels));
}

// A one-node model followed by bytes up to 63 MiB that no record reads.
std::string PaddedModel() {
    std::string bytes = zqxmodel::Write(zqxmodel::Node());
    bytes.resize(size_t(63) << 20, '\0');
    return bytes;
}

struct Case {
    const char* name;
    // Files the page names, under bundle/res/res/t/.
    void (*write)(const TempDir& dir);
    // Run in the page's first frame: "w" is a 3D layer; done() logs "done"
    // and ends the run some frames later.
    const char* give;
    // A line the run logs once (null: none asked).
    const char* line = nullptr;
    // Under the sanitizer the page's freed blocks wait in its quarantine:
    // a page at the body bound holds more than the default memory limit.
    bool wideUnderSanitizer = false;
    // The most engine-thread CPU a frame may take, ms: the runs' bound, or
    // less where the work a case names is all off the engine thread.
    long boundMs = FrameCosts::kBoundMs;
};

#if defined(__SANITIZE_ADDRESS__)
const char kSanitizerMemory[] = " ScriptMemoryLimit=\"2048\"";
#else
const char kSanitizerMemory[] = "";
#endif

// The wall clock only catches a run that never ends: a loaded machine took
// the sanitizer's page body at its bound past three minutes.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunEndsWithinMs = 600000;
#else
constexpr int kRunEndsWithinMs = 180000;
#endif

void NoFiles(const TempDir&) {}

const Case kCases[] = {
    {"ModelAtTheBodyBound", [](const TempDir& dir) { dir.Write("bundle/res/res/t/big.j3d", BigModel()); },
     "var n = ZQX3DNode.create('dod://res/t/big.j3d'); n.onLoad = done; w.addNode(n);"},
    // A file of 63 MiB whose model is one node: the read of the file is
    // all it costs, and the worker does it (on the engine thread, the read
    // and its copy took about 0.1 s of one frame).
    {"ModelFileReadByTheWorker",
     [](const TempDir& dir) { dir.Write("bundle/res/res/t/pad.j3d", PaddedModel()); },
     "var n = ZQX3DNode.create('dod://res/t/pad.j3d'); n.onLoad = done; w.addNode(n);", nullptr,
     false, FrameCosts::kBoundMs / 10},
    {"ModelOfManyNodes", [](const TempDir& dir) { dir.Write("bundle/res/res/t/many.j3d", ManyNodesModel()); },
     "var n = ZQX3DNode.create('dod://res/t/many.j3d'); n.onLoad = done; w.addNode(n);",
     "Model dod://res/t/many.j3d cannot be read whole: a record is damaged (a count runs past the end of the file, "
     "its nodes nest deeper than 64, or it holds more than 65536 nodes); what came before it is kept"},
    {"HeightMapAtItsLargest",
     [](const TempDir& dir) {
         HeightMapWriter map(1024);
         for (int y = 0; y < 1024; ++y)
             for (int x = 0; x < 1024; ++x) map.SetHeight(x, y, static_cast<unsigned char>((x * 7 + y * 3) & 255));
         map.SetShades(1024, 200);
         dir.Write("bundle/res/res/t/hills.map", map.Bytes());
     },
     "var g = w.initGame({type: 'sgame', ground: {type: 'map', test: 1, raw_w: 1024, raw_h: 1024, raw_size: 1,"
     " map_url: 'dod://res/t/hills.map', h_factor: 0.1}}); g.getGround().onLoad = done;"},
    {"LongHudText", NoFiles,
     "w.addHudItem({type: 'text', w: 300, h: 400, text: 'ab cd efg\\n'.repeat(838861)}); done();"},
    {"LongUIText", NoFiles,
     "var t = createItemByType('text'); UIBody.appendChild(t);"
     " t.setText('ab cd efg\\n'.repeat(838861)); done();"},
    // Opened as the application's page: its body is decoded, evaluated and
    // built, then its own script says it is done.
    {"PageBodyAtItsBound",
     [](const TempDir& dir) {
         dir.Write("bundle/res/res/t/body.zml",
                   BigBody("DBOut('done'); var k = 0; (function f() { if (++k == 30) exitApp();"
                           " else setTimeout(1, f); })();"));
     },
     "UIBody.openURL('dod://res/t/body.zml');", nullptr, true},
    // The same items as the items of one division, and of a division four
    // deep: they are counted and built a share a frame at any depth (they
    // were built with their division, in one frame of about 1.6 s).
    {"PageBodyNestedInOneDivision", [](const TempDir& dir) { WriteNestedBody(dir, 1); },
     "UIBody.openURL('dod://res/t/body.zml');", nullptr, true},
    {"PageBodyNestedFourDeep", [](const TempDir& dir) { WriteNestedBody(dir, 4); },
     "UIBody.openURL('dod://res/t/body.zml');", nullptr, true},
    // Neither the call nor a frame opens 65,536 names (the call did, about
    // 1.3 s): they are looked at and handed to the loader in steps. The
    // names are answered in their order whether their file exists (the
    // first) or not, and a cancel drops the rest.
    {"DownloadOfManyLocalNames", [](const TempDir& dir) { dir.Write("bundle/res/res/t/f0", "zero"); },
     "var names = []; for (var i = 0; i < 65536; ++i) names.push('dod://res/t/f' + i);"
     " var next = 0, wrong = 0;"
     " var d = System.download(names, function (code, url) {"
     "   if (url != names[next] || code != (next == 0 ? 0 : 1)) ++wrong;"
     "   if (++next < 1024) return;"
     "   d.cancel();"
     "   w.setFrameout(10, function () { DBOut('answered ' + next + ', out of order or wrong ' + wrong); done(); },"
     "                 null);"
     " });",
     "answered 1024, out of order or wrong 0"},
};

class ZQXPageWorkRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
    }
    TempDir dir;
};

// Before, each of these held the engine thread for seconds in one frame
// (the figures are in docs/performance.md).
TEST_P(ZQXPageWorkRun, NoFrameHoldsTheEngineThreadPastTheGoal) {
    const Case& c = GetParam();
    c.write(dir);
    // The world's own frame limit (2 s of CPU) is not what these runs
    // judge, and a loaded machine took the sanitizer's model at the body
    // bound past it (2,288 ms): the bound below judges the frame.
    dir.Write("bundle/config.xml",
              std::string("<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" ScriptTimeLimit=\"60\" "
                          "WorldFrameLimit=\"60\"") +
                  (c.wideUnderSanitizer ? kSanitizerMemory : "") + "/></ZQX>\n");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
                          "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
                          "<script>\n"
                          "var w = UIBody.getElementById('world');\n"
                          "function done() { DBOut('done'); w.setFrameout(30, function () { exitApp(); }, null); }\n"
                          "setTimeout(0, function () {\n") +
                  c.give +
                  "\n});\n"
                  "</script></html>\n");
    Result r = RunZqx(dir,
                      {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                       "none", "--frames", "100000", "--entry", "dod://res/t/page.zml"},
                      nullptr, kRunEndsWithinMs);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(1u, LogLinesWith(r.err, "ch6: done").size()) << r.err;
    if (c.line) {
        EXPECT_EQ(1u, LogLinesWith(r.err, c.line).size()) << r.err;
    }
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << r.err;
    std::printf("%s: engine thread CPU at most %ld ms a frame %s", c.name, cost.cpuMs,
                FrameCosts::Slowdowns(r).c_str());
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(c.boundMs, r))
        << FrameCosts::Slowdowns(r) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
}

// An application that ends while its model is being read drops the
// reading: the engine ends at once, whatever the reader was doing.
TEST(ZQXPageWorkEnd, AModelBeingReadAsTheAppEndsIsDropped) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/big.j3d", BigModel());
    dir.Write("bundle/res/res/t/page.zml",
              "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
              "<script>\n"
              "var w = UIBody.getElementById('world');\n"
              "setTimeout(0, function () { var n = ZQX3DNode.create('dod://res/t/big.j3d');"
              " n.onLoad = function () { DBOut('loaded'); }; w.addNode(n); w.setFrameout(1, exitApp, null); });\n"
              "</script></html>\n");
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none", "--frames",
                       "100000", "--entry", "dod://res/t/page.zml"},
                      nullptr, 60000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(0u, LogLinesWith(r.err, "ch6: loaded").size()) << r.err;
}

// A long body is built over frames: what the page hears keeps its order
// (each item's onLoad as it is built, a division's once its items are, the
// post-scripts once the body is whole), and a page left or an application
// ended meanwhile stops the building where it stands, inside a division
// too: none of the divisions begun hears onLoad.
struct BuildCase {
    const char* name;
    // Run by the application's script the 12th frame after it opened the
    // long page (null: nothing), while the body is being built.
    const char* meanwhile;
    const char* lines; // what the run logs on channel 6, in order
    int levels = 0;    // the body's items are those of a division this deep
    // Run by the body's first item as it is built, after it says "first".
    const char* fromTheFirst = "";
};

const BuildCase kBuildCases[] = {
    {"Whole", nullptr, "first last done:true"},
    {"LeftForAnotherPage", "UIBody.openURL('dod://res/t/small.zml');", "first small"},
    {"ApplicationEnded", "exitApp();", "first"},
    {"ApplicationSwitched", "switchApp('dod://res/t/small.zml');", "first small"},
    {"NestedWhole", nullptr, "first last outer3 outer2 outer1 done:true", 3},
    {"NestedLeftForAnotherPage", "UIBody.openURL('dod://res/t/small.zml');", "first small", 3},
    {"NestedApplicationEnded", "exitApp();", "first", 3},
    {"NestedApplicationSwitched", "switchApp('dod://res/t/small.zml');", "first small", 3},
    // Stopped by the first item's own onLoad, inside the division's build.
    {"NestedLeftFromAnItem", nullptr, "first small", 3, "UIBody.openURL('dod://res/t/small.zml');"},
    {"NestedEndedFromAnItem", nullptr, "first", 3, "exitApp();"},
};

class ZQXPageBuildRun : public ::testing::TestWithParam<BuildCase> {};

// The sanitizer's quarantine and redzones bring the 65,000 items' run to
// the engine's default limit of 1 GiB (1,026 MiB seen once); the page's
// own need is far below it.
#if defined(__SANITIZE_ADDRESS__)
const char* const kBuildMemory = "ScriptMemoryLimit=\"2048\"";
#else
const char* const kBuildMemory = "";
#endif

TEST_P(ZQXPageBuildRun, ALongBodyIsBuiltOverFramesInItsOrder) {
    const BuildCase& c = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "7", true, kBuildMemory);
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/body.zml",
              BigBody("DBOut('done:' + (UIBody.getElementById('end') != null)); exitApp();", c.levels,
                      std::string("DBOut('first'); ") + c.fromTheFirst));
    dir.Write("bundle/res/res/t/small.zml",
              "<body>{ body: { items: [] } }</body><script>DBOut('small'); exitApp();</script>\n");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<body>{ body: { items: [] } }</body><script>\n"
                          "var n = 0; UIBody.openURL('dod://res/t/body.zml');\n"
                          "setInterval(1, function () { if (++n == 12) {") +
                  (c.meanwhile ? c.meanwhile : "") + "} });\n</script>\n");
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none", "--frames",
                       "100000", "--entry", "dod://res/t/page.zml"},
                      nullptr, 120000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(r.killed);
    std::string heard;
    for (const std::string& line : LogLinesWith(r.err, "ch6: "))
        heard += (heard.empty() ? "" : " ") + line.substr(line.find("ch6: ") + 5);
    EXPECT_EQ(c.lines, heard) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
}

// Nested items hear onLoad in the same order whether a page's body builds
// them (over frames, a share a frame) or setInnerItems does (in its call):
// each item once its own items are built, depth first in page order. Each
// onLoad also says which of the items it looks for exist by then. The
// items are made by items(), ids prefixed by P.
struct OrderCase {
    const char* name;
    const char* items; // the body of items(): a script array of descriptions
    const char* heard; // the onLoad calls, in order
};

const OrderCase kOrderCases[] = {
    {"Flat", "[{ type: 'div', onLoad: at('a') }, { text: 'b', onLoad: at('b') }, { type: 'div', onLoad: at('c') }]",
     "a b c"},
    {"NestedInOrder",
     "[{ type: 'div', id: P + 'a', onLoad: at('a', 'c', 'e'), items: [\n"
     "   { type: 'div', id: P + 'b', onLoad: at('b', 'c', 'd'), items: [{ type: 'div', id: P + 'c', onLoad: at('c', 'a', 'e') }] },\n"
     "   { type: 'text', id: P + 'd', text: 'd', onLoad: at('d', 'b') }] },\n"
     " { type: 'div', id: P + 'e', onLoad: at('e', 'a') }]",
     "c+a-e b+c-d d+b a+c-e e+a"},
    {"AChainSixDeep",
     "[{ type: 'div', onLoad: at('1'), items: [{ type: 'div', onLoad: at('2'), items: [{ type: 'div', onLoad: at('3'),"
     " items: [{ type: 'div', onLoad: at('4'), items: [{ type: 'div', onLoad: at('5'), items: [{ type: 'div',"
     " onLoad: at('6') }, { type: 'div', onLoad: at('6b') }] }] }] }] }] }, { type: 'div', onLoad: at('7') }]",
     "6 6b 5 4 3 2 1 7"},
    {"SkippedDescriptions",
     "[{ type: 'div', onLoad: at('a'), items: [{ type: 'nosuch', onLoad: at('x') }, 5, { onLoad: at('y') },\n"
     "   { type: 'div', onLoad: at('b'), items: [] }, { type: 'div', onLoad: at('c'), items: 'none' }] }]",
     "b c a"},
    {"OtherContainers",
     "[{ type: 'map', id: P + 'm', onLoad: at('map', 'm1'), items: [{ type: 'div', id: P + 'm1', onLoad: at('m1', 'm') }] },\n"
     " { type: 'sprite', onLoad: at('sprite', 's1'), items: [{ type: 'div', id: P + 's1', onLoad: at('s1'),\n"
     "   items: [{ type: 'div', onLoad: at('s2') }] }] },\n"
     " { type: 'page', onLoad: at('page', 'p1'), items: [{ type: 'div', id: P + 'p1', onLoad: at('p1') }] }]",
     "m1+m map+m1 s2 s1 sprite+s1 p1 page+p1"},
};

class ZQXPageBuildOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ZQXPageBuildOrder, NestedItemsHearOnLoadOnceTheirItemsAreBuilt) {
    const OrderCase& c = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<script>\nvar P = 'body', heard = [];\n"
                          "function at(name) { var seen = arguments; return function () { var s = name;"
                          " for (var i = 1; i < seen.length; ++i) s += (UIBody.getElementById(P + seen[i]) ? '+' : '-')"
                          " + seen[i]; heard.push(s); }; }\n"
                          "function items() { return ") +
                  c.items +
                  "; }\n</script>\n"
                  "<body>{ body: { w: '100%', h: '100%', items: items() } }</body><script>\n"
                  "DBOut('body: ' + heard.join(' ')); heard = []; P = 'inner';\n"
                  "var d = createItemByType('div'); UIBody.appendChild(d); d.setInnerItems(items());\n"
                  "DBOut('inner: ' + heard.join(' ')); exitApp();\n</script>\n");
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none", "--frames",
                       "600", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, std::string("ch6: body: ") + c.heard).size()) << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, std::string("ch6: inner: ") + c.heard).size()) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Pages, ZQXPageBuildOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Pages, ZQXPageBuildRun, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Pages, ZQXPageWorkRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
