// A page's mistakes named where they are: in the real zqx, a model file
// that is not there, values held to their range and values that cannot
// serve their key each log the key, the page and the line that asked, also
// while the page's body is built and no script runs.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct Case {
    const char* name;
    const char* page;                 // dod://res/t/<name>.zml; lines counted from its top
    std::vector<std::string> lines;   // each logged exactly once
};

const Case kCases[] = {
    {"script",
     "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                     // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"       // 2
     "<script>\n"                                                                                // 3
     "var w = UIBody.getElementById('world');\n"                                                 // 4
     "var g = w.initGame({ type: 'sgame', ground: { type: 'map', test: 1, raw_w: 3, raw_h: 16 },\n"       // 5
     "  unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 }, groups: [{ move: [1] }] });\n"  // 6
     "g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, size: 0.5, pos: [0, 0, 0],\n"  // 7
     "            node: 'dod://res/t/tank-green.j3d' }, 1);\n"                                   // 8
     "w.applyCSS({ frame_update: 100000000 });\n"                                                // 9
     "</script></html>\n",
     {"Resource dod://res/t/tank-green.j3d cannot be loaded: no such file, or it cannot be read (key \"node\", "
      "dod://res/t/script.zml line 7)",
      "ground raw_w x raw_h 3 x 16 refused: each side must be a power of two from 16 to 1024 "
      "(dod://res/t/script.zml line 5)",
      "frame_update 100000000 is out of range -2147483648 to 64: 64 used (dod://res/t/script.zml line 9)"}},
    // The body is applied before any script runs: what its items cannot
    // take is placed on the line the key stands on, the line that also
    // shows the value where the key stands on several.
    {"body",
     "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                    // 1
     "  { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },\n"                 // 2
     "  { type: 'div', id: 'a', w: 40, h: 20 },\n"                                               // 3
     "  { type: 'div', id: 'b', w: 'big', h: 20,\n"                                              // 4
     "    x: {} },\n"                                                                            // 5
     "  { type: '3dlayer', id: 'two', w: 320, h: 240, frame_update: 100000000 } ] } }</body>\n"  // 6
     "<script>var placed = 1;</script></html>\n",
     {"can't convert lots to an integer for key \"frame_update\"; ignored in Body of dod://res/t/body.zml line 2:"
      "   { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },",
      "can't convert big to an integer for key \"w\" in Body of dod://res/t/body.zml line 4:"
      "   { type: 'div', id: 'b', w: 'big', h: 20,",
      "can't convert [object Object] to an integer for key \"x\" in Body of dod://res/t/body.zml line 5:     x: {} },",
      "frame_update 100000000 is out of range -2147483648 to 64: 64 used (dod://res/t/body.zml line 6)"}},
};

class ZQXPlacedFailuresRun : public ::testing::TestWithParam<Case> {};

TEST_P(ZQXPlacedFailuresRun, NameKeyPageAndLine) {
    const Case& c = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "8");
    MakeDirs(dir / "bundle/res/res/t");
    const std::string name = std::string(c.name) + ".zml";
    dir.Write("bundle/res/res/t/" + name, c.page);
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "30", "--entry", "dod://res/t/" + name});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : c.lines)
        EXPECT_EQ(Occurrences(r.err, line), 1u) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("line 0: <no data>"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Pages, ZQXPlacedFailuresRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
