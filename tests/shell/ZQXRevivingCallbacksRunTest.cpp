// Every callback the engine runs, in the real engine run headless as a
// child process, puts its object and its container back wherever a page
// can (UI items, HUD items, scene nodes, game units, the 3D layer),
// re-parents the container under the object, and frees both. An object
// whose free has begun is refused with one line; what was freed is never
// reached again (the sanitizer build checks the frees) and the engine runs
// on.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// One row of the table below: a page script that hooks a callback, and what the log must show
// afterwards. It stays a plain aggregate, so rows fill the members in this order and may leave off
// the last, which then takes its default. The text members are bare pointers and the test
// framework copies the row, so they must point to text that lives for the whole program, as string
// literals do.
struct Revival {
    // Becomes the last part of the test's name, so it must be unique in the table, not null, and
    // made of letters, digits or underscores only.
    const char* name;
    // Pasted straight after the helpers into the same script element, so it also sees M, spare and
    // tries, and must not redefine them. The closing setFrameout call is joined directly behind
    // it, so the text has to end with a finished statement.
    const char* script; // run with the 3D layer in w, the world in g and revive(o, c)
    // Null only drops the search for this line. The exit status and the page's closing message are
    // checked for every row.
    const char* line;   // a line of the log, or null
    // Used twice: as the delay of the page's setFrameout and, with 100 added, as the --frames
    // value of the run. The callback under test has to come within this many frames, or the page
    // reports that nothing was tried; the AI row therefore asks for 300.
    int frames = 30;    // the frames the page runs before it ends
};

// The page's moves: every holder takes o, then c, before and after its
// first child; o takes c; the layer, the world, tweens, collisions, event
// handlers, bullets and other links take them; each is given new members;
// then both are taken out and let go of.
const char kReviveHelpers[] =
    "var w = UIBody.getElementById('world'), M = new ZQX3DMatrix(), tries = 0;\n"
    "var g = w.initGame({ type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 },\n"
    "  groups: [{ move: [1], attack: [1] }],\n"
    "  bullets: { group: 1, max_num: 4,\n"
    "    types: [{ name: 'shot', group: 0, speed: 0.5, life: 3, flag: 6 }] } });\n"
    "var spare = { div: createItemByType('div'), hud: w.addHudItem({ type: 'shape', w: 4, h: 4 }),\n"
    "  node: ZQX3DNode.create('dod://res/t/none.j3d'),\n"
    "  unit: g.addUnit({ type: 'static', map_kind: 'active', unit_id: 9, pos: [2, 2, 0] }, 1) };\n"
    "UIBody.appendChild(spare.div); w.addNode(spare.node);\n"
    "function t(f) { ++tries; try { f(); } catch (e) {} }\n"
    "function revive(o, c) {\n"
    "  [UIBody, spare.div, spare.hud, spare.node, spare.unit, c, o].forEach(function (h) {\n"
    "    if (!h) return;\n"
    "    [o, c].forEach(function (x) {\n"
    "      t(function () { h.appendChild(x, M); });\n"
    "      t(function () { h.insertBefore(x, h.getFirstChild && h.getFirstChild(), M); });\n"
    "      t(function () { h.insertBefore(x, spare.div, M); });\n"
    "    });\n"
    "  });\n"
    "  [o, c].forEach(function (x) {\n"
    "    t(function () { w.addNode(x); });\n"
    "    t(function () { g.showHiddenUnit(x, 1); });\n"
    "    t(function () { spare.hud.setAnchorNode(x); });\n"
    "    t(function () { spare.unit.setUnitNode(x); x.setUnitNode('dod://res/t/cube.j3d'); });\n"
    "    t(function () { w.getCamera().attachTo(x); });\n"
    "    if (x && x.getOnClick) {\n"
    "      t(function () { startAni(x, 3, 3, 20, function () { revive(o, c); }, null, 0); });\n"
    "      t(function () { UIColide.addColide(x, 1, 0, 0); });\n"
    "      t(function () { addEventHandler('key', x, function () {}); });\n"
    "    }\n"
    "    t(function () { g.getBullets().fire([1, 1, 0], 0, 0, x, [0.5, 0, 0]); });\n"
    // A container being freed is given new members of every kind.
    "    t(function () { x.appendChild(createItemByType('div')); });\n"
    "    t(function () { x.appendNewChild({ type: 'shape', w: 2, h: 2 }); });\n"
    "    t(function () { var n = ZQX3DNode.create('dod://res/t/none.j3d');\n"
    "      x.appendChild(n, M); n.release(); });\n"
    "    t(function () { x.setInnerItems([{ type: 'div' }]); });\n"
    "  });\n"
    "  [o, c].forEach(function (x) {\n"
    "    t(function () { var f = x.getFather(); if (f) f.removeChild(x); });\n"
    "    t(function () { UIBody.removeChild(x); });\n"
    "    t(function () { w.removeHudItem(x); });\n"
    "    t(function () { w.removeNode(x); });\n"
    "    t(function () { g.removeHiddenUnit(x); });\n"
    "    t(function () { x.release(); });\n"
    "  });\n"
    "}\n";

// Only a fragment of the refusal, so it matches whatever object the log line speaks of. The rows
// that expect it free a page item or the layer and call revive from that object's own onFree, when
// its free has already begun.
const char kRefusedLine[] = "is being freed";

// Each row builds an object o, mostly with a container c, hooks a callback that calls revive, then
// sets off the event. Several rows set o or c to null before or just after the removal, so the
// page itself no longer holds them; their callbacks pass "this" because the variable may be null
// by then. The bullet and AI rows also call w.freeGame() inside the callback, which frees the
// world while one of its own callbacks is still running. Rows do not depend on each other's order,
// as each runs in its own child process.
const Revival kRevivals[] = {
    // The division, the text and the layer go with the page's items.
    {"DivisionsOnFree",
     "var o = createItemByType('div'); UIBody.appendChild(o);\n"
     "o.onFree = function () { revive(this, UIBody); DBOut('div freed'); };\n"
     "o = null; UIBody.setInnerItems([]);\n",
     kRefusedLine},
    {"TextsOnFree",
     "var o = createItemByType('text'); UIBody.appendChild(o);\n"
     "o.onFree = function () { revive(this, UIBody); };\n"
     "o = null; UIBody.setInnerItems([]);\n",
     kRefusedLine},
    {"LayersOnFree",
     "w.onFree = function () { revive(this, UIBody); };\n"
     "UIBody.setInnerItems([]);\n",
     kRefusedLine},
    {"ChildFreedWithItsRemovedFather",
     "var c = createItemByType('div'), o = createItemByType('text'); UIBody.appendChild(c); "
     "c.appendChild(o);\n"
     "o.onFree = function () { revive(this, c); };\n"
     "c.onFree = function () { revive(this, UIBody); };\n"
     "UIBody.removeChild(c); o = null; c = null;\n",
     kRefusedLine},
    {"FocusLostWithTheFather",
     "var c = createItemByType('div'), o = createItemByType('div'); UIBody.appendChild(c); "
     "c.appendChild(o);\n"
     "o.setSelectable(1); o.setFocused(1);\n"
     "o.onFocus = function (on) { if (!on) revive(this, c); };\n"
     "UIBody.removeChild(c);\n",
     nullptr},
    {"TweenEnds",
     "var c = createItemByType('div'), o = createItemByType('div'); UIBody.appendChild(c); "
     "c.appendChild(o);\n"
     "startAni(o, 5, 5, 20, function () { revive(o, c); }, null, 0);\n",
     nullptr},
    {"HudItemsOnFree",
     "var c = w.addHudItem({ type: 'shape', w: 10, h: 10 }), o = c.appendNewChild({ type: 'shape', w: 4, h: "
     "4 });\n"
     "o.onFree = function () { revive(this, c); };\n"
     "c.onFree = function () { revive(this, o); };\n"
     "w.removeHudItem(c); o = null; c = null;\n",
     nullptr},
    {"HudFadeEnds",
     "var c = w.addHudItem({ type: 'shape', w: 10, h: 10 }), o = c.appendNewChild({ type: 'shape', w: 4, h: "
     "4,\n"
     "  face_a: 255, onFadeDone: function () { revive(this, c); } });\n"
     "o.fadeOut(2, 0);\n",
     nullptr},
    {"ClocksTimeUp",
     "var c = w.addHudItem({ type: 'shape', w: 10, h: 10 });\n"
     "var o = c.appendNewChild({ type: 'time', byframe: 1, count_down: 1,\n"
     "  onTimeUp: function () { revive(this, c); }, onFree: function () { revive(this, c); } });\n"
     "o.setTime(50); o.setPause(0);\n",
     nullptr},
    {"NodesOnFree",
     "var c = ZQX3DNode.create('dod://res/t/none.j3d'), o = ZQX3DNode.create('dod://res/t/none.j3d');\n"
     "w.addNode(c); c.appendChild(o, M);\n"
     "o.onFree = function () { revive(this, c); };\n"
     "c.onFree = function () { revive(this, o); };\n"
     "o.release(); w.removeNode(c); c.release();\n",
     nullptr},
    {"NodeAdjustersEnd",
     "var c = ZQX3DNode.create('dod://res/t/none.j3d'), o = ZQX3DNode.create('dod://res/t/none.j3d');\n"
     "w.addNode(c); c.appendChild(o, M);\n"
     "o.onFree = function () { revive(this, c); };\n"
     "var m = o.addAdTMLast('move');\n"
     "m.onAniDone = function () { revive(o, c); };\n"
     "m.startAni(3, [1, 1, 1], 2);\n",
     nullptr},
    {"UnitsOnFree",
     "var c = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, pos: [1, 1, 0] }, 1);\n"
     "var o = g.addHiddenUnit({ type: 'static', unit_id: 2, pos: [1, 1, 0] }, 1);\n"
     "o.onFree = function () { revive(this, c); };\n"
     "c.onFree = function () { revive(this, o); };\n"
     "o.onAboutFree = function () { revive(this, c); };\n"
     "w.freeGame();\n",
     nullptr},
    {"UnitsDeadAndHidden",
     "var c = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, pos: [1, 1, 0] }, 1);\n"
     "var o = g.addHiddenUnit({ type: 'static', unit_id: 2, pos: [1, 1, 0] }, 1);\n"
     "o.onDead = function () { revive(this, c); };\n"
     "o.onFree = function () { revive(this, c); };\n"
     "o.signAsDead(); c.signAsDead(); o = null;\n",
     nullptr},
    {"UnitsDamaged",
     "var c = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, pos: [1, 1, 0], hp: [{ hp: 5 }] }, "
     "1);\n"
     "var o = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 2, pos: [1, 2, 0], hp: [{ hp: 5 }],\n"
     "  dammage_callback: 1 }, 1);\n"
     "c.appendChild(o);\n"
     "o.onDammage = function () { revive(this, c); return 0; };\n"
     "o.onFree = function () { revive(this, c); };\n"
     "o.takeDamage(10, 1, c);\n",
     nullptr},
    {"BulletsOut",
     "var c = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, pos: [1, 1, 0] }, 1);\n"
     "var o = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 2, pos: [1, 2, 0] }, 1);\n"
     "o.onBulletOut = o.onBulletHit = function () { revive(this, c); w.freeGame(); };\n"
     "g.onLoad = function () { g.startGame(); g.getBullets().fire([1, 1, 0], 0, 0, o, [0.5, 0, 0]); };\n"
     "g.waitForLoad();\n",
     nullptr},
    {"AIEvents",
     "function body() { return { items: [{ url: 'dod://res/t/cube.j3d',\n"
     "  offsetTM: [0.3, 0, 0, 0, 0, 0.3, 0, 0, 0, 0, 0.3, 0, 0, 0, 0.3, 1] }] }; }\n"
     "var c = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, size: 0.3, pos: [0, 2, 0],\n"
     "  jsn_node: body() }, 1);\n"
     "var o = g.addUnit({ type: 'ai', map_kind: 'active', unit_id: 2, size: 0.3, pos: [-3, 0, 0],\n"
     "  frcnfactor: 0.5, power2acc: 0.003, jsn_node: body(), power_move: 1, aim_range: 8, aim_cos: 0.99,\n"
     "  rot_speed: 0.06, engine: { gears: [{ acc_rpm: 2 }], max_rpm: 10, rpm_drop: 2 } }, 1);\n"
     "o.onAIEvent = function () { revive(this, c); w.freeGame(); return 0; };\n"
     "o.setTarget(c); o.setAutoAim(1);\n"
     "g.onLoad = function () { g.startGame(); o.gotoPoint([-3, -2, 0], 0.5); }; g.waitForLoad();\n",
     nullptr, 300},
    // The layer goes with all it holds, each part reviving itself.
    {"LayerRemovedWithAllItHolds",
     "var n = ZQX3DNode.create('dod://res/t/none.j3d'); w.addNode(n);\n"
     "var parts = [n, spare.hud, spare.unit, w.addHudItem({ type: 'time', byframe: 1 }),\n"
     "  g.addHiddenUnit({ type: 'static', unit_id: 3, pos: [1, 1, 0] }, 1)];\n"
     "parts.forEach(function (p) { p.onFree = function () { revive(this, w); }; });\n"
     "n.release(); n = null; parts = null; UIBody.removeChild(w);\n",
     nullptr},
};

// The test framework builds a new fixture object for each row, so each one has its own bundle and
// home folder, and nothing a page leaves behind reaches the next row.
class ZQXRevivingCallbacksRun : public ::testing::TestWithParam<Revival> {
protected:
    // Runs before the test body, so the body adds its page to a bundle that has already been
    // written.
    void SetUp() override { WriteFixture3DBundle(dir, "7"); }
    // Holds the bundle and the home folder the child is given. As a member it outlives the run,
    // which the test body waits for.
    TempDir dir;
};

// Builds the page from the helpers and the row's script, runs it in a child process and judges it
// by exit status and log alone. A crash in the engine therefore fails one row and leaves the test
// program running. The checks are EXPECT, so one failure does not hide the others.
TEST_P(ZQXRevivingCallbacksRun, NothingFreedIsReachedAgain) {
    // This c is the table row; the c inside the scripts is a container in the page and has nothing
    // to do with it.
    const Revival& c = GetParam();
    // The id 'world' must match the one the helpers look up. Only t() raises tries, and only
    // revive calls t(), so a callback that never came gives "still running after none" and fails
    // the test. The message is cut in two so that a log line quoting the script's source cannot
    // pass for the message itself. The std::string around the helpers is needed because two
    // character pointers cannot be added.
    dir.Write(
        "bundle/res/res/t/revive.zml",
        "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
        "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, frame_update: 1, frame_time: 16,"
        " camera: {} } ]"
        " } }</body>\n<script>\n" +
            std::string(kReviveHelpers) + c.script + "setFrameout(" + std::to_string(c.frames) +
            ", function () { DBOut('still ' + 'running after ' + (tries > 0 ? 'tries' : 'none'));"
            " exitApp(); });\n</script></html>\n");
    const Result r =
        RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                     "--frames", std::to_string(c.frames + 100), "--entry", "dod://res/t/revive.zml"});
    // The status alone would not show that the callback ran, so the log is searched as well.
    EXPECT_EQ(r.status, 0) << r.err;
    // Finding this proves two things: revive had been entered by then, and the engine still ran
    // frames and script afterwards.
    EXPECT_NE(r.err.find("still running after tries"), std::string::npos) << r.err;
    // Searching a string for a null pointer is undefined behaviour, so rows without an expected
    // line must skip the search.
    if (c.line) {
        // Looks for at least one match and does not count them, since one revive makes many moves
        // on the same object and more than one may be refused.
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
}

// A new row in the table becomes a test without any change here. The function names each test
// after its row instead of its index, for example
// Callbacks/ZQXRevivingCallbacksRun.NothingFreedIsReachedAgain/TweenEnds, so a single row can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Callbacks, ZQXRevivingCallbacksRun, ::testing::ValuesIn(kRevivals),
                         [](const ::testing::TestParamInfo<Revival>& info) { return info.param.name; });

} // namespace
