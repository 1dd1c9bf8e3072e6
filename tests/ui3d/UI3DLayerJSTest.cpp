// The script class "ZQX3DLayer": every method of the layer, on a live layer
// and on one whose native has been freed.
#include "Layer3DFixture.h"
#include "ZQX3DNode.h"

namespace ui3_d_layer_js_test {

// Builds a live layer on the page for each test, runs script snippets against it and compares the
// text of each result with an expected literal. SetUp publishes a scene node as the global `node`
// beside the layer `it`, so table rows can use both without preparing anything. Most behaviour is
// checked through script alone; the separate tests look at native fields, at a layer already freed
// and at foreign `this` values. The freed-layer test walks this list, so its expected count of 35
// must change together with it.
const char* const kMethods[] = {
    "getCamera", "getLight", "setEnvMap", "space2Screen", "space2View", "setDefAmbient", "screen2Hud",
    "space2Hud", "hud2Space", "getParticleSys", "getSparks", "getAniSpSys", "initGame", "getGame",
    "freeGame", "getTPF", "setTPF", "getUPF", "setUPF", "addNode", "removeNode", "addHudItem", "getHudItem",
    "removeHudItem", "initHudTM", "initHudCam", "makeTop", "setTimeout", "setFrameout", "clearTimeout",
    "isPaused", "pause", "resume", "setClipPlane", "getClipPlane",
};

class UI3DLayerJS : public Layer3DFixture {
protected:
    ZQXUI3DLayer* layer = nullptr; // held by the page
    // Carries a reference of the test's own, given back in TearDown; it stays null when SetUp
    // stops at the assertion on the layer, hence the check there.
    ZQX3DNode* node = nullptr;

    // Order matters: scripts need the started application, and the HUD maker must be in place
    // before a row calls addHudItem. The node comes last because it is created from the layer's
    // render environment.
    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        ZQX3DHudItem::SetMaker(&FakeHud::Make);
        layer = ScriptLayer("var it = createItemByType('3dlayer'); it.setW(240); it.setH(160);"
                            "UIBody.appendChild(it);",
                            "it");
        ASSERT_NE(layer, nullptr);
        node = ZQX3DNode::Create(layer->lp3DEnv);
        // Global and value are rooted because setting a property may trigger a garbage collection.
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue n(CX(), JS::ObjectOrNullValue(node->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "node", n));
    }
    // Only the node is released here: the page holds the layer, so releasing that too would drop a
    // reference the test does not have.
    void TearDown() override {
        if (node) node->Release();
        Layer3DFixture::TearDown();
    }
};

// The result is compared as exact text, so strings in it keep their quotes and undefined is
// spelled out.
struct MethodCase {
    const char* name;
    const char* script; // `it` is the layer, `node` a scene node
    const char* result;
};

// Each row runs as its own test on a fresh 240 x 160 layer, so a HUD camera set by one row cannot
// leak into the next. With a 480 x 320 HUD plane the scale is 480 / 240 = 2: screen2Hud turns (10,
// 20) into (20, 40), zeroes the third value and turns the length 7 into 14. hud2Space instead
// subtracts half the plane: 10 - 240 = -230 and 20 - 160 = -140, leaving the third value at 5.
const MethodCase kCases[] = {
    {"ClassHasEveryMethod", "var names = ['getCamera','getLight','setEnvMap','space2Screen','space2View',"
                            "'setDefAmbient','screen2Hud','space2Hud','hud2Space','getParticleSys','getSparks',"
                            "'getAniSpSys','initGame','getGame','freeGame','getTPF','setTPF','getUPF','setUPF',"
                            "'addNode','removeNode','addHudItem','getHudItem','removeHudItem','initHudTM',"
                            "'initHudCam','makeTop','setTimeout','setFrameout','clearTimeout','isPaused','pause',"
                            "'resume','setClipPlane','getClipPlane'];"
                            "[names.length, names.every(function (n) { return typeof ZQX3DLayer[n] == 'function'; }),"
                            " typeof ZQX3DLayer.getW]",
     "[35, true, \"function\"]"},
    {"CameraIsOneObject", "[typeof it.getCamera(), it.getCamera() === it.getCamera()]", "[\"object\", true]"},
    {"LightsOutsideZeroToSixAreNull", "[it.getLight(7), it.getLight(-1)]", "[null, null]"},
    {"SetEnvMapAnswersNull", "it.setEnvMap('sky.png', 'res://app/')", "null"},
    {"Space2ScreenWritesBackAndAnswersTheDepth",
     "var p = [0, 0, 5]; var d = it.space2Screen(p); [typeof d, p.length, typeof p[0]]",
     "[\"number\", 3, \"number\"]"},
    {"Space2ViewWritesBackAndAnswersNothing", "var p = [1, 2, 3]; var r = it.space2View(p); [r, p.length]",
     "[undefined, 3]"},
    {"Screen2HudWithoutHudCameraChangesNothing", "var p = [10, 20, 30]; [it.screen2Hud(p, 7), p]",
     "[7, [10, 20, 30]]"},
    {"Screen2HudScalesByTheHudPlane", "it.initHudCam(480, 320); var p = [10, 20, 30]; [it.screen2Hud(p, 7), p]",
     "[14, [20, 40, 0]]"},
    {"Hud2SpaceCentresOnTheHudPlane", "it.initHudCam(480, 320); var p = [10, 20, 5]; [it.hud2Space(p), p]",
     "[0, [-230, -140, 5]]"},
    {"Hud2SpaceWithoutHudCameraChangesNothing", "var p = [10, 20, 5]; [it.hud2Space(p), p]", "[0, [10, 20, 5]]"},
    {"InitHudTMGoesBackToItemPixels", "it.initHudCam(480, 320); it.initHudTM(1, 1); var p = [10, 20, 5];"
                                      "[it.screen2Hud(p, 3), p]",
     "[3, [10, 20, 5]]"},
    {"AFlatHudPlaneIsIgnored", "it.initHudCam(480, 0); var p = [10, 20, 5]; [it.screen2Hud(p, 3), p]",
     "[3, [10, 20, 5]]"},
    {"ParticlesSparksAndSpritesHaveObjects",
     "[typeof it.getParticleSys(), typeof it.getSparks(), it.getAniSpSys().addType({name: 'coin'}),"
     " it.getAniSpSys() === it.getAniSpSys()]",
     "[\"object\", \"object\", 0, true]"},
    {"NoWorldWithoutItsLibrary", "[it.initGame({type:'sgame'}), it.initGame({}), it.initGame(5), it.getGame(),"
                                 " it.freeGame()]",
     "[null, null, null, null, undefined]"},
    {"StepLengthAndCount", "it.setTPF(33); it.setUPF(3); var a = [it.getTPF(), it.getUPF()]; it.setTPF(-4);"
                           "a.concat([it.getTPF()])",
     "[33, 3, 0]"},
    {"NodesOnlyOnceAndOnlyNodes",
     "[it.addNode(node), it.addNode(node), it.removeNode(node), it.removeNode(node), it.addNode(null),"
     " it.addNode(undefined), it.addNode({}), it.addNode(it), it.removeNode(it), it.removeNode()]",
     "[0, 0, 0, 0, -1, -1, -1, -1, -1, -1]"},
    {"HudItemsTopLevelOnly",
     "var a = it.addHudItem({type:'fake', id:'a', child:'inner'}); var inner = it.getHudItem('inner');"
     "[typeof a, it.getHudItem('a') === a, typeof inner, it.removeHudItem(inner), it.removeHudItem({}),"
     " it.removeHudItem(it), it.removeHudItem(a), it.removeHudItem(a), it.getHudItem('a'),"
     " it.addHudItem({type:'unknown'}), it.addHudItem(null)]",
     "[\"object\", true, \"object\", -1, -1, -1, 0, -1, null, null, null]"},
    {"MakeTop", "it.makeTop()", "0"},
    {"TimersGiveIdsAndClearOnce", "var t = it.setTimeout(10, function () {}, null);"
                                  "var f = it.setFrameout(1, function () {}, null);"
                                  "[t > 0, f > 0, t != f, it.clearTimeout(t), it.clearTimeout(t)]",
     "[true, true, true, 0, -1]"},
    {"PauseAndResume", "[it.isPaused(), it.pause(), it.isPaused(), it.resume(), it.isPaused()]",
     "[0, 0, 1, 0, 0]"},
    {"ClipPlanesZeroToTwo", "var q = [9, 9, 9, 9];"
                            "[it.setClipPlane(1, 1, [1, 0.5, 0, -2]), it.setClipPlane(3, 1, [1, 1, 1, 1]),"
                            " it.getClipPlane(1, q), q, it.getClipPlane(0, q), it.getClipPlane(5, q)]",
     "[0, -1, 1, [9, 9, 9, 9], 0, 0]"},
};

class UI3DLayerMethods : public UI3DLayerJS, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(UI3DLayerMethods, Answer) {
    EXPECT_EQ(h.Eval(GetParam().script), GetParam().result);
}

// The row name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Methods, UI3DLayerMethods, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MethodCase>& i) { return std::string(i.param.name); });

// Script numbers arrive as 16.16 fixed point: 0.5 becomes 32768, 0.25 becomes 16384 and 1 becomes
// kOne.
TEST_F(UI3DLayerJS, MethodsReachTheNativeState) {
    h.Eval("it.setDefAmbient(0.5, 0.25, 1); it.setClipPlane(2, 1, [1, 0.5, 0, -2]); it.makeTop();"
           "it.setEnvMap('sky.png', 'res://app')");
    EXPECT_EQ(std::vector<int>(layer->iDefAmbient, layer->iDefAmbient + 3), (std::vector<int>{32768, 16384, kOne}));
    EXPECT_EQ(std::vector<int>(layer->iClipPlanes[2].iPlane, layer->iClipPlanes[2].iPlane + 4),
              (std::vector<int>{kOne, 32768, 0, -2 * kOne}));
    // The cast makes the comparison use the address of the host base, which is the type the
    // environment's pointer is compared as.
    EXPECT_EQ(layer->lp3DEnv->lpTopLayer, static_cast<ZQX3DLayerHost*>(layer));
    EXPECT_EQ(layer->iTop, 1);
    // The base was passed without a trailing slash, so the join has to supply one.
    EXPECT_EQ(Utf8(layer->sEnvMapURL), "res://app/sky.png");
    ASSERT_NE(layer->lpEnvMap, nullptr);
    h.Eval("it.setEnvMap('', '')");
    EXPECT_EQ(layer->lpEnvMap, nullptr);
}

// The page still holds the layer after Free, so `it` remains a usable script object with no
// working native behind it.
TEST_F(UI3DLayerJS, AFreedLayersMethodsDoNothingAndAnswerUndefined) {
    layer->Free();
    std::string script = "var out = [];";
    // Every method gets the same number, function and array, so no call is left without arguments.
    for (const char* m : kMethods)
        script += std::string("out.push(it.") + m + "(0, function () {}, [1, 2, 3]));";
    // The count comes out only when every answer was undefined; a single other answer makes the
    // whole expression false.
    script += "out.every(function (v) { return v === undefined; }) && out.length";
    EXPECT_EQ(h.Eval(script), "35");
}

// Three kinds of wrong `this`: another native item, a plain object, and the class object itself in
// the last call.
TEST_F(UI3DLayerJS, ForeignThisDoesNothing) {
    EXPECT_EQ(h.Eval("[ZQX3DLayer.getTPF.call(UIBody), ZQX3DLayer.pause.call({}), ZQX3DLayer.isPaused()]"),
              "[undefined, undefined, undefined]");
}

} // namespace ui3_d_layer_js_test
