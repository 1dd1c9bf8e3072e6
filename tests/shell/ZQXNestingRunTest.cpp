// Nesting in the real engine: a page hands each reader that builds nested
// items (HUD items, list-box entries, scene nodes, sprite meshes,
// sub-units, UI divisions) or converts nested values (XML, WML, script
// literals, copies) a description 10,000 and 100,000 levels deep, or grows
// such a tree one call at a time. Each stops at the one bound, 128 levels
// below the top, with one log line naming the key and the page line that
// asked; the frames after it walk the trees, and the run ends cleanly (the
// readers recursed until the stack ran out).
#include <sstream>

#include "ShellFakes.h"
#include "ZQXNesting.h"
#include "ZqxChild.h"

namespace {

struct Reader {
    const char* name;
    // Script on the page's line 9: N is the depth; nest(n, make) builds a
    // description n levels deep, make(inner, level) one level (inner null
    // at the bottom, level 0 at the top); levels(top, down) counts the
    // levels below top that down reaches. It sets reached, unless the
    // reader's result cannot be walked.
    const char* give;
    const char* line;  // logged exactly once, on one line with place
    const char* place; // where the page asked
    int reached;       // levels built below the top; -1: not walked
};

const int kNestBound = ZQXNesting::kMostLevels;
const char* const kNestPlace = "dod://res/t/page.zml line 9";

const Reader kReaders[] = {
    {"HudListBoxEntries",
     "var top = w.addHudItem(nest(N, function(c) { return {type: 'listbox', w: 10, h: 10, line_items: c ? [c] : []}; }));"
     " reached = levels(top, function(x) { return x.itemAt(0); });",
     "line_items: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"HudChildren",
     "var top = w.addHudItem(nest(N, function(c) { return {type: 'icon', w: 10, h: 10, items: c ? [c] : []}; }));"
     " reached = levels(top, function(x) { return x.firstChild(); });",
     "items: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"HudChildArrays",
     "var top = w.addHudItem({type: 'icon', items: nest(N, function(c) { return c ? [c] : [{type: 'icon'}]; })});"
     " reached = levels(top, function(x) { return x.firstChild(); });",
     "items: nested deeper than 128 levels", kNestPlace, 0},
    {"HudEntriesOneCallAtATime",
     "var top = w.addHudItem({type: 'listbox'}), x = top;"
     " for (var i = 0; i < N && x; ++i) { x.addItem({type: 'listbox'}); x = x.itemAt(0); }"
     " reached = levels(top, function(x) { return x.itemAt(0); });",
     "line_items: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"HudChildrenOneCallAtATime",
     "var top = w.addHudItem({type: 'icon'}), x = top; for (var i = 0; i < N && x; ++i) x = x.appendNewChild({type: 'icon'});"
     " reached = levels(top, function(x) { return x.firstChild(); });",
     "items: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"SceneNodes",
     "var top = ZQX3DNode.createByCSS(nest(N, function(c) { return {items: c ? [c] : []}; })); w.addNode(top);"
     " reached = levels(top, function(x) { return x.firstChild(); });",
     "items: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"SceneNodesOneCallAtATime",
     "var m = new ZQX3DMatrix(), top = ZQX3DNode.createByCSS({}), x = top;"
     " for (var i = 0; i < N; ++i) { var n = ZQX3DNode.createByCSS({}); if (x.appendChild(n, m) != 0) break; x = n; }"
     " w.addNode(top); reached = levels(top, function(x) { return x.firstChild(); });",
     "appendChild: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"SpriteMeshes",
     "w.addNode(ZQX3DNode.createByCSS({sprite: nest(N, function(c) { return {items: c ? [c] : []}; })}));",
     "items: nested deeper than 128 levels", kNestPlace, -1},
    {"SubUnits",
     "var g = w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}}); g.startGame();"
     " var top = g.addUnit(nest(N, function(c, l) { return {type: 'static', pos: [50, 50, 0], map_kind: 'active',"
     " unit_id: l, subunits: c ? [c] : []}; }), 1);"
     " for (reached = 0; top.getSubUnitById(reached + 1); ++reached);",
     "subunits: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"UIDivisions",
     "var top = createItemByType('div'); UIBody.appendChild(top);"
     " top.setInnerItems([nest(N, function(c) { return {type: 'div', items: c ? [c] : []}; })]);"
     " reached = 1 + levels(top, function(x) { return x.getFirstChild(); });",
     "Items nested deeper than 128 levels", kNestPlace, kNestBound},
    {"ParsedXML",
     "var top = parseXML('<a>'.repeat(N) + '</a>'.repeat(N));"
     " reached = levels(top, function(x) { return x.children && x.children[0]; });",
     "children: nested deeper than 128 levels", kNestPlace, kNestBound},
    {"ParsedWML",
     "parseWML('<wml><card>' + '<p>'.repeat(N) + 'x' + '</p>'.repeat(N) + '</card></wml>', 'dod://res/t/');",
     "items: nested deeper than 128 levels", kNestPlace, -1},
    {"ScriptLiteralWritten",
     "var t = toJSON(nest(N, function(c) { return c ? [c] : []; })); reached = t.split('[').length - 2;",
     "toJSON: nesting deeper than 128 levels", kNestPlace, kNestBound},
    {"ScriptLiteralRead", "fromJSON('['.repeat(N) + ']'.repeat(N));", "fromJSON: nested deeper than 128 levels",
     kNestPlace, -1},
    {"ObjectCopied", "System.cloneObject(nest(N, function(c) { return {a: c}; }));",
     "nesting deeper than 128 levels: not cloned", kNestPlace, -1},
};

struct Deep {
    Reader c;
    int levels;
};

void PrintTo(const Deep& d, std::ostream* os) {
    *os << d.c.name << " " << d.levels << " levels";
}

std::vector<Deep> AllDepths() {
    std::vector<Deep> all;
    for (const Reader& c : kReaders)
        for (int levels : {10000, 100000})
            all.push_back({c, levels});
    return all;
}

class ZQXNestingRun : public ::testing::TestWithParam<Deep> {};

TEST_P(ZQXNestingRun, StopsAtTheBoundWithOneLine) {
    const Reader& c = GetParam().c;
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                   // 1
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"     // 2
              "<script>\n"                                                                              // 3
              "var w = UIBody.getElementById('world'), N = " + std::to_string(GetParam().levels) +
                  ", frames = 0, reached = -1;\n"                                                       // 4
              "function nest(n, make) { var d = make(null, n - 1); for (var i = n - 2; i >= 0; --i) d = make(d, i); return d; }\n"  // 5
              "function levels(top, down) { var n = 0; for (var x = down(top); x; x = down(x)) ++n; return n; }\n"  // 6
              "function frame() {\n"                                                                    // 7
              "  if (frames == 1) {\n"                                                                  // 8
              + c.give + "\n"                                                                           // 9
              "  }\n"
              "  if (++frames == 5) { DBOut('reached ' + reached); exitApp(); return; }\n"
              "  w.setFrameout(1, frame, null);\n"
              "}\n"
              "w.setFrameout(1, frame, null);\n"
              "</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "60", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = LogLinesWith(r.err, c.line);
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find(c.place)) << lines[0];
    EXPECT_EQ(0u, LogLinesWith(r.err, "too much recursion").size()) << r.err;
    if (c.reached >= 0) {
        EXPECT_EQ(1u, LogLinesWith(r.err, "reached " + std::to_string(c.reached)).size()) << r.err;
    }
}

// A page body is read by the script engine, whose own bound comes first:
// a body nested 10,000 deep fails to load (the load-error path ends a game
// whose page cannot load), and the error names the body and its line.
TEST(ZQXNestingBody, TooDeepABodyFailsWithItsPlace) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    std::string items;
    for (int i = 0; i < 10000; ++i)
        items += "{type: 'div', items: [";
    items += "{type: 'div'}";
    for (int i = 0; i < 10000; ++i)
        items += "]}";
    dir.Write("bundle/res/res/t/page.zml", "<html><body>{ body: { w: 100, h: 100, items: [\n" + items +
                                               "\n] } }</body>\n<script>DBOut('body ran');</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "10", "--entry", "dod://res/t/page.zml"});
    EXPECT_EQ(3, r.status) << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "too much recursion in Body of dod://res/t/page.zml line 1").size()) << r.err;
    EXPECT_EQ(0u, LogLinesWith(r.err, "body ran").size()) << r.err;
}

// A too-deep text refused again and again on one line logs once; the same
// refusal asked by another line is named again, with that line.
TEST(ZQXNestingRefusals, EachLineThatAsksIsNamedOnce) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              "<html><body>{ body: { w: 100, h: 100 } }</body>\n"                                     // 1
              "<script>\n"                                                                              // 2
              "var deep = '<wml><card>' + '<p>'.repeat(500) + 'x' + '</p>'.repeat(500) + '</card></wml>';\n"  // 3
              "for (var i = 0; i < 3; ++i) parseWML(deep, 'dod://res/t/');\n"                          // 4
              "parseWML(deep, 'dod://res/t/');\n"                                                      // 5
              "exitApp();\n"
              "</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "10", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = LogLinesWith(r.err, "items: nested deeper than 128 levels");
    ASSERT_EQ(2u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find("dod://res/t/page.zml line 4")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find("dod://res/t/page.zml line 5")) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(Readers, ZQXNestingRun, ::testing::ValuesIn(AllDepths()),
                         [](const ::testing::TestParamInfo<Deep>& info) {
                             return std::string(info.param.c.name) + "_" + std::to_string(info.param.levels) + "Levels";
                         });

} // namespace
