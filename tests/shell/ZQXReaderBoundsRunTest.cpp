// What one call of a description reader may cost, in the real engine run
// headless: a description that shares its children (twenty objects naming a
// million items) builds at most the bound of items per call, with one line
// naming the key and the page line; a reader that the time limit stopped
// (a getter that calls the reader again, getters that hand out fresh
// children for ever) gives up at once, and the page's next timer runs; long
// lists (a hollow units list, spark lists many bullet types share) cost
// what the layer can use; a call that refuses many items for depth, many
// spark names or many list boxes' cell sizes says so once (once a list).
#include <cstdio>

#include "FrameCosts.h"
#include "ShellFakes.h"
#include "ZQXNesting.h"
#include "ZqxChild.h"

namespace {

// A page whose script line 9 is give, run in a timer; the timer after it
// says how long after give's start it ran ("next timer <ms>") and ends the
// run. share(n, make) builds n descriptions, each made by make from the one
// before (null for the first); lazy(make) a description whose key, read,
// makes two fresh ones after some work (so that the time limit, not the
// bound of items, ends the call); slowList() a list of 65,536 names, each
// read through a getter that works a while.
class ZQXReaderBounds : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
    }
    Result Run(const std::string& give, const std::string& properties = "", int limitMs = 60000) {
        dir.Write("bundle/config.xml",
                  "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" " + properties + "/></ZQX>\n");
        dir.Write("bundle/res/res/t/page.zml",
                  "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                 // 1
                  "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"   // 2
                  "<script>\n"                                                                            // 3
                  "var w = UIBody.getElementById('world'), t0 = 0;\n"                                     // 4
                  "function share(n, make) { var d = make(null); for (var i = 1; i < n; ++i) d = make(d); return d; }\n"  // 5
                  "function lazy(make, key) { var d = make(); Object.defineProperty(d, key, {enumerable: true,"
                  " get: function () { for (var k = 0, s = 0; k < 100000; ++k) s += k; return [lazy(make, key), lazy(make, key)]; }});"
                  " return d; }"
                  " function slowList() { var l = []; for (var i = 0; i < 65536; ++i) Object.defineProperty(l, i,"
                  " {get: function () { for (var k = 0, s = 0; k < 100000; ++k) s += k; return 'x'; }}); return l; }\n"  // 6
                  "setTimeout(0, function () {\n"                                                         // 7
                  "  t0 = Date.now(); setTimeout(10, function () { DBOut('next timer ' + (Date.now() - t0)); exitApp(); });\n"  // 8
                  + give + "\n"                                                                           // 9
                  "  DBOut('call done');\n"
                  "});\n"
                  "</script></html>\n");
        return RunZqx(dir,
                      {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                       "none", "--frames", "100000", "--entry", "dod://res/t/page.zml"},
                      nullptr, limitMs);
    }
    // The milliseconds from the first log line holding from to the first
    // holding to, by their time stamps ("2026-12-15 15:58:42.957 zqx..."); -1
    // when either is missing.
    static long MsBetween(const Result& r, const std::string& from, const std::string& to) {
        const std::vector<std::string> a = LogLinesWith(r.err, from), b = LogLinesWith(r.err, to);
        if (a.empty() || b.empty()) return -1;
        return StampMs(b[0]) - StampMs(a[0]);
    }
    static long StampMs(const std::string& line) {
        int h = 0, m = 0, s = 0, ms = 0;
        if (std::sscanf(line.c_str(), "%*d-%*d-%*d %d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
        return ((h * 60L + m) * 60L + s) * 1000L + ms;
    }
    TempDir dir;
};

const char* const kReaderPlace = "dod://res/t/page.zml line 9";

// ---- The total per call ----

struct SharedCase {
    const char* name;
    const char* give; // builds from a description of 21 objects sharing their children
    const char* key;
};

const SharedCase kSharedCases[] = {
    {"UIDivisions",
     "var top = createItemByType('div'); UIBody.appendChild(top);"
     " top.setInnerItems([share(21, function (c) { return {type: 'div', items: c ? [c, c] : []}; })]);",
     "items"},
    {"HudListBoxEntries",
     "w.addHudItem(share(21, function (c) { return {type: 'listbox', w: 10, h: 10, line_items: c ? [c, c] : []}; }));",
     "line_items"},
    {"SubUnits",
     "var g = w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}}); g.startGame();"
     " g.addUnit(share(21, function (c) { return {type: 'static', pos: [50, 50, 0], map_kind: 'active',"
     " subunits: c ? [c, c] : []}; }), 1);",
     "subunits"},
    {"StyleArrays",
     "var top = createItemByType('div'); UIBody.appendChild(top);"
     " top.setInnerItems([{type: 'div', css: share(21, function (c) { return c ? [c, c] : [{w: 10}]; })}]);",
     "css"},
    // Each unit of a world's description read its sub-units as a call of
    // its own: two trees built the bound twice, with two lines.
    {"WorldUnits",
     "w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}, units: [1, 2].map(function () {"
     " return share(21, function (c) { return {type: 'static', pos: [50, 50, 0], map_kind: 'active',"
     " subunits: c ? [c, c] : []}; }); })});",
     "subunits"},
    // Each inserted entry was a call of its own: three lines, three times
    // the bound.
    {"HudListBoxInsertedEntries",
     "var lb = w.addHudItem({type: 'listbox', w: 10, h: 10, item_h: 10});"
     " var d = share(21, function (c) { return {type: 'listbox', w: 10, h: 10, item_h: 10, line_items: c ? [c, c] : []}; });"
     " lb.insertItemsAt([d, d, d], 0);",
     "line_items"},
};

class ZQXReaderTotal : public ZQXReaderBounds, public ::testing::WithParamInterface<SharedCase> {};

// Before the bound such a call built all 2^20 items (the UI's took 52 s and
// 1.85 GB; 22 objects ended the engine).
TEST_P(ZQXReaderTotal, SharedChildrenBuildAtMostTheBoundWithOneLine) {
    const SharedCase& c = GetParam();
    // The bound, not the time limit, ends the call, also in a slow build.
    Result r = Run(c.give, "ScriptTimeLimit=\"60\"", 120000);
    ASSERT_EQ(0, r.status) << r.err;
    const std::string line = std::string(c.key) + ": more than " + std::to_string(ZQXNesting::kMostItems) +
                             " items in one call: the rest are dropped";
    const std::vector<std::string> lines = LogLinesWith(r.err, line);
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find(kReaderPlace)) << lines[0];
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
    EXPECT_LT(r.peakResidentKiB, 1024 * 1024) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Readers, ZQXReaderTotal, ::testing::ValuesIn(kSharedCases),
                         [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

// The entry page's own body, read as the page loads, is one call too.
TEST_F(ZQXReaderBounds, APageBodyThatSharesItsChildrenBuildsAtMostTheBound) {
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" ScriptTimeLimit=\"60\"/></ZQX>\n");
    dir.Write("bundle/res/res/t/page.zml",
              "<html><body>{ body: (function () { var o = {type: 'div'};\n"
              "  for (var i = 0; i < 20; ++i) o = {type: 'div', items: [o, o]};\n"
              "  return {w: 100, h: 100, items: [o]}; })() }</body>\n"
              "<script>DBOut('body built'); exitApp();</script></html>\n");
    // The items are built a share a frame (a few hundred under the
    // sanitizer): the page ends the run once its body is whole.
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "100000", "--entry", "dod://res/t/page.zml"},
                      nullptr, 120000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "items: more than 65536 items in one call: the rest are dropped").size())
        << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "body built").size()) << r.err;
}

// ---- A stopped script stops the reader ----

struct StopCase {
    const char* name;
    const char* give; // a call whose reader would run on for minutes or for ever
};

const StopCase kStopCases[] = {
    {"UIReenteringGetter",
     "var top = createItemByType('div'); UIBody.appendChild(top); var d = {type: 'div'};"
     " Object.defineProperty(d, 'items', {enumerable: true, get: function () { top.setInnerItems([d, d]); return [d, d]; }});"
     " top.setInnerItems([d]);"},
    {"UILazyGetters",
     "var top = createItemByType('div'); UIBody.appendChild(top);"
     " top.setInnerItems([lazy(function () { return {type: 'div'}; }, 'items')]);"},
    {"HudReenteringGetter",
     "function entry() { var d = {type: 'listbox', w: 10, h: 10}; Object.defineProperty(d, 'line_items',"
     " {enumerable: true, get: function () { w.addHudItem(entry()); return [entry(), entry()]; }}); return d; }"
     " w.addHudItem(entry());"},
    {"HudLazyGetters",
     "w.addHudItem(lazy(function () { return {type: 'listbox', w: 10, h: 10}; }, 'line_items'));"},
    {"SceneNodeLazyGetters",
     "w.addNode(ZQX3DNode.createByCSS(lazy(function () { return {}; }, 'items')));"},
    {"SubUnitLazyGetters",
     "var g = w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}}); g.startGame();"
     " g.addUnit(lazy(function () { return {type: 'static', pos: [50, 50, 0], map_kind: 'active'}; }, 'subunits'), 1);"},
    // A call's lists of names: each element's getter is short, but all of
    // them together run for a minute.
    {"DownloadListGetters", "System.download(slowList());"},
    {"FileFilterGetters", "Dialogs.openFile('file', slowList(), function () {});"},
    {"ProductListGetters", "startPurchase(slowList(), function () {});"},
    {"SelectChoiceTexts",
     "var a = []; for (var i = 0; i < 4096; ++i) a.push({toString: function () {"
     " for (var k = 0, s = 0; k < 1000000; ++k) s += k; return 'x'; }}); Dialogs.getSelect('pick', a);"},
    {"StyleArrayGetters",
     "var top = createItemByType('div'); UIBody.appendChild(top); top.setInnerItems([{type: 'div', css: slowList()}]);"},
    // 1,024 spellings of one attribute, each converted through a valueOf
    // that never returns: each ran until the limit fired once more.
    {"UIKeyValueOfs",
     "var d = {type: 'div'}; for (var i = 0; i < 1024; ++i) { for (var k = '', j = 0; j < 10; ++j)"
     " k += ((i >> j) & 1 ? 'BACKGROUND' : 'background')[j]; d[k] = {valueOf: function () { for (;;); }}; }"
     " var top = createItemByType('div'); UIBody.appendChild(top); top.setInnerItems([d]);"},
    // A sprite's keys, its frames and its offsets.
    {"SpriteKeyGetters",
     "var d = {w: 1, h: 1}; for (var i = 0; i < 1024; ++i)"
     " Object.defineProperty(d, 'k' + i, {enumerable: true, get: function () { for (;;); }}); new UISprite(d);"},
    {"SpriteFrameGetters", "new UISprite({w: 1, h: 1, frames: slowList()});"},
    {"SpriteOffsetGetters", "new UISprite({w: 1, h: 1, frames: [0], offsets: slowList()});"},
    // A posted body's bytes; a stopped call posts nothing (a post would
    // replace the page, and its next timer with it).
    {"PostBodyGetters", "UIBody.postURL('res://x.zml', slowList());"},
    {"WorldUnitGetters",
     "w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}, units: slowList()});"},
    {"BulletTypeGetters", "w.initGame({type: 'sgame', bullets: {group: 1, types: slowList()}});"},
    {"BulletSparkGetters", "w.initGame({type: 'sgame', bullets: {group: 1, types: [{name: 'b', hit_spark: slowList()}]}});"},
};

class ZQXReaderStop : public ZQXReaderBounds, public ::testing::WithParamInterface<StopCase> {};

// Before, the reader went on calling the getters after the stop line: the
// engine was still busy minutes later. The limit counts the engine's CPU
// time, and so does the bound: the frame of the stop takes the limit and
// less than a second more of the engine thread's CPU (a loaded machine
// stretches both on the wall clock, not on the thread's own).
TEST_P(ZQXReaderStop, TheTimeLimitStopsTheReaderAndTheNextTimerRuns) {
    Result r = Run(GetParam().give, "ScriptTimeLimit=\"1\"", 30000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(r.killed);
    const char* const stop = "script ran longer than 1 s: stopped";
    EXPECT_EQ(1u, LogLinesWith(r.err, stop).size()) << r.err;
    // The stopped call ends its script: nothing after it runs.
    EXPECT_EQ(0u, LogLinesWith(r.err, "call done").size()) << r.err;
    EXPECT_GE(MsBetween(r, stop, "next timer "), 0) << "the next timer ran after the stop\n" << r.err;
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << r.err;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(1000 + FrameCosts::kAfterStopMs, r))
        << FrameCosts::Slowdowns(r) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Readers, ZQXReaderStop, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// ---- Lists a page makes long for nothing ----

// A units list of four billion holes was walked to its end: minutes past
// the time limit, and gigabytes.
TEST_F(ZQXReaderBounds, AHollowUnitListIsReadOnlyToTheBound) {
    Result r = Run("var u = []; u.length = 4e9;"
                   " w.initGame({type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}, units: u});",
                   "ScriptTimeLimit=\"1\"", 30000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(r.killed);
    const std::vector<std::string> lines = LogLinesWith(r.err, "units: 4000000000 elements, only the first 65536 are read");
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find(kReaderPlace)) << lines[0];
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
}

// A thousand bullet types sharing one list of 65,536 spark numbers kept
// them all, four lists each (gigabytes); a list keeps at most one entry for
// each spark type the layer has, and the call says so once for each key
// (it said so for each list: 4,096 lines).
TEST_F(ZQXReaderBounds, SparkListsSharedByManyTypesKeepOnlyWhatTheLayerHas) {
    Result r = Run("var sp = w.getSparks(); for (var i = 0; i < 4; ++i) sp.addType({name: 's' + i});"
                   " var l = []; for (var i = 0; i < 65536; ++i) l.push(i & 3); var t = [];"
                   " for (var i = 0; i < 1024; ++i) t.push({name: 'b', core_spark: l, hit_spark: l, die_spark: l, clear_spark: l});"
                   " w.initGame({type: 'sgame', bullets: {group: 1, types: t}});",
                   "ScriptTimeLimit=\"60\"", 120000);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(4u, LogLinesWith(r.err, "lists every one of the layer's 4 spark types before its end, so the rest is not "
                                      "read")
                      .size());
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
    EXPECT_LT(r.peakResidentKiB, 1024 * 1024) << r.err;
}

// A name given twice took the room of a later one: ["hit", "hit", "boom"]
// kept "hit" twice and dropped "boom".
TEST_F(ZQXReaderBounds, ARepeatedSparkLeavesRoomForTheRest) {
    Result r = Run("var sp = w.getSparks(); sp.addType({name: 'hit'}); sp.addType({name: 'boom'});"
                   " w.initGame({type: 'sgame', bullets: {group: 1, types: [{name: 'b', hit_spark: ['hit', 'hit', 'boom']}]}});");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "Bullet type \"b\": hit_spark names \"hit\" again (1 repeats in all)").size())
        << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "left out").size()) << r.err; // the repeat's line alone: "boom" is kept
}

// ---- One line per call ----

// Each name no spark type has was a line of its own.
TEST_F(ZQXReaderBounds, RefusedSparkEntriesLogOneLinePerList) {
    Result r = Run("var names = []; for (var i = 0; i < 3000; ++i) names.push('nope' + i);"
                   " w.initGame({type: 'sgame', bullets: {group: 1, types: [{name: 'b', hit_spark: names,"
                   " die_spark: [7, 'x']}]}});");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(2u, LogLinesWith(r.err, "name no spark type of the layer").size()) << r.err;
    const std::vector<std::string> hit = LogLinesWith(
        r.err, "Bullet type \"b\": hit_spark \"nope0\" and 2999 more entries name no spark type of the layer, so they "
               "are left out");
    ASSERT_EQ(1u, hit.size()) << r.err;
    EXPECT_NE(std::string::npos, hit[0].find(kReaderPlace)) << hit[0];
    EXPECT_EQ(1u, LogLinesWith(r.err, "Bullet type \"b\": die_spark \"7\" and 1 more entries name no spark type")
                      .size())
        << r.err;
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
}

// Every nested list box without a cell size said so: one addItems of
// shared children wrote a line per list box.
TEST_F(ZQXReaderBounds, NestedListBoxesWithoutACellSizeLogOneLine) {
    Result r = Run("var lb = w.addHudItem({type: 'listbox', w: 10, h: 10});"
                   " lb.addItems([share(12, function (c) { return {type: 'listbox', w: 10, h: 10,"
                   " line_items: c ? [c, c] : []}; })]);");
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = LogLinesWith(r.err, "no item_h (a vertical list's cell size)");
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find(kReaderPlace)) << lines[0];
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
}

// ---- One line for depth per call ----

// A hundred copies of a description 200 levels deep in one setInnerItems:
// each copy is cut at the bound, and the call says so once (it logged a line
// per copy).
TEST_F(ZQXReaderBounds, ManyTooDeepCopiesInOneCallLogOneLine) {
    Result r = Run("var top = createItemByType('div'); UIBody.appendChild(top); var deep = {type: 'div'};"
                   " for (var i = 0; i < 200; ++i) deep = {type: 'div', items: [deep]};"
                   " var copies = []; for (var i = 0; i < 100; ++i) copies.push(deep); top.setInnerItems(copies);");
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = LogLinesWith(r.err, "Items nested deeper than 128 levels");
    ASSERT_EQ(1u, lines.size()) << r.err;
    EXPECT_NE(std::string::npos, lines[0].find(kReaderPlace)) << lines[0];
    EXPECT_EQ(1u, LogLinesWith(r.err, "call done").size()) << r.err;
}

} // namespace
