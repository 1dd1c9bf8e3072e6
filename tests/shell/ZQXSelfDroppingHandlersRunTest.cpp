// Script handlers that drop the last reference on the object whose
// callback is running, in the real engine run headless as a child process:
// a scene node released from its own adjuster's "onAniDone", a hidden game
// unit taken out of the world from its own "onDead", a division removing
// itself from "onImageError", a HUD item removing its own 3D layer, a
// world replaced by a getter of its own description; and values a call
// reads (a number's valueOf, a description's getter) that take the call's
// own HUD item, list box or menu dock out of its layer, or that hand a
// sprite being removed back to its division's pool. The engine goes on
// running (the sanitizer build checks the frees).
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct SelfDrop {
    const char* name;
    const char* script; // run with the 3D layer in w
    std::vector<const char*> lines;
};

const SelfDrop kCases[] = {
    {"NodeReleasedByItsAdjuster",
     "var n = ZQX3DNode.create('dod://res/t/none.j3d');\n"
     "n.onFree = function () { DBOut('node freed'); };\n"
     "w.addNode(n);\n"
     "var m = n.addAdTMLast('move');\n"
     "m.onAniDone = function () { w.removeNode(n); n.release(); n = null; DBOut('node dropped'); };\n"
     "m.startAni(3, [1, 1, 1], 2);\n",
     {"node dropped", "node freed"}},
    {"HiddenUnitRemovedByItsOwnHandler",
     "var g = w.initGame({ type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 } });\n"
     "var u = g.addHiddenUnit({ type: 'static', unit_id: 1, pos: [1, 1, 0] }, 1);\n"
     "u.onDead = function () { DBOut('unit removes itself ', g.removeHiddenUnit(this)); };\n"
     "u.onFree = function () { DBOut('unit freed'); };\n"
     "u.signAsDead(); u = null;\n",
     {"unit removes itself", "unit freed"}},
    {"DivisionRemovedByItsImageError",
     "var d = createItemByType('div'); UIBody.appendChild(d);\n"
     "d.onImageError = function () { DBOut('division removes itself ', UIBody.removeChild(this)); };\n"
     "d.setImageURL('dod://res/t/none.png'); d = null;\n",
     {"division removes itself 0"}},
    {"LayerRemovedByItsHudItem",
     "var s = w.addHudItem({ type: 'shape', pos: [10, 10, 0], w: 10, h: 10, face_a: 255,\n"
     "  onFadeDone: function () { DBOut('layer removed ', UIBody.removeChild(w)); w = null; } });\n"
     "s.fadeOut(2, 0); s = null;\n",
     {"layer removed 0"}},
    // A bullet type's getter makes a new world while the first still reads
    // its description: the layer lets go of the first, which must live on
    // until its build is done (it was freed under its bullets' build).
    {"WorldReplacedWhileItReadsItsDescription",
     "var inner = null;\n"
     "var g = w.initGame({ type: 'sgame', unitmap: { w: 8, h: 8, cell_w: 4, cell_h: 4 },\n"
     "  bullets: { group: 1, types: [{ get name() { if (!inner) inner = w.initGame({ type: 'sgame' }); return 'b'; } }] },\n"
     "  units: [{ type: 'static', pos: [1, 1, 0], onFree: function () { DBOut('first world unit freed'); } }] });\n"
     "DBOut('the layer answers the last world made ' + (g === inner && g === w.getGame()));\n",
     {"the layer answers the last world made true", "first world unit freed"}},
    // The call's own item is held until it returns.
    {"HudItemRemovedByItsSetterArgument",
     "var box = w.addHudItem({ type: 'shape', w: 10, h: 10, onFree: function () { DBOut('box freed'); } });\n"
     "box.setFadeSize({ valueOf: function () { w.removeHudItem(box); return 2; } });\n"
     "DBOut('fade size set'); box = null;\n",
     {"box freed", "fade size set"}},
    {"HudItemRemovedByItsNewChildsDescription",
     "var box = w.addHudItem({ type: 'shape', w: 10, h: 10 });\n"
     "box.appendNewChild({ type: 'shape', w: 4, h: 4, get x() { w.removeHudItem(box); return 1; } });\n"
     "DBOut('child made'); box = null;\n",
     {"child made"}},
    {"ListBoxRemovedByTheItemsItAdds",
     "var lb = w.addHudItem({ type: 'listbox', w: 100, h: 100 });\n"
     "lb.addItems([{ type: 'shape', w: 4, h: 4, get x() { w.removeHudItem(lb); return 1; } },\n"
     "  { type: 'shape', w: 4, h: 4 }, { type: 'shape', w: 4, h: 4 }]);\n"
     "DBOut('items added'); lb = null;\n",
     {"items added"}},
    {"ListBoxRemovedByTheItemsItInserts",
     "var lb = w.addHudItem({ type: 'listbox', w: 100, h: 100 });\n"
     "lb.insertItemsAt([{ type: 'shape', w: 4, h: 4, get x() { w.removeHudItem(lb); return 1; } },\n"
     "  { type: 'shape', w: 4, h: 4 }, { type: 'shape', w: 4, h: 4 }], 0);\n"
     "DBOut('items inserted'); lb = null;\n",
     {"items inserted"}},
    {"MenuDockRemovedByTheItemItAdds",
     "var md = w.addHudItem({ type: 'menu_dock', w: 100, h: 40 });\n"
     "md.addItem({ get id() { w.removeHudItem(md); return 'a'; }, get keycode() { return 1; } });\n"
     "DBOut('dock item added'); md = null;\n",
     {"dock item added"}},
    {"MenuDockEmptiedByTheItemItInserts",
     "var md = w.addHudItem({ type: 'menu_dock', w: 100, h: 40 });\n"
     "md.addItem({ id: 'a' }); md.addItem({ id: 'b' });\n"
     "DBOut('dock item inserted at ', md.insertItemAt({ get id() { md.removeItem(0); md.removeItem(0); return 'c'; } }, 2));\n",
     {"dock item inserted at 0"}},
    // The sprite's unfocus, run by its removal, hands it back to the pool:
    // the pool lets go of it with the division.
    {"SpriteHandedBackToThePoolWhileRemoved",
     "var d = createItemByType('div'); UIBody.appendChild(d);\n"
     "var sp = new UISprite({ w: 4, h: 4, frames: [0] });\n"
     "var s = d.addSprite(sp, 1, 1); s.setSelectable(1); s.setFocused(1);\n"
     "s.onFocus = function (on) { if (!on) d.freeSprite(s); DBOut('sprite handed back'); };\n"
     "d.removeChild(s); s = null;\n"
     "setTimeout(100, function () { for (var i = 0; i < 20; ++i) d.addSprite(sp, 1, 1).setX(2);\n"
     "  DBOut('sprites ' + 'added'); });\n",
     {"sprite handed back", "sprites added"}},
};

class ZQXSelfDroppingHandlersRun : public ::testing::TestWithParam<SelfDrop> {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7");
        MakeDirs(dir / "bundle/res/res/t");
    }
    TempDir dir;
};

TEST_P(ZQXSelfDroppingHandlersRun, TheEngineRunsOn) {
    const SelfDrop& c = GetParam();
    dir.Write("bundle/res/res/t/drop.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, camera: {} } ] } }</body>\n"
              "<script>\nvar w = UIBody.getElementById('world');\n" +
                  std::string(c.script) +
                  "setTimeout(400, function () { DBOut('still ' + 'running'); exitApp(); });\n</script></html>\n");
    const Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                  "none", "--frames", "400", "--entry", "dod://res/t/drop.zml"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : c.lines)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("still running"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Handlers, ZQXSelfDroppingHandlersRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SelfDrop>& info) { return info.param.name; });

} // namespace
