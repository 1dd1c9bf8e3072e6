// An application that ends starts nothing new. The real engine, run
// headless as a child process, ends a page (exitApp, or switchApp and then
// appBack) whose items, layer, nodes, HUD items and units each run a
// callback as they are freed; each callback asks for one kind of later
// work. Every such call is refused with one line, none of the work ever
// runs, and the engine ends cleanly (the sanitizer build checks that
// nothing reaches the runtime after it is gone).
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct LateWork {
    const char* name;
    const char* script; // run by every teardown callback; spare is a UI item, hud a HUD item
    const char* line;   // the refusal's text
};

const LateWork kLateWork[] = {
    {"Timeout", "setTimeout(10, function () { DBOut('late' + ' work ran'); });", "setTimeout refused"},
    {"Interval", "setInterval(10, function () { DBOut('late' + ' work ran'); });", "setInterval refused"},
    {"Frameout", "setFrameout(1, function () { DBOut('late' + ' work ran'); });", "setFrameout refused"},
    {"LayerTimer", "layer.setFrameout(1, function () { DBOut('late' + ' work ran'); });", "setFrameout refused"},
    {"EventHandler", "addEventHandler('key', spare, function () { DBOut('late' + ' work ran'); });",
     "addEventHandler refused"},
    {"Tween", "startAni(spare, 5, 5, 20, function () { DBOut('late' + ' work ran'); }, null, 0);", "startAni refused"},
    {"Move", "startMove(spare, 1, 1, 1, 0, function () { DBOut('late' + ' work ran'); }, null);",
     "startMove refused"},
    {"Collision", "UIColide.addColide(spare, 1, 0, 0);", "UIColide.addColide refused"},
    {"NodeTween", "node.addAdTMLast('move').startAni(3, [1, 1, 1], 2);", "startAni refused"},
    {"HudFade", "hud.fadeOut(2, 0);", "fadeOut refused"},
    {"Model", "ZQX3DNode.create('dod://res/t/cube.j3d?late');", "load of dod://res/t/cube.j3d?late refused"},
    {"SoundItem", "new ZQXAudioItem().load('dod://res/t/late.wav');", "load of dod://res/t/late.wav refused"},
    {"Sound", "audio.play('dod://res/t/late.wav');", "audio.play refused"},
    {"Download", "System.download(['dod://res/t/cube.png?late'], function () { DBOut('late' + ' work ran'); });",
     "System.download refused"},
    {"Request", "var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:9/late'); x.send('');",
     "request to http://127.0.0.1:9/late refused"},
    {"Upload", "new MetaPost().post('http://127.0.0.1:9/late', function () { DBOut('late' + ' work ran'); });",
     "request to http://127.0.0.1:9/late refused"},
    {"RemoteCall", "DWREngine.executeCall('/late', 'S', 'm', { callback: function () {} });",
     "remote call refused"},
    {"DataChannel", "System.createDataChannel();", "System.createDataChannel refused"},
    {"SwitchApp", "switchApp('dod://res/t/late.zml');", "switchApp dod://res/t/late.zml refused"},
    {"AppBack", "appBack();", "appBack refused"},
};

// The callbacks the engine runs as an application ends, by kind.
const char* const kTeardownCallbacks[] = {"div", "text", "layer", "node", "hud", "clock", "unit", "aboutFree",
                                          "hidden"};

const char kEndingPage[] =
    "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
    "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, frame_update: 1, frame_time: 16,"
    " camera: {} } ] } }</body>\n<script>\n"
    "var layer = UIBody.getElementById('world');\n"
    "var g = layer.initGame({ type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 } });\n"
    "var spare = createItemByType('div'); UIBody.appendChild(spare);\n"
    "var node = ZQX3DNode.create('dod://res/t/cube.j3d'); layer.addNode(node);\n"
    "var hud = layer.addHudItem({ type: 'shape', w: 4, h: 4 });\n"
    "function late(kind) { try { WORK } catch (e) { DBOut('threw ' + e); } DBOut('ran ' + kind); }\n"
    "function onFree(kind) { return function () { late(kind); }; }\n"
    "var d = createItemByType('div'); UIBody.appendChild(d); d.onFree = onFree('div');\n"
    "var t = createItemByType('text'); UIBody.appendChild(t); t.onFree = onFree('text');\n"
    "layer.onFree = onFree('layer');\n"
    "var n = ZQX3DNode.create('dod://res/t/cube.j3d'); layer.addNode(n); n.onFree = onFree('node');\n"
    "var h = layer.addHudItem({ type: 'shape', w: 4, h: 4 }); h.onFree = onFree('hud');\n"
    "layer.addHudItem({ type: 'time', byframe: 1, onFree: onFree('clock') });\n"
    "var u = g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, pos: [1, 1, 0] }, 1);\n"
    "u.onFree = onFree('unit'); u.onAboutFree = onFree('aboutFree');\n"
    "g.addHiddenUnit({ type: 'static', unit_id: 2, pos: [1, 1, 0] }, 1).onFree = onFree('hidden');\n"
    "d = t = n = h = u = null;\n"
    "setFrameout(5, function () { DBOut('ending'); END });\n"
    "</script></html>\n";

struct Ending {
    const char* name;
    const char* end; // what the page calls to end
};
const Ending kEndings[] = {
    {"ExitApp", "exitApp();"},
    // The next application steps back at once, into this page again, which
    // switches again: each turn ends an application both ways.
    {"SwitchAppAndBack", "switchApp('dod://res/t/next.zml');"},
};

class ZQXEndingAppRun : public ::testing::TestWithParam<std::tuple<LateWork, Ending>> {
protected:
    void SetUp() override { WriteFixture3DBundle(dir, "7"); }
    TempDir dir;
};

std::string Replace(std::string text, const std::string& mark, const std::string& with) {
    const size_t at = text.find(mark);
    return at == std::string::npos ? text : text.replace(at, mark.size(), with);
}

TEST_P(ZQXEndingAppRun, TeardownCallbacksStartNothing) {
    const LateWork& work = std::get<0>(GetParam());
    const Ending& ending = std::get<1>(GetParam());
    dir.Write("bundle/res/res/t/ending.zml", Replace(Replace(kEndingPage, "WORK", work.script), "END", ending.end));
    dir.Write("bundle/res/res/t/next.zml",
              "<html><body>{ body: { items: [] } }</body>\n<script>\n"
              "setFrameout(3, function () { DBOut('stepping back'); appBack(); });\n</script></html>\n");
    const Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                  "none", "--frames", "60", "--entry", "dod://res/t/ending.zml"});
    EXPECT_EQ(r.status, 0) << SweepEnd(r.err, "ending");
    ASSERT_NE(r.err.find("ending"), std::string::npos) << r.err;
    for (const char* kind : kTeardownCallbacks)
        EXPECT_NE(r.err.find(std::string("ran ") + kind), std::string::npos) << kind << "\n" << SweepEnd(r.err, "ending");
    EXPECT_NE(r.err.find(work.line), std::string::npos) << SweepEnd(r.err, "ending");
    EXPECT_NE(r.err.find("the application is ending"), std::string::npos);
    EXPECT_EQ(r.err.find("late work ran"), std::string::npos) << SweepEnd(r.err, "late work ran");
    if (std::string(ending.name) == "SwitchAppAndBack") {
        EXPECT_NE(r.err.find("stepping back"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Work, ZQXEndingAppRun, ::testing::Combine(::testing::ValuesIn(kLateWork), ::testing::ValuesIn(kEndings)),
    [](const ::testing::TestParamInfo<std::tuple<LateWork, Ending>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
