// Cool-down icons: mode parsing, default colours, the unbound climb with its
// one "onValEvent" (none when the value lands exactly on full), following a
// bound source, the looks of mode 3 and the split and sweep geometry
// through the GL call recorder; zero full values never divide by zero.
#include "HudValueKit.h"
#include "ZQX3DHudCDIcon.h"

namespace hud_cd_icon_test {

// Builds cool-down icons from script text, moves their value by updates, script calls or a bound
// TestValueSource, and then checks fields, script results or recorded draws. CD makes an icon that
// needs no picture, while Textured also confirms that its texture has loaded, without which a
// render would record nothing. Values given in script are scaled by kOne, but those of a source
// are taken raw. The tables for modes, climbs and sweeps feed parameterised tests, one case each.
// Every test releases its icons, and a source must outlive the icons bound to it.
class HudCDIcon : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        h.dir.Write("res/a.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    }
    ZQX3DHudCDIcon* CD(const std::string& desc) { return dynamic_cast<ZQX3DHudCDIcon*>(Make(desc)); }
    // A loaded icon of the description (which must name no texture).
    ZQX3DHudCDIcon* Textured(const std::string& keys) {
        ZQX3DHudCDIcon* icon = CD("{type:'cdicon', tex:'res://a.png', tex_w:1, tex_h:1, " + keys + "}");
        EXPECT_TRUE(TexturesLoaded(h, layer, {icon}));
        return icon;
    }
    // Full environment alpha keeps the recorded colours equal to the icon's own. The list is
    // returned by value because the recorder ends with this call.
    std::vector<ZQXGLDraw> Draws(ZQX3DHudItem* item) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = kOne;
        item->Render();
        return rec.Draws();
    }
};

struct ModeCase {
    const char* name;
    // Pasted unquoted into the description, so a string mode carries its own quotes: 'v' is a
    // string and 3 a number.
    const char* mode; // script text
    int want;
};

// Only the first letter counts, in either case. An unknown letter or an empty string leaves the
// mode the icon started with, which is 0.
const ModeCase kModes[] = {
    {"IntegerZero", "0", 0},       {"IntegerThree", "3", 3},    {"UpperCaseRing", "'Radial'", 2},
    {"IconSwap", "'icons'", 3},    {"Vertical", "'v'", 1},      {"Horizontal", "'H'", 0},
    {"OtherLetterKeeps", "'x'", 0}, {"EmptyKeeps", "''", 0},
};

class HudCDIconMode : public HudCDIcon, public testing::WithParamInterface<ModeCase> {};

TEST_P(HudCDIconMode, ModesComeFromIntegersOrFirstLetters) {
    ZQX3DHudCDIcon* icon = CD(std::string("{type:'cdicon', mode:") + GetParam().mode + "}");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetMode(), GetParam().want);
    icon->Release();
}

// The case name becomes part of the test's name, so it must be unique in its table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Modes, HudCDIconMode, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_F(HudCDIcon, DarkAndLightColoursDefaultFromTheIconColour) {
    h.Eval("var d = {type:'cdicon', color_r:200, color_g:100, color_b:40, color_a:201, color_lb:7, mode:2,"
           " val_full:10, charge_gap:0.5, state_ready:{w:9}};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* icon = dynamic_cast<ZQX3DHudCDIcon*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(icon, nullptr);
    // The colours are packed as alpha, red, green, blue. 200, 100 and 40 divided by 4 give 0x32,
    // 0x19 and 0x0A, and alpha 201 stays 0xC9. In the light colour 201 / 2 is cut to 100, or 0x64.
    EXPECT_EQ(icon->dwDarkColor, 0xC932190Au); // r, g, b / 4, alpha kept
    EXPECT_EQ(icon->dwLightColor, 0x64C86407u); // alpha / 2, blue overridden
    EXPECT_EQ(icon->iFullVal, 10 * kOne);
    EXPECT_EQ(icon->iChargeGap, kOne / 2);
    EXPECT_EQ(icon->iValSpeed, 6553); // the default
    EXPECT_EQ(icon->iReadyLook.w, 9 * kOne);
    // With no state_charge block, the charge look takes the icon's own colour.
    EXPECT_EQ(icon->iChargeLook.color, icon->dwColor);
    // Only the mode is consumed: the rest reaches the script object.
    EXPECT_EQ(EvalOn(icon, "[it.color_lb, it.val_full, it.mode]"), "[7, 10, undefined]");
    icon->Release();
}

struct ClimbCase {
    const char* name;
    const char* keys;
    std::vector<int> values; // after each update, whole units
    int events;
};

// The event marks a step that would pass full: 9 + 3 is cut to 10 and raises it, while 5 + 5 lands
// on 10 and does not. A value that starts above full is neither cut back nor reported, so 7 of 4
// stays 7.
const ClimbCase kClimbs[] = {
    {"OvershootClampsWithOneEvent", "val_full:10, val_speed:3, val_cur:0", {3, 6, 9, 10, 10}, 1},
    {"ExactLandingRaisesNone", "val_full:10, val_speed:5, val_cur:0", {5, 10, 10}, 0},
    {"AlreadyFullStays", "val_full:4, val_speed:3, val_cur:7", {7, 7}, 0},
    {"NoFullNeverClimbs", "val_speed:3", {0, 0}, 0},
};

class HudCDIconClimb : public HudCDIcon, public testing::WithParamInterface<ClimbCase> {};

TEST_P(HudCDIconClimb, UnboundValuesClimbAtTheirSpeed) {
    const ClimbCase& c = GetParam();
    ZQX3DHudCDIcon* icon = CD(std::string("{type:'cdicon', ") + c.keys +
                              ", onValEvent: function (a, b, c) { events.push([a, b, c]); }}");
    ASSERT_NE(icon, nullptr);
    // The handler looks up events when it runs, so creating the array after the icon is fine as
    // long as it comes before the first update.
    h.Eval("var events = [];");
    std::vector<int> seen;
    for (size_t i = 0; i < c.values.size(); ++i) {
        icon->Update();
        seen.push_back(icon->GetCurVal() / kOne);
    }
    EXPECT_EQ(seen, c.values);
    EXPECT_EQ(h.Eval("events.length"), std::to_string(c.events));
    if (c.events) {
        EXPECT_EQ(h.Eval("events[0].join()"), "\"0,0,0\"");
    }
    icon->Release();
}

INSTANTIATE_TEST_SUITE_P(Climbs, HudCDIconClimb, testing::ValuesIn(kClimbs),
                         [](const testing::TestParamInfo<ClimbCase>& i) { return std::string(i.param.name); });

TEST_F(HudCDIcon, AHandlerRestartsTheChargeFromItsEvent) {
    ZQX3DHudCDIcon* icon = CD("{type:'cdicon', val_full:2, val_speed:1.5,"
                              " onValEvent: function () { this.setCurVal(0); }}");
    icon->Update(); // 1.5
    // The step reaches 3.0, beyond the full value of 2. The 0 set by the handler must survive, so
    // cutting the value to full has to happen before the handler is called, not after it.
    icon->Update(); // past full: the handler restarts
    EXPECT_EQ(icon->GetCurVal(), 0);
    EXPECT_EQ(EvalOn(icon, "[it.isFull(), it.getFullVal(), it.getValSpeed(), it.getMode()]"), "[0, 2, 1.5, 0]");
    // Setting a value does not limit it to full: 1.25 of 1 is kept and counts as full. A negative
    // speed is accepted too.
    EvalOn(icon, "it.setFullVal(1); it.setCurVal(1.25); it.setValSpeed(-1)");
    EXPECT_EQ(EvalOn(icon, "[it.isFull(), it.getCurVal()]"), "[1, 1.25]");
    EvalOn(icon, "it.setCurVal('x'); it.setFullVal(); it.setValSpeed(NaN)"); // bad: nothing changes
    EXPECT_EQ(EvalOn(icon, "[it.getCurVal(), it.getFullVal(), it.getValSpeed()]"), "[1.25, 1, -1]");
    icon->Release();
}

TEST_F(HudCDIcon, ABoundIconFollowsItsSourceEachFrame) {
    TestValueSource source;
    source.values[1] = 0;
    source.fulls[1] = 100;
    ZQX3DHudCDIcon* icon = CD("{type:'cdicon', val_full:10, val_speed:3}");
    source.values[1] = 40;
    source.BindToHud(icon, 1);
    EXPECT_EQ(icon->GetCurVal(), 40); // read at once
    EXPECT_EQ(icon->GetGameValueSource(), &source);
    // One update takes over both numbers from the source. The raw 100 replaces the described full
    // value of 10 * kOne, and val_speed plays no part while bound, since the value jumps from 40
    // straight to 100.
    source.values[1] = 100;
    icon->Update();
    EXPECT_EQ(icon->GetCurVal(), 100);
    EXPECT_EQ(icon->GetFullVal(), 100);
    source.UnbindFmHud(icon);
    EXPECT_EQ(icon->GetGameValueSource(), nullptr);
    icon->Release();
    EXPECT_EQ(source.BoundItems().Num(), 0);
}

TEST_F(HudCDIcon, TheSwapShowsTheChargeLookUntilTheSourceReachesTheGap) {
    TestValueSource source;
    ZQX3DHudCDIcon* icon = Textured("mode:'i', w:10, h:10, charge_gap:5, state_charge:{color_r:0, w:20},"
                                    " state_ready:{color_g:0, w:30}");
    std::vector<ZQXGLDraw> d = Draws(icon);
    ASSERT_EQ(d.size(), 1u); // unbound: charging
    EXPECT_EQ(d[0].iColor[0], 0);
    EXPECT_EQ(d[0].V(1, 0), 20 * kOne);
    source.BindToHud(icon, 0);
    // No update runs between this change and the draw, so the render itself must read the source.
    // One raw step below the gap still shows the charge look, and the gap itself already shows the
    // ready look.
    source.values[0] = 5 * kOne - 1;
    EXPECT_EQ(Draws(icon)[0].iColor[0], 0);
    source.values[0] = 5 * kOne;
    d = Draws(icon);
    EXPECT_EQ(d[0].iColor[1], 0);
    EXPECT_EQ(d[0].V(1, 0), 30 * kOne);
    icon->Release();
}

TEST_F(HudCDIcon, TheSplitCutsTheIconAtTheFilledFraction) {
    ZQX3DHudCDIcon* icon = Textured("mode:0, w:20, h:40, anchor_h:1, val_full:4, val_cur:1, val_speed:0");
    const std::vector<ZQXGLDraw> d = Draws(icon);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLES));
    // A value of 1 out of 4 cuts the height of 40 at 10. The horizontal anchor centres the width
    // of 20 on 0, and the top stays at 0 because no vertical anchor is given.
    const int x0 = -10 * kOne, x1 = 10 * kOne, ym = 10 * kOne, y1 = 40 * kOne;
    // Two triangles above the cut (0 .. 10), two below it (10 .. 40).
    EXPECT_EQ(d[0].IndexedVertices(), (std::vector<GLfixed>{x0, 0,  0, x1, 0,  0, x1, ym, 0, x0, 0,  0, x1, ym, 0, x0, ym, 0,
                                                    x0, ym, 0, x1, ym, 0, x1, y1, 0, x0, ym, 0, x1, y1, 0, x0, y1, 0}));
    icon->SetFullVal(0); // nothing to divide by: nothing drawn
    EXPECT_TRUE(Draws(icon).empty());
    icon->Release();
}

// The sweep runs clockwise from twelve o'clock. Its fan holds the centre, the twelve o'clock
// point, each corner reached so far and the end point. Half passes the two right corners, so it
// has 5 vertices. At an eighth the end falls on the top right corner, and both are counted, which
// makes 4.
struct SweepCase {
    const char* name;
    int cur, full; // whole units
    int count;     // vertices of the light fan; 0: one whole quad only
    GLfixed endX, endY; // the fan's last vertex, whole units
};

// A 40 x 40 icon anchored at its centre: top -20, right 20.
const SweepCase kSweeps[] = {
    {"Empty", 0, 8, 3, 0, -20},
    {"Eighth", 1, 8, 4, 20, -20},
    {"QuarterEndsMidRight", 2, 8, 4, 20, 0},
    {"Half", 4, 8, 5, 0, 20},
    {"ThreeQuarters", 6, 8, 6, -20, 0},
    {"SevenEighths", 7, 8, 7, -20, -20},
    {"FullIsOneQuad", 8, 8, 0, 0, 0},
    {"NoFullIsOneQuad", -1, 0, 0, 0, 0},
};

class HudCDIconSweep : public HudCDIcon, public testing::WithParamInterface<SweepCase> {};

TEST_P(HudCDIconSweep, TheSweepEndsWhereTheFractionPoints) {
    const SweepCase& c = GetParam();
    ZQX3DHudCDIcon* icon = Textured("mode:'r', w:40, h:40, anchor_h:1, anchor_v:1, val_speed:0, color_r:9,"
                                    " color_dr:1, color_lr:2, val_cur:" + std::to_string(c.cur) +
                                    ", val_full:" + std::to_string(c.full));
    const std::vector<ZQXGLDraw> d = Draws(icon);
    // The dark quad is drawn first and the light fan over it. At full, or with no full value, a
    // single quad in the icon colour replaces both.
    ASSERT_EQ(d.size(), c.count ? 2u : 1u);
    EXPECT_EQ(d[0].iCount, 4);
    EXPECT_EQ(d[0].iColor[0], (c.count ? 1 : 9) << 8); // dark under the sweep, else the icon colour
    if (c.count) {
        const ZQXGLDraw& fan = d[1];
        EXPECT_EQ(fan.iColor[0], 2 << 8);
        // This must stop the test on a mismatch, because the checks below use c.count to index the
        // last vertex.
        ASSERT_EQ(fan.iCount, c.count);
        EXPECT_EQ(fan.V(0, 0), 0); // the centre, then twelve o'clock
        EXPECT_EQ(fan.V(1, 1), -20 * kOne);
        EXPECT_NEAR(fan.V(c.count - 1, 0), c.endX * kOne, 64); // the tangent table's rounding
        EXPECT_NEAR(fan.V(c.count - 1, 1), c.endY * kOne, 64);
    }
    icon->Release();
}

INSTANTIATE_TEST_SUITE_P(Sweeps, HudCDIconSweep, testing::ValuesIn(kSweeps),
                         [](const testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.name); });

TEST_F(HudCDIcon, ModeOneAndAMissingTextureDrawNothing) {
    // The texture is loaded here, so only the mode can explain the empty draw. The second icon
    // reverses this: mode 2 does draw, but it has no texture.
    ZQX3DHudCDIcon* icon = Textured("mode:'v', w:10, h:10, val_full:1");
    EXPECT_TRUE(Draws(icon).empty());
    icon->Release();
    icon = CD("{type:'cdicon', mode:2, w:10, h:10, val_full:1}");
    EXPECT_TRUE(Draws(icon).empty());
    icon->Release();
}

} // namespace hud_cd_icon_test
