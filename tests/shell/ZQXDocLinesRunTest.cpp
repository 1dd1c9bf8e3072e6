// Lines of the guide a developer builds on, each run in the real engine: a
// page does what the line says, prints what it saw, and the guide still
// says it. A line that leads a developer wrong fails here.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// One row is a whole test: a script to run, the line it must log and the words of the guide that
// this line bears out. Rows are filled by position, so the order of the fields matters, and a row
// that stops before the last one gets null there.
struct DocLine {
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    const char* name;
    // Shares the page with kHelpers, so w, TEX, body() and world() are at hand; it calls exitApp()
    // itself once it has printed.
    const char* script;  // runs once the page's 3D layer "world" (frame_time 16) is there
    // Given with the log's "ch6: " prefix but without the line break, which the test adds.
    const char* printed; // a line of the log
    const char* guide;   // docs/<guide>
    // Matched byte for byte, line breaks included: rewrapping the guide inside such a phrase fails
    // the row even if the wording stays.
    const char* words;   // what it says there
    // Null skips the check. Only the font row sets it, so a size word that works but draws a
    // warning still fails.
    const char* absent = nullptr; // what the log must not hold
};

// body(s): a cube model scaled to s, for units.
const char kHelpers[] =
    "var w = UIBody.getElementById('world'), TEX = 'dod://res/t/atlas.png';\n"
    "function body(s) { return { items: [{ url: 'dod://res/t/cube.j3d',\n"
    "  offsetTM: [s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, s, 1] }] }; }\n"
    "function world() { return w.initGame({ type: 'sgame', groups: [{ move: [1], attack: [1] }],\n"
    "  unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4, view_cells: 4 } }); }\n";

// The printed values can be worked out by hand. In the colour row 0xff0000 comes back as -65536,
// which is 0xFFFF0000 read as a signed 32-bit number; masked with 0xFFFFFF it is 16711680, while
// setColor(0x00ff00) reads back as plain 65280. In the layer timer row the 5-frame timer has fired
// once when the page looks after 20 frames, and the one set after pause() adds 0.
const DocLine kLines[] = {
    {"ClockByFrameStandsWithItsLayer",
     "var c = w.addHudItem({ type: 'time', tex: TEX, num_w: 8, num_h: 12, byframe: 1 }); c.setPause(0);\n"
     "setFrameout(10, function () { var t0 = c.getTime(); w.setUPF(-1);\n"
     "  setFrameout(20, function () { var t1 = c.getTime(); w.setUPF(1); w.pause();\n"
     "    setFrameout(20, function () { var t2 = c.getTime(); w.resume();\n"
     "      setFrameout(10, function () {\n"
     "        DBOut('clock ran ' + (t0 > 0) + ', stood ' + (t1 - t0) + ' and ' + (t2 - t1) + ', ran on ' +\n"
     "              (c.getTime() > t2)); exitApp(); }); }); }); });\n",
     "ch6: clock ran true, stood 0 and 0, ran on true", "3d.md",
     "and its HUD clocks that count by frame (`byframe: 1`) stop with it"},
    // The layer's timers count its updates: under setUPF(-1) a frame
    // timer still fires, while pause() holds it.
    {"LayerTimersRunOnUnderSetUPF",
     "var fired = 0; w.setUPF(-1); w.setFrameout(5, function () { ++fired; }, null);\n"
     "setFrameout(20, function () { var stood = fired; w.setUPF(1); w.pause();\n"
     "  w.setFrameout(5, function () { ++fired; }, null);\n"
     "  setFrameout(20, function () { DBOut('under setUPF(-1) ' + stood + ', paused ' + (fired - stood));\n"
     "    exitApp(); }); });\n",
     "ch6: under setUPF(-1) 1, paused 0", "3d.md",
     "The layer's `setTimeout`/`setFrameout` timers do not stop with `setUPF(-1)`"},
    {"ListBoxIndexOfAnswersTheEntrysItem",
     "var l = w.addHudItem({ type: 'listbox', w: 40, h: 40, item_h: 10 });\n"
     "l.addItem({ type: 'text', id: 'first', w: 40, h: 10 });\n"
     "l.addItem({ type: 'text', id: 'second', w: 40, h: 10 });\n"
     "DBOut('indexOf ' + (l.indexOf('second') === l.itemAt(1)) + ' ' + typeof l.indexOf('second') + ' ' +\n"
     "      l.indexOf('none')); exitApp();\n",
     "ch6: indexOf true object null", "script-api.md",
     "the item itself, not its index, while `removeItem`"},
    {"GetSearchHoldsTheQuestionMark",
     "DBOut('search ' + UIBody.getSearch()); exitApp();\n", "ch6: search ?doc=1", "script-api.md",
     "`getSearch` includes the `?`"},
    {"HudDescriptionIsEmptiedByItsItem",
     "var d = { type: 'shape', w: 10, h: 10 }; w.addHudItem(d);\n"
     "DBOut('again ' + w.addHudItem(d) + ', type ' + d.type); exitApp();\n",
     "ch6: again null, type undefined", "script-api.md",
     "an object given a second\ntime has no `type` left and is refused as `unknown HUD item type \"\"`"},
    {"UnitDescriptionIsEmptiedByItsUnit",
     "var g = world(), d = { type: 'static', unit_id: 1, size: 0.3, pos: [0, 0, 0] };\n"
     "g.addUnit(d, 1); DBOut('again ' + g.addUnit(d, 1) + ', type ' + d.type); exitApp();\n",
     "ch6: again null, type undefined", "3d.md", "a description used a second time has no `type` left"},
    {"TextColourReadsAsStored",
     "var t = createItemByType('text'); t.applyCSS({ color: 0xff0000 }); UIBody.appendChild(t);\n"
     "var u = createItemByType('text'); u.setColor(0x00ff00);\n"
     "DBOut('colours ' + t.getColor() + ' ' + (t.getColor() & 0xFFFFFF) + ' ' + u.getColor()); exitApp();\n",
     "ch6: colours -65536 16711680 65280", "script-api.md", "(`getColor() & 0xFFFFFF` is 0xRRGGBB)"},
    {"DimmedEntryLooksDimmedOnlyWhenToldHow",
     "var plain = w.addHudItem({ type: 'listbox', w: 40, h: 40, item_h: 10 });\n"
     "var told = w.addHudItem({ type: 'listbox', w: 40, h: 40, item_h: 10, item_alpha_dimmed: 0.5 });\n"
     "DBOut('dimmed alpha ' + plain.getItemStateAlpha(-1, 3) + ' ' + told.getItemStateAlpha(-1, 3) +\n"
     "      ', size ' + plain.getItemStateSize(-1, 3)); exitApp();\n",
     "ch6: dimmed alpha 1 0.5, size 1", "script-api.md",
     "it looks dimmed only when the list's `item_alpha_dimmed`\nor `item_size_dimmed` differs from 1"},
    {"NullTakesAPictureAway",
     "var d = createItemByType('div'); UIBody.appendChild(d); d.setImageURL(TEX); var had = d.getImageURL();\n"
     "d.setImageURL(null); DBOut('picture ' + (had != '') + ' then \\'' + d.getImageURL() + '\\''); exitApp();\n",
     "ch6: picture true then 'null'", "script-api.md", "`setImageURL(null)` or `(\"\")` takes the picture away"},
    {"FontSizeWordIsTakenAsAWord",
     "System.loadFont(1, 'title', 32, 'proportional', 'b', 'large'); DBOut('font ' + System.getFontName(1));\n"
     "exitApp();\n",
     "ch6: font title", "script-api.md", "a pixel size or a word (`\"tiny\"`, `\"small\"`, `\"medium\"`, `\"large\"`)",
     "Javascript warning"},
    // The target is in range and in sight from the start: while the unit
    // drives it reports nothing but its arrival, then it aims.
    {"DrivingUnitReportsOnlyItsArrival",
     "var g = world(), events = [];\n"
     "var target = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 2, size: 0.3, pos: [0, 2, 0],\n"
     "  jsn_node: body(0.25) }, 1);\n"
     "var ai = g.addUnit({ type: 'ai', map_kind: 'active', unit_id: 1, size: 0.3, pos: [-3, 0, 0],\n"
     "  frcnfactor: 0.5, power2acc: 0.003, jsn_node: body(0.3), power_move: 1, aim_range: 8, aim_cos: 0.99,\n"
     "  rot_speed: 0.06, engine: { gears: [{ acc_rpm: 2 }], max_rpm: 10, rpm_drop: 2 } }, 1);\n"
     "ai.onAIEvent = function (e) { if (events[events.length - 1] != e) events.push(e); return 0; };\n"
     "ai.setTarget(target); ai.setAutoAim(1);\n"
     "g.onLoad = function () { g.startGame(); ai.gotoPoint([-3, -2, 0], 0.5); }; g.waitForLoad();\n"
     "setFrameout(400, function () { DBOut('events ' + events.join(' ')); exitApp(); });\n",
     // WPARRIVED 1, then TARGETINRANGE 64 and AIMEDON 8.
     "ch6: events 1 64 8", "3d.md",
     "on its way to a point or a unit\n(`gotoPoint`, `gotoUnit`) it neither turns to its target nor reports\n"
     "range or aim events, only `WPARRIVED` on arrival"},
};

class ZQXDocLinesRun : public ::testing::TestWithParam<DocLine> {};

// Holds the engine and the guide to the same row: a change to either one alone fails it, so
// behaviour, table and docs have to move together.
TEST_P(ZQXDocLinesRun, TheEngineDoesWhatTheGuideSays) {
    const DocLine& d = GetParam();
    TempDir dir;
    WriteFixture3DBundle(dir, "6");
    // kHelpers looks up 'world' as soon as the script block runs, while the row's script waits in
    // a setTimeout. Each row's script ends in a line break, so the closing braces start a line of
    // their own. The leading std::string turns the + signs into concatenation.
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html><body>{ body: { w: '100%', h: '100%', items: [\n"
                          "  { type: '3dlayer', id: 'world', w: 320, h: 240, frame_update: 1, frame_time: 16 } ] } }"
                          "</body>\n<script>\n") +
                  kHelpers + "setTimeout(0, function () {\n" + d.script + "});\n</script></html>\n");
    // The 600 frames must outlast the slowest row, the driving unit, which prints after 400. The
    // ?doc=1 on the entry is what the getSearch row expects to read back.
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "600", "--entry", "dod://res/t/page.zml?doc=1"});
    // Stops here on a failed run, since a log cut short would only add misleading failures below.
    ASSERT_EQ(r.status, 0) << r.err;
    // The added line break pins the end of the line: "events 1 64 8" does not pass for a log that
    // goes on with another event.
    EXPECT_NE(r.err.find(d.printed + std::string("\n")), std::string::npos) << r.err;
    const std::string guide = TempDir::Read(std::string(ZQX_TEST_DATA_DIR) + "/../../docs/" + d.guide);
    EXPECT_NE(guide.find(d.words), std::string::npos) << d.guide << " no longer says: " << d.words;
    // Searching for a null pointer is undefined, so rows without this field must not reach the
    // find.
    if (d.absent) {
        EXPECT_EQ(r.err.find(d.absent), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Guide, ZQXDocLinesRun, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<DocLine>& info) { return std::string(info.param.name); });

} // namespace
