// Touches reaching the top 3D layer's HUD items through the UI environment,
// and the 3D division's GL state around its children.
#include <GLES/gl.h>

#include "Layer3DFixture.h"
#include "ZQXUI3DDiv.h"

namespace ui3_d_touch_and_div_test {

// SetUp puts a 240 x 160 layer at (30, 40) on the page, with a mouse handler that logs the touches
// no HUD item took. Each test adds fake HUD items, taps at an offset from the layer's corner, then
// compares two records: the trace the items share and the script's "mouse" array.
class UI3DTouch : public Layer3DFixture {
protected:
    ZQXUI3DLayer* layer = nullptr; // held by the page
    // The layer's top-left corner in screen pixels, so a tap at o.x + 10 is 10 pixels into the
    // layer.
    ZQXPoint o;

    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        // Has to be in place before Hud() is called, since the 'fake' descriptions rely on it.
        ZQX3DHudItem::SetMaker(&FakeHud::Make);
        // The handler logs only pass 1, so a touch offered in two passes counts once, and it
        // returns false so that it never takes the touch itself.
        layer = ScriptLayer("var l = createItemByType('3dlayer'); l.setX(30); l.setY(40); l.setW(240); l.setH(160);"
                            "UIBody.appendChild(l); var mouse = [];"
                            "addEventHandler('mouse', UIBody, function (p, phase, x, y, e, pass) {"
                            "  if (pass == 1) mouse.push(phase); return false; }, null);",
                            "l");
        ASSERT_NE(layer, nullptr);
        h.Step();
        o = ZQXPoint(0, 0);
        layer->Local2Screen(o);
    }
    FakeHud* Hud(const std::string& desc) { return AddHud(layer, desc); }
    // The touches the HUD items saw (their paints left out).
    static std::vector<std::string> Touches() {
        std::vector<std::string> out;
        for (const std::string& t : Trace())
            if (t.find(" touch ") != std::string::npos) out.push_back(t);
        return out;
    }
    // A whole tap: pen codes 2 and 3 reach the items and the page as phases 0 and 2.
    void Tap(int x, int y) {
        h.Pen(2, x, y);
        h.Pen(3, x, y);
        h.Step();
    }
};

TEST_F(UI3DTouch, TheTopLayerOffersTouchesFrontToBackThenBackToFront) {
    FakeHud* a = Hud("{type:'fake', id:'a'}");
    Hud("{type:'fake', id:'mute', ui_event:0}");
    Hud("{type:'fake', id:'b'}");
    layer->MakeTop();
    Trace().clear();
    Tap(o.x + 10, o.y + 5);
    // The number ending each entry is the pass: 0 runs a, b and 1 runs b, a. Two pen events of two
    // passes each make eight entries, and 'mute' is in none of them because of its ui_event of 0.
    EXPECT_EQ(Touches(), (std::vector<std::string>{"hud a touch 0", "hud b touch 0", "hud b touch 1", "hud a touch 1",
                                                 "hud a touch 0", "hud b touch 0", "hud b touch 1",
                                                 "hud a touch 1"}));
    ASSERT_EQ(a->touches.size(), 4u);
    EXPECT_EQ(a->touches[0], (std::vector<int>{0, 10, 5, 1, 0})); // item pixels
    // Entries 0 and 1 are the two passes of the pen going down, so entry 2 is the first of the pen
    // going up, phase 2.
    EXPECT_EQ(a->touches[2][0], 2);
    EXPECT_EQ(h.Eval("mouse"), "[0, 2]"); // nothing took them: the handlers' second sweep runs
}

TEST_F(UI3DTouch, HudUnitsFollowTheHudPlaneAndATakenTouchStopsThere) {
    FakeHud* a = Hud("{type:'fake', id:'a', take:1}");
    Hud("{type:'fake', id:'b'}");
    Apply(layer, "{hud_size:[480, 320, 1], top_layer:true}");
    EXPECT_EQ(layer->iHudW, 480 * kOne);
    Trace().clear();
    Tap(o.x + 10, o.y + 5);
    // One entry for each pen event: a takes it in pass 0, so neither b nor pass 1 nor the page's
    // handler gets it.
    EXPECT_EQ(Touches(), (std::vector<std::string>{"hud a touch 0", "hud a touch 0"}));
    // The plane is 480 x 320 over an item of 240 x 160, a ratio of 2, so (10, 5) arrives as (20,
    // 10).
    EXPECT_EQ(a->touches[0], (std::vector<int>{0, 20, 10, 1, 0}));
    EXPECT_EQ(h.Eval("mouse"), "[]");
    Apply(layer, "{hud_size:[100, 100, 0]}"); // back to item pixels, the size kept
    EXPECT_EQ(layer->lpHudCamera, nullptr);
    EXPECT_EQ(layer->iHudW, 480 * kOne);
}

TEST_F(UI3DTouch, APausedOrNonTopLayerTakesNoTouch) {
    Hud("{type:'fake', id:'a', take:1}");
    Tap(o.x + 10, o.y + 5); // not the top layer
    layer->MakeTop();
    layer->Pause();
    Tap(o.x + 10, o.y + 5);
    EXPECT_TRUE(Touches().empty());
    // Both taps passed the items by and reached the page, two phases each.
    EXPECT_EQ(h.Eval("mouse"), "[0, 2, 0, 2]");
    layer->Resume();
    // Called directly, without the pen: the resumed layer answers 1 because a takes the touch.
    EXPECT_EQ(layer->OnTouchEvent(1, o.x, o.y, 0, 0), 1);
}

TEST_F(UI3DTouch, ALayerWithoutASizeKeepsTouchesInPixels) {
    FakeHud* a = Hud("{type:'fake', id:'a'}");
    Apply(layer, "{hud_size:[480, 320, 1]}");
    // With a size of zero there is no ratio between plane and item, so (7, 9) arrives unscaled in
    // spite of the 480 x 320 plane.
    layer->iSize = ZQXPoint(0, 0);
    layer->OnTouchEvent(0, o.x + 7, o.y + 9, 0, 0);
    EXPECT_EQ(a->touches.at(0), (std::vector<int>{0, 7, 9, 0, 0}));
    ZQXFXVECTOR p = {kOne, kOne, kOne};
    EXPECT_EQ(layer->Screen2Hud(p, 3 * kOne), 3 * kOne); // ratio 1.0
}

TEST_F(UI3DTouch, AttributesOfTheWrongKindAreTakenAndIgnored) {
    const int lod = layer->lp3DEnv->iDefLODDist;
    Apply(layer, "{camera:5, particles:'x', sparks:null, hud_size:{}, top_layer:false, audio_range:2,"
                 " lod_range:3.5}");
    EXPECT_EQ(layer->iTop, 0);
    EXPECT_EQ(layer->lpHudCamera, nullptr);
    // The range is kept squared: 2 is stored as 4.
    EXPECT_EQ(layer->iAudioRange2, 4 * kOne);
    // The old distance has to differ from 3.5, or the next check would pass without any change.
    EXPECT_NE(lod, 7 * kOne / 2);
    EXPECT_EQ(layer->lp3DEnv->iDefLODDist, 7 * kOne / 2);
    JS::RootedObject obj(CX(), layer->GetJSObject(1));
    // Starts as true so that only an answer written by the call can pass the check below.
    bool has = true;
    ASSERT_TRUE(JS_HasProperty(CX(), obj, "camera", &has));
    EXPECT_FALSE(has); // consumed: not copied onto the script object
}

// ---- The 3D division ----

class UI3DDivTest : public Layer3DFixture {
protected:
    ZQXUI3DDiv* div = nullptr;

    void SetUp() override {
        Layer3DFixture::SetUp();
        gl = true;
        Start();
        div = dynamic_cast<ZQXUI3DDiv*>(h.env->CreateItemByType(ZQXString("3ddiv")));
        ASSERT_NE(div, nullptr);
        div->SetSize(ZQXPoint(100, 50));
    }
    void TearDown() override {
        // TearDown runs even when SetUp's assertion failed, so div may still be null; the test's
        // reference goes before the fixture is taken down.
        if (div) div->Release();
        Layer3DFixture::TearDown();
    }
};

std::vector<int> Ints(GLenum what, int n) {
    // Sixteen entries hold the largest state read here, a matrix; GL writes as many as the state
    // has, whatever n is, and the rest is cut off afterwards.
    std::vector<int> v(16, -1);
    glGetIntegerv(what, v.data());
    v.resize(n);
    return v;
}

std::vector<int> Fixed(GLenum what, int n) {
    std::vector<int> v(16, -1);
    glGetFixedv(what, v.data());
    v.resize(n);
    return v;
}

TEST_F(UI3DDivTest, ClearsItsViewportAndPutsTheTwoDimensionalStateBack) {
    glViewport(0, 0, 320, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthox(0, 320 * kOne, 480 * kOne, 0, -kOne, kOne);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A recognisable offset, read back at the end as entry 12, the x translation of a column-major
    // matrix.
    glTranslatex(3 * kOne, 0, 0);
    const std::vector<int> projection = Fixed(GL_PROJECTION_MATRIX, 16);
    const int depth = Ints(GL_MODELVIEW_STACK_DEPTH, 1)[0];
    div->dwBackGroundColor = 0x80FF0000u;
    h.env->Get3DEnv()->iCurTexture = 5;
    ZQXPoint at(5, 6);
    div->EnterCQD(nullptr, at);
    EXPECT_EQ(Ints(GL_VIEWPORT, 4), (std::vector<int>{5, 6, 100, 50})); // the point as given
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Each channel is scaled by 256 in 16.16 fixed point: red 255 gives 65280, just short of 1.0,
    // and alpha 0x80 gives 32768.
    EXPECT_EQ(Fixed(GL_COLOR_CLEAR_VALUE, 4), (std::vector<int>{65280, 0, 0, 32768}));
    EXPECT_EQ(Ints(GL_MODELVIEW_STACK_DEPTH, 1)[0], depth + 1);
    // The remembered texture 5 is forgotten, so the 3D code can't take it as still bound.
    EXPECT_EQ(h.env->Get3DEnv()->iCurTexture, ZQX3DEnv::kTextureUnknown);
    // Overwrites the matrix on top of the stack; the offset survives only because EnterCQD pushed
    // a copy that ExitCQD pops.
    glLoadIdentity(); // the children move the model-view matrix
    div->ExitCQD(nullptr, at);
    EXPECT_EQ(Ints(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 320, 480}));
    EXPECT_EQ(Fixed(GL_PROJECTION_MATRIX, 16), projection);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Ints(GL_MATRIX_MODE, 1)[0], GL_MODELVIEW);
    EXPECT_EQ(Ints(GL_MODELVIEW_STACK_DEPTH, 1)[0], depth);
    EXPECT_EQ(Fixed(GL_MODELVIEW_MATRIX, 16)[12], 3 * kOne);
}

TEST_F(UI3DDivTest, AnOpaqueBlackBackgroundClearsOnlyDepth) {
    glViewport(0, 0, 320, 480);
    const struct {
        // Opaque black must leave the blue laid down before it, while red must replace it: 65280 /
        // 65536 of 255 is 254, for alpha as well.
        unsigned long background;
        Rgba want;
    } cases[] = {{0xFF000000u, {0, 0, 255, 255}}, {0xFFFF0000u, {254, 0, 0, 254}}}; // 255 * 256 of 65536
    for (const auto& c : cases) {
        glClearColorx(0, 0, kOne, kOne);
        glClear(GL_COLOR_BUFFER_BIT);
        div->dwBackGroundColor = c.background;
        ZQXPoint at(0, 0);
        div->EnterCQD(nullptr, at);
        div->ExitCQD(nullptr, at);
        EXPECT_EQ(h.Pixel(10, 480 - 10), c.want) << std::hex << c.background; // GL's bottom-left corner
    }
}

TEST_F(UI3DDivTest, ScriptsSeeAReadOnlyDriverAndTheDivisionDrawsInAPage) {
    // Outside strict mode the assignment and the delete fail silently, so the script runs on and
    // reads the value 1 unchanged.
    EXPECT_EQ(h.Eval("var d = createItemByType('3ddiv'); d.setW(50); d.setH(50); UIBody.appendChild(d);"
                     "d.DRIVER = 5; delete d.DRIVER; var p = Object.getOwnPropertyDescriptor(d, 'DRIVER');"
                     "[d.DRIVER, p.writable, p.configurable, p.enumerable]"),
              "[1, false, false, true]");
    // Paints the page with the division in it; the viewport must be the whole screen's again
    // afterwards.
    h.Step();
    EXPECT_EQ(Ints(GL_VIEWPORT, 4), (std::vector<int>{0, 0, 320, 480}));
}

} // namespace ui3_d_touch_and_div_test
