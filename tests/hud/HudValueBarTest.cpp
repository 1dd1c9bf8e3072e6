// Value bars: colours from the description, setters refusing while bound,
// easing toward the value, the unbound value's run and clamping, and the
// horizontal, vertical and ring geometry through the GL call recorder;
// a source without range and a ring without segments never divide by zero.
#include "HudValueKit.h"
#include "ZQXLogCapture.h"
#include "ZQX3DHudValueBar.h"

namespace {

class HudValueBar : public HudFixture {
protected:
    TestValueSource source;
    ZQX3DHudValueBar* Bar(const std::string& desc) { return dynamic_cast<ZQX3DHudValueBar*>(Make(desc)); }
    std::vector<ZQXGLDraw> Draws(ZQX3DHudItem* item) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = kOne;
        item->Render();
        return rec.Draws();
    }
    // x of vertex i of a draw, in whole units.
    static double X(const ZQXGLDraw& d, int i) { return d.V(i, 0) / 65536.0; }
};

TEST_F(HudValueBar, ColoursAndKeysComeFromTheDescription) {
    h.Eval("var d = {type:'bar', mode:'Ring', r_seg:8, border_r:100, border_a:200, face_g:7, back_b:9,"
           " value_full:10, value_init:4};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* bar = dynamic_cast<ZQX3DHudValueBar*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMode(), 2);
    EXPECT_EQ(bar->dwBorderColor, 0xC864FFFFu);
    EXPECT_EQ(bar->dwFaceColor, 0x6432077Fu); // border / 2, green overridden
    EXPECT_EQ(bar->dwBackColor, 0x00000009u);
    EXPECT_EQ(bar->iFullValue, 10 * kOne);
    EXPECT_EQ(bar->iValue, 4 * kOne);
    EXPECT_EQ(bar->iShownValue, 4 * kOne);
    EXPECT_EQ(bar->iVertices.size(), 18u * 3); // (8 + 1) x 2 points
    // The back keys and the values stay for the script object.
    EXPECT_EQ(EvalOn(bar, "[it.back_b, it.value_full, it.r_seg, it.border_r]"), "[9, 10, undefined, undefined]");
    bar->Release();
    bar = Bar("{type:'bar'}");
    EXPECT_EQ(bar->dwBorderColor, 0xFFFFFFFFu);
    EXPECT_EQ(bar->dwFaceColor, 0x7F7F7F7Fu);
    EXPECT_EQ(bar->dwBackColor, 0u);
    bar->Release();
}

TEST_F(HudValueBar, SettersRefuseWhileBoundAndGettersReadTheSource) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', value_full:10}");
    EXPECT_EQ(EvalOn(bar, "[it.setValue(2.5), it.setFullValue(20), it.setValueSpeed(1), it.setValueFactor(0.5)]"),
              "[0, 0, 0, 0]");
    source.values[3] = 7 * kOne;
    source.fulls[3] = 50 * kOne;
    source.BindToHud(bar, 3);
    EXPECT_EQ(bar->iShownValue, 7 * kOne); // read at once
    EXPECT_EQ(EvalOn(bar, "[it.setValue(1), it.setFullValue(1), it.setValueSpeed(0), it.setValueFactor(0.25)]"),
              "[-1, -1, -1, 0]");
    EXPECT_EQ(EvalOn(bar, "[it.getValue(), it.getFullValue(), it.getValueSpeed(), it.getValueFactor()]"),
              "[7, 50, 1, 0.25]");
    EXPECT_EQ(EvalOn(bar, "it.unbindValue()"), "0");
    EXPECT_EQ(source.BoundItems().Num(), 0); // the source forgot it too
    EXPECT_EQ(EvalOn(bar, "[it.getValue(), it.getFullValue()]"), "[2.5, 20]");
    // Bad arguments are refused with a log line and change nothing.
    LogCapture log;
    EXPECT_EQ(EvalOn(bar, "[it.setValue('full'), it.setFullValue(), it.setValueSpeed(Infinity),"
                          " it.setValueFactor(NaN)]"),
              "[-1, -1, -1, -1]");
    EXPECT_EQ(EvalOn(bar, "[it.getValue(), it.getFullValue(), it.getValueSpeed(), it.getValueFactor()]"),
              "[2.5, 20, 1, 0.25]");
    EXPECT_TRUE(log.Has("Javascript warning: can't convert full to a finite number; nothing changed"))
        << log.Joined();
    EXPECT_TRUE(log.Has("can't convert Infinity to a finite number; nothing changed")) << log.Joined();
    bar->Release();
}

TEST_F(HudValueBar, TheShownValueEasesByTheFactor) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar'}");
    source.values[0] = 64 * kOne;
    source.fulls[0] = 100 * kOne;
    bar->SetValueFactor(16384);
    source.BindToHud(bar, 0);
    source.values[0] = 0;
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        bar->Update();
        shown.push_back(bar->iShownValue / kOne);
    }
    EXPECT_EQ(shown, (std::vector<int>{48, 36, 27})); // a quarter of the rest each frame
    bar->SetValueFactor(0);
    bar->Update();
    EXPECT_EQ(bar->iShownValue, 0);
    bar->Release();
}

TEST_F(HudValueBar, AnUnboundValueRunsWithinZeroAndFull) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', value_full:2, value_init:0.5}");
    bar->SetValueSpeed(-kOne);
    bar->Update();
    EXPECT_EQ(bar->iValue, 0);
    bar->Update();
    EXPECT_EQ(bar->iValue, 0);
    EXPECT_EQ(bar->iShownValue, 0); // no factor: it follows at once
    bar->SetValue(1); // one raw unit left: below 1 after the step is 0
    bar->SetValueSpeed(-1);
    bar->Update();
    EXPECT_EQ(bar->iValue, 0);
    bar->SetValueSpeed(3 * kOne);
    bar->Update();
    EXPECT_EQ(bar->iValue, 2 * kOne);
    EXPECT_TRUE(Draws(bar).empty()); // unbound bars are not drawn
    bar->Release();
}

TEST_F(HudValueBar, HorizontalBarsDrawBackgroundFaceAndBorder) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', w:100, h:10, anchor_h:1, back_a:255, back_r:1, face_r:2,"
                                " border_r:3}");
    source.mins[0] = 10 * kOne;
    source.fulls[0] = 50 * kOne;
    source.values[0] = 20 * kOne;
    source.BindToHud(bar, 0);
    std::vector<ZQXGLDraw> d = Draws(bar);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].iColor[0], 1 << 8);
    EXPECT_EQ(d[0].iColor[3], 65535);
    EXPECT_EQ(X(d[0], 0), -50);
    EXPECT_EQ(X(d[0], 1), 50);
    EXPECT_EQ(d[1].iColor[0], 2 << 8);
    EXPECT_EQ(X(d[1], 1), -25); // a quarter of the way from the minimum
    EXPECT_EQ(d[2].iMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(d[2].iCount, 5);
    EXPECT_EQ(d[2].iColor[0], 3 << 8);
    source.values[0] = 10 * kOne; // at the minimum: the face has no width
    bar->Update();
    d = Draws(bar);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(X(d[1], 1), X(d[1], 0));
    LogCapture log;
    EXPECT_EQ(log.Count("HUD bar:"), 0u) << log.Joined();
    source.fulls[0] = 10 * kOne; // no range: no face, and the log says why, once
    d = Draws(bar);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_STRIP));
    Draws(bar);
    EXPECT_EQ(log.Count("HUD bar: its game value's full value equals its minimum (10; a hit-point record without "
                        "full?), so only the outline is drawn"),
              1u)
        << log.Joined();
    bar->Release();
}

// With fading on, the size factor shapes the bar within the icon's bounds,
// on top of the item's own scaling of its drawing.
TEST_F(HudValueBar, AFadingBarTakesItsSizeFactorWithinItsBounds) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', w:100, h:10, max_w:120, fade:1, fade_size:0.5}");
    source.fulls[0] = kOne;
    source.values[0] = kOne;
    source.BindToHud(bar, 0);
    bar->iSize = 2 * kOne;
    std::vector<ZQXGLDraw> d = Draws(bar);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(X(d[0], 1), 120); // 200 clamped to the maximum
    EXPECT_EQ(d[0].V(2, 1), 20 * kOne);
    EXPECT_EQ(d[0].iModelView[0], 2 * kOne); // and the item's scale
    bar->iFade = 0;
    d = Draws(bar);
    EXPECT_EQ(X(d[0], 1), 100);
    bar->Release();
}

TEST_F(HudValueBar, VerticalBarsFillFromTheTop) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', mode:1, w:10, h:80, anchor_h:2, face_a:128}");
    source.fulls[0] = 4 * kOne;
    source.values[0] = kOne;
    source.BindToHud(bar, 0);
    layer->lp3DEnv->iHudAlpha = kOne / 2; // not applied in this mode
    ZQXGLRecorder rec;
    bar->Render();
    const std::vector<ZQXGLDraw>& d = rec.Draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].iVertices, (std::vector<GLfixed>{0, 0, 0, 10 * kOne, 0, 0, 10 * kOne, 20 * kOne, 0, 0, 20 * kOne, 0}));
    EXPECT_EQ(d[0].iColor[3], 128 << 8);
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(d[1].V(2, 1), 80 * kOne);
    bar->Release();
}

TEST_F(HudValueBar, RingsDrawAStripOfSegmentsAndTheWholeOutline) {
    ZQX3DHudValueBar* bar = Bar("{type:'bar', mode:'r', r_seg:8, r_inner:10, r_outer:20, r_start:0,"
                                " r_end:6.2831853}");
    source.fulls[0] = kOne;
    source.values[0] = kOne;
    source.BindToHud(bar, 0);
    std::vector<ZQXGLDraw> d = Draws(bar);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLE_STRIP));
    ASSERT_EQ(d[0].iCount, 18); // 9 inner and 9 outer points
    EXPECT_NEAR(X(d[0], 0), 10, 0.01);
    EXPECT_NEAR(X(d[0], 1), 20, 0.01);
    EXPECT_NEAR(X(d[0], 8), -10, 0.01); // half way round
    EXPECT_NEAR(X(d[0], 16), 10, 0.01); // and back: a full annulus
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_LOOP));
    ASSERT_EQ(d[1].iCount, 18);
    EXPECT_NEAR(X(d[1], 8), 10, 0.01);  // the last inner point ...
    EXPECT_NEAR(X(d[1], 9), 20, 0.01);  // ... then the outer points backwards
    source.values[0] = 0;               // empty: the strip has no sweep, the outline stays
    bar->Update();
    d = Draws(bar);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].iCount, 18);
    EXPECT_NEAR(X(d[0], 16), 10, 0.01);
    EXPECT_NEAR(d[1].V(12, 1) / 65536.0, -20 * 0.7071, 0.05);
    bar->Release();
}

TEST_F(HudValueBar, RingsWithoutSegmentsDrawNothing) {
    for (const char* seg : {"0", "-3"}) {
        ZQX3DHudValueBar* bar = Bar(std::string("{type:'bar', mode:2, r_inner:1, r_outer:2, r_seg:") + seg + "}");
        source.fulls[0] = kOne;
        source.BindToHud(bar, 0);
        EXPECT_TRUE(Draws(bar).empty()) << seg;
        EXPECT_TRUE(bar->iVertices.empty());
        bar->Release();
    }
    ZQX3DHudValueBar* huge = Bar("{type:'bar', mode:2, r_seg:2000000000}");
    EXPECT_EQ(huge->iVertices.size(), size_t(ZQX3DHudValueBar::kMaxSegments + 1) * 2 * 3);
    huge->Release();
}

} // namespace
