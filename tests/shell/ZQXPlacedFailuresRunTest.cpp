// A page's mistakes named where they are: in the real zqx, a model file
// that is not there and values held to their range each log the key, the
// page and the line that asked.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// Lines are counted from the top of the page file.
const char* const kPage =
    "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                     // 1
    "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"       // 2
    "<script>\n"                                                                                // 3
    "var w = UIBody.getElementById('world');\n"                                                 // 4
    "var g = w.initGame({ type: 'sgame', ground: { type: 'map', test: 1, raw_w: 3, raw_h: 16 },\n"       // 5
    "  unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 }, groups: [{ move: [1] }] });\n"  // 6
    "g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, size: 0.5, pos: [0, 0, 0],\n"  // 7
    "            node: 'dod://res/t/tank-green.j3d' }, 1);\n"                                   // 8
    "w.applyCSS({ frame_update: 100000000 });\n"                                                // 9
    "</script></html>\n";

// The page as dod://res/t/NAME, run for 30 frames.
Result RunPage(const TempDir& dir, const std::string& name, const char* text) {
    WriteFixtureBundle(dir, "8");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/" + name, text);
    return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                        "--frames", "30", "--entry", "dod://res/t/" + name});
}

} // namespace

TEST(ZQXPlacedFailuresRun, MissingModelAndRangeLinesNameKeyPageAndLine) {
    TempDir dir;
    Result r = RunPage(dir, "placed.zml", kPage);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = "dod://res/t/placed.zml";
    for (const std::string& line : {
             "Resource dod://res/t/tank-green.j3d cannot be loaded: no such file, or it cannot be read (key \"node\", " +
                 page + " line 7)",
             "ground raw_w x raw_h 3 x 16 refused: each side must be a power of two from 16 to 1024 (" + page +
                 " line 5)",
             "frame_update 100000000 is out of range -2147483648 to 64: 64 used (" + page + " line 9)",
         })
        EXPECT_EQ(Occurrences(r.err, line), 1u) << line << "\n" << r.err;
}

namespace {

// The body is applied before any script runs: what its items cannot take
// is placed on the line the key stands on, the line that also shows the
// value where the key stands on several.
const char* const kBuiltPage =
    "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                  // 1
    "  { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },\n"               // 2
    "  { type: 'div', id: 'a', w: 40, h: 20 },\n"                                             // 3
    "  { type: 'div', id: 'b', w: 'big', h: 20,\n"                                            // 4
    "    x: {} },\n"                                                                          // 5
    "  { type: '3dlayer', id: 'two', w: 320, h: 240, frame_update: 100000000 } ] } }</body>\n"  // 6
    "<script>var placed = 1;</script></html>\n";

} // namespace

TEST(ZQXPlacedFailuresRun, ValuesABodyCannotTakeNameKeyPageAndLine) {
    TempDir dir;
    Result r = RunPage(dir, "built.zml", kBuiltPage);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string body = "in Body of dod://res/t/built.zml line ";
    for (const std::string& line : {
             "can't convert lots to an integer for key \"frame_update\"; ignored " + body +
                 "2:   { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },",
             "can't convert big to an integer for key \"w\" " + body + "4:   { type: 'div', id: 'b', w: 'big', h: 20,",
             "can't convert [object Object] to an integer for key \"x\" " + body + "5:     x: {} },",
             std::string("frame_update 100000000 is out of range -2147483648 to 64: 64 used (dod://res/t/built.zml line 6)"),
         })
        EXPECT_EQ(Occurrences(r.err, line), 1u) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("line 0: <no data>"), std::string::npos) << r.err;
}
