// Objects that outlive their container, in the real engine run headless as
// a child process: a unit that drives to itself (or to a unit driving back
// to it) while its model is still on its way, after its world is freed,
// replaced or taken away with its layer; a HUD item a script holds after
// its layer was taken out of the page, used every few milliseconds. The
// container's end ends them: the model's late arrival reports to no one,
// their methods change nothing, and the engine goes on running (the
// sanitizer build checks the reads).
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct Outlived {
    const char* name;
    // Run on the first frame with the 3D layer in w; makeWorld() makes its
    // world, driver(world, id) a unit whose model is still on its way.
    const char* script;
    std::vector<const char*> lines;
};

const Outlived kOutlivedCases[] = {
    {"UnitDrivingToItselfAfterFreeGame",
     "var g = makeWorld(), u = driver(g, 1);\n"
     "u.gotoUnit(u, 0.5); w.freeGame();\n"
     "DBOut('unit after its world ' + u.getPos() + ' ' + u.gotoUnit(u, 0.5));\n",
     {"unit 1 freed", "unit after its world undefined undefined"}},
    {"UnitDrivingToItselfAfterItsLayerGoes",
     "var g = makeWorld(), u = driver(g, 1);\n"
     "u.gotoUnit(u, 0.5); w.getFather().setInnerItems([]); w = null;\n",
     {"unit 1 freed"}},
    {"UnitDrivingToItselfAfterInitGameAgain",
     "var g = makeWorld(), u = driver(g, 1);\n"
     "u.gotoUnit(u, 0.5); g = makeWorld();\n",
     {"unit 1 freed"}},
    {"UnitsDrivingToEachOtherAfterFreeGame",
     "var g = makeWorld(), a = driver(g, 1), b = driver(g, 2);\n"
     "a.gotoUnit(b, 0.5); b.gotoUnit(a, 0.5); w.freeGame();\n",
     {"unit 1 freed", "unit 2 freed"}},
    // The world ends inside its unit's own "onLoad", and that unit's
    // "onFree" asks the ending world for one more unit.
    {"WorldFreedByItsUnitsOnLoad",
     "var g = makeWorld(), u = driver(g, 1);\n"
     "u.gotoUnit(u, 0.5);\n"
     "u.onLoad = function () { w.freeGame(); DBOut('world freed on load'); };\n"
     "u.onFree = function () {\n"
     "  DBOut('unit made by the ended world ' + g.creatUnit({ type: 'static' }));\n"
     "};\n",
     {"unit made by the ended world undefined", "world freed on load"}},
    {"HeldHudItemAfterItsLayerGoes",
     "var h = w.addHudItem({ type: 'shape', w: 20, h: 20,\n"
     "  onFree: function () { DBOut('held item freed'); } });\n"
     "h.hold();\n"
     "w.getFather().setInnerItems([]); w = null;\n"
     "var n = 0;\n"
     "setInterval(5, function () {\n"
     "  var c = h.appendNewChild({ type: 'icon', w: 20, h: 20 });\n"
     "  if (++n == 20)\n"
     "    DBOut('held item after its layer ' + c + ' ' + h.getFather() + ' ' + h.setPos([1, 2, 0]));\n"
     "});\n",
     {"held item freed", "held item after its layer undefined undefined undefined"}},
    // An item lives in its own layer's trees only: the other layer's end
    // would leave it behind.
    {"HudItemRefusedByAnotherLayersItem",
     "var o = UIBody.getElementById('other');\n"
     "var a = w.addHudItem({ type: 'shape', w: 20, h: 20 });\n"
     "var b = o.addHudItem({ type: 'shape', w: 20, h: 20 });\n"
     "var c = a.appendNewChild({ type: 'shape', w: 4, h: 4 }); a.removeChild(c);\n"
     "DBOut('appended across layers ' + b.appendChild(c));\n"
     "c.hold(); w.getFather().setInnerItems([]); w = null;\n",
     {"appended across layers -1"}},
};

class ZQXOutlivedOwnersRun : public ::testing::TestWithParam<Outlived> {
protected:
    void SetUp() override { WriteFixture3DBundle(dir, "7"); }
    TempDir dir;
};

TEST_P(ZQXOutlivedOwnersRun, TheEngineRunsOn) {
    const Outlived& c = GetParam();
    dir.Write("bundle/res/res/t/outlived.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: '3ddiv', w: 320, h: 240, items: [\n"
              "    { type: '3dlayer', id: 'world', w: 320, h: 240, top_layer: true, camera: {} } ] },\n"
              "  { type: '3ddiv', y: 240, w: 320, h: 240, items: [\n"
              "    { type: '3dlayer', id: 'other', w: 320, h: 240, camera: {} } ] } ] } }</body>\n"
              "<script>\n"
              "function makeWorld() {\n"
              "  return w.initGame({ type: 'sgame', unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: "
              "4 } });\n"
              "}\n"
              // A driving unit whose model is still on its way when the world ends.
              "function driver(g, id) {\n"
              "  return g.addUnit({ type: 'ai', unit_id: id, map_kind: 'active', size: 0.3,\n"
              "    onFree: function () { DBOut('unit ' + id + ' freed'); },\n"
              "    jsn_node: { items: [{ url: UIBody.genURL('cube.j3d') }] } }, 1);\n"
              "}\n"
              "var w;\n"
              "setFrameout(0, function () {\nw = UIBody.getElementById('world');\n" +
                  std::string(c.script) +
                  "});\nsetTimeout(600, function () { DBOut('still ' + 'running'); exitApp(); "
                  "});\n</script></html>\n");
    const Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                  "none", "--frames", "600", "--entry", "dod://res/t/outlived.zml"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : c.lines)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("still running"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Containers, ZQXOutlivedOwnersRun, ::testing::ValuesIn(kOutlivedCases),
                         [](const ::testing::TestParamInfo<Outlived>& info) { return info.param.name; });

} // namespace
