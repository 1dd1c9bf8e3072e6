// The shape item: its description keys, the point list rules, and the
// exact 16.16 geometry, colours, alphas and line widths of boxes, circles,
// rounded boxes and point strips as the GL call recorder sees them.
#include <algorithm>

#include "../ui3d/ScriptCase.h"
#include "FixedOne.h"
#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQXMath.h"

namespace hud_shape_test {

class HudShape : public HudFixture {
protected:
    // The draws of one render of shape with the environment's alpha at envAlpha.
    std::vector<ZQXGLDraw> Draws(ZQX3DHudShapeItem* shape, int envAlpha = kOne) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = envAlpha;
        shape->Render();
        layer->lp3DEnv->iHudAlpha = kOne;
        last = rec.Named("glColor4x");
        widths = rec.Named("glLineWidthx");
        return rec.Draws();
    }
    static std::vector<int> Corners(const ZQXGLDraw& d) {
        std::vector<int> out;
        for (int i = 0; i < d.iCount; ++i)
            for (int k = 0; k < 2; ++k)
                out.push_back(d.V(i, k) / kOne);
        return out;
    }
    // x, y of every vertex of d in 16.16.
    static std::vector<int> Raw(const ZQXGLDraw& d) {
        std::vector<int> out;
        for (int i = 0; i < d.iCount; ++i)
            for (int k = 0; k < 2; ++k)
                out.push_back(d.V(i, k));
        return out;
    }
    std::vector<ZQXGLCall> last;   // the colours of the last render
    std::vector<ZQXGLCall> widths; // its line widths
};

TEST_F(HudShape, TheDescriptionSetsModeSizeAndColoursAndKeepsMode) {
    h.Eval("var d = {type:'shape', mode:'Circle', w:2.5, h:1, seg:12, border_r:1, border_g:2, border_b:3,"
           " border_a:4, face_r:300, face_a:255}");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* s = static_cast<ZQX3DHudShapeItem*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMode(), 1);
    EXPECT_EQ(s->GetW(), 163840);
    EXPECT_EQ(s->GetH(), kOne);
    EXPECT_EQ(s->GetSegNum(), 12);
    EXPECT_EQ(s->GetLineW(), 1);
    EXPECT_EQ(s->dwBorderColor, 0x04010203u);
    EXPECT_EQ(s->dwFaceColor, (0xFFu << 24) | (300u << 16)); // components are not masked
    EXPECT_EQ(h.Eval("Object.keys(d).join()"), "\"mode\"");
    s->Release();
}

class HudShapeMode : public HudFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(HudShapeMode, ModeFromItsKey) {
    ZQX3DHudShapeItem* s = static_cast<ZQX3DHudShapeItem*>(Make(GetParam().script));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::to_string(s->GetMode()), GetParam().result);
    s->Release();
}

const ScriptCase kModes[] = {
    {"Integer", "{type:'shape', mode:1}", "1"},   {"Box", "{type:'shape', mode:'box'}", "0"},
    {"CapitalC", "{type:'shape', mode:'C'}", "1"}, {"Ring", "{type:'shape', mode:'ring'}", "2"},
    {"Points", "{type:'shape', mode:'poly'}", "3"}, {"OtherLetter", "{type:'shape', mode:'x'}", "0"},
    {"Empty", "{type:'shape', mode:''}", "0"},
    // Any other value is read by its text, as every HUD item reads "mode".
    {"TextOfAnObject", "{type:'shape', mode:{toString: function() { return 'Circle'; }}}", "1"},
    {"TrueIsNoLetter", "{type:'shape', mode:true}", "0"},
};

INSTANTIATE_TEST_SUITE_P(Modes, HudShapeMode, ::testing::ValuesIn(kModes), ScriptCaseName);

TEST_F(HudShape, PointsRefuseRepeatsBreaksRepeatAndIndicesAreChecked) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape'}");
    EXPECT_EQ(s->AddBreak(), 0); // nothing to repeat
    EXPECT_EQ(EvalOn(s, "[it.getPointNum(), it.addPoint([1, 2, 3]), it.addPoint([1, 2, 3]), it.addPoint([1, 2, 4])]"),
              "[0, 0, -1, 1]");
    EXPECT_EQ(s->AddBreak(), 0); // the one way to repeat a point
    EXPECT_EQ(EvalOn(s, "var p = [9, 9, 9]; var r = [it.getPointNum(), it.getPoint(2, p), p.join()];"
                        "r.push(it.getPoint(-1, p), p.join(), it.getPoint(3, p), p.join());"
                        "r.push(it.setPoint(0, [0.5, 0, 0]), it.setPoint(3, [0, 0, 0]), it.delPoint(1),"
                        "  it.delPoint(2), it.getPointNum());"
                        "it.getPoint(0, p); r.push(p.join(), it.getPoint(1, p), p.join(), it.clearPoints(),"
                        "  it.getPointNum()); r"),
              "[3, 0, \"1,2,4\", -1, \"0,0,0\", -1, \"0,0,0\", 0, -1, 0, -1, 2, \"0.5,0,0\", 0, \"1,2,4\", 0, 0]");
    s->Release();
}

TEST_F(HudShape, ScriptAccessorsRoundTrip) {
    EXPECT_EQ(h.Eval("var s = L.addHudItem({type:'shape'}); s.setMode(1); s.setSegNum(8); s.setW(3.5); s.setH(0.25);"
                     "s.setLineW(2); s.setFaceColor([1, 2, 3, 4]); s.setLineColor([5, 6, 7, 8]);"
                     "var f = [], b = [], l = []; s.getFaceColor(f); s.getBorderColor(b); s.getLineColor(l);"
                     "[s.getMode(), s.getSegNum(), s.getW(), s.getH(), s.getLineW(), f, b, l]"),
              "[1, 8, 3.5, 0.25, 2, [1, 2, 3, 4], [5, 6, 7, 8], [5, 6, 7, 8]]");
}

struct BoxCase {
    const char* name;
    int anchorH, anchorV;
    std::vector<int> corners; // x, y of the four corners in whole units
};

class HudBox : public HudShape, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(HudBox, CornersFollowTheAnchors) {
    const BoxCase& c = GetParam();
    ZQX3DHudShapeItem* s = Shape("{type:'shape', w:20, h:10, face_a:255, anchor_h:" + std::to_string(c.anchorH) +
                                 ", anchor_v:" + std::to_string(c.anchorV) + "}");
    const std::vector<ZQXGLDraw> d = Draws(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(Corners(d[0]), c.corners);
    s->Release();
}

INSTANTIATE_TEST_SUITE_P(Anchors, HudBox,
                         ::testing::Values(BoxCase{"TopLeft", 0, 0, {0, 0, 20, 0, 20, 10, 0, 10}},
                                           BoxCase{"Centre", 1, 1, {-10, -5, 10, -5, 10, 5, -10, 5}},
                                           BoxCase{"BottomRight", 2, 2, {-20, -10, 0, -10, 0, 0, -20, 0}}),
                         [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

TEST_F(HudShape, ABoxFillsThenOutlinesInItsColoursTimesTheEnvironmentsAlpha) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', w:4, h:2, face_r:255, face_g:128, face_b:0, face_a:128,"
                                 " border_r:0, border_g:0, border_b:255, border_a:255}");
    const std::vector<ZQXGLDraw> d = Draws(s, kOne / 2);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(std::vector<int>(d[0].iColor, d[0].iColor + 4),
              (std::vector<int>{255 << 8, 128 << 8, 0, ((128 << 8) | 0xFF) / 2}));
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(d[1].iCount, 4);
    EXPECT_EQ(std::vector<int>(d[1].iColor, d[1].iColor + 4), (std::vector<int>{0, 0, 255 << 8, 65535 / 2}));
    EXPECT_EQ(d[1].iTexture, 0u);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().iArgs, (std::vector<int64_t>{kOne, kOne, kOne, kOne})); // white afterwards

    s->dwFaceColor = 0; // only the outline
    ASSERT_EQ(Draws(s).size(), 1u);
    EXPECT_EQ(Draws(s)[0].iMode, GLenum(GL_LINE_LOOP));
    s->dwBorderColor = 0;
    EXPECT_TRUE(Draws(s).empty());
    s->Release();
}

TEST_F(HudShape, AFourSegmentCircleIsADiamondWithItsRimClosed) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:1, w:8, seg:4, anchor_h:1, anchor_v:1, face_a:64,"
                                 " border_a:255, border_r:255}");
    const std::vector<ZQXGLDraw> d = Draws(s, kOne / 2);
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(d[0].iCount, 6);
    const int r = 8 * kOne, step = 411774 / 4;
    std::vector<int> want = {0, 0};
    for (int i = 0; i < 4; ++i) {
        want.push_back(int((int64_t(ZQXMath::CosB(i * step)) * r) >> 16));
        want.push_back(int((int64_t(ZQXMath::SinB(i * step)) * r) >> 16));
    }
    want.push_back(r);
    want.push_back(0);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 2; ++k)
            got.push_back(d[0].V(i, k));
    EXPECT_EQ(got, want);
    // 0, 90, 180 and 270 degrees, within the sine table's truncation.
    const int diamond[] = {8, 0, 0, 8, -8, 0, 0, -8};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(got[size_t(2 + i)], diamond[i] * kOne, 64) << i;
    EXPECT_EQ(d[0].iColor[3], 64 << 8); // the environment's alpha is not applied
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(d[1].iFirst, 1);
    EXPECT_EQ(d[1].iCount, 4);
    s->Release();
}

TEST_F(HudShape, CircleSegmentsOutsideWhatAScratchBufferHoldsAreBounded) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:'c', w:8, seg:0, face_a:255, anchor_h:0, anchor_v:0}");
    EXPECT_TRUE(Draws(s).empty());
    s->SetSegNum(-3);
    EXPECT_TRUE(Draws(s).empty());
    s->SetSegNum(100000);
    std::vector<ZQXGLDraw> d = Draws(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iCount, ZQX3DHudShapeItem::kMaxSegments + 2);
    EXPECT_LE(d[0].iCount * 12, 2048);
    EXPECT_EQ(d[0].V(0, 0), 8 * kOne); // centred on (r, r) for anchor 0
    EXPECT_EQ(d[0].V(d[0].iCount - 1, 0), 16 * kOne);
    s->SetMode(3);
    EXPECT_TRUE(Draws(s).empty());
    s->Release();
}

// Script sizes beyond the 16.16 range saturate; the corners wrap rather
// than overflow.
TEST_F(HudShape, HugeSizesDrawWithoutOverflow) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', w:-40000, h:40000, face_a:255, anchor_h:2, anchor_v:1}");
    EXPECT_EQ(s->GetW(), INT32_MIN);
    EXPECT_EQ(Draws(s).size(), 1u);
    s->SetMode(1);
    s->SetSegNum(8);
    EXPECT_EQ(Draws(s).size(), 1u);
    // The rounded box saturates instead: this one runs from 0 to 2^31 across.
    s->SetMode(2);
    const std::vector<ZQXGLDraw> d = Draws(s);
    ASSERT_EQ(d.size(), 1u);
    std::vector<int> xs;
    for (int i = 1; i < d[0].iCount; ++i)
        xs.push_back(d[0].V(i, 0));
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 0);
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), INT32_MAX);
    s->Release();
}

TEST_F(HudShape, FreeResetsModeLineWidthAndPoints) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:1}");
    s->SetLineW(5);
    s->AddPoint(ZQXFXVECTOR{1, 2, 3});
    ++s->iRefCount;
    s->Free();
    EXPECT_EQ(s->GetMode(), 0);
    EXPECT_EQ(s->GetLineW(), 1);
    EXPECT_EQ(s->GetPointNum(), 0);
    s->Releasei();
}

// Mode 2: the box with each corner a quarter circle of a quarter of the
// shorter side, in a quarter of the circle's segments, under the box's
// alphas; the straight edges' ends are exact.
TEST_F(HudShape, ARoundedBoxTurnsEachCornerInAQuarterOfTheSegments) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:'r', w:40, h:20, seg:8, face_g:255, face_a:255,"
                                 " border_r:255, border_a:255}");
    const std::vector<ZQXGLDraw> d = Draws(s, kOne / 2);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLE_FAN));
    ASSERT_EQ(d[0].iCount, 14); // the centre, four corners of three points, the rim closed
    const std::vector<int> v = Raw(d[0]);
    EXPECT_EQ(v[0], 20 * kOne);
    EXPECT_EQ(v[1], 10 * kOne);
    const int ends[][3] = {{1, 40, 15}, {3, 35, 20}, {4, 5, 20},   {6, 0, 15},  {7, 0, 5},
                           {9, 5, 0},   {10, 35, 0}, {12, 40, 5}, {13, 40, 15}};
    for (const auto& e : ends) {
        EXPECT_EQ(v[size_t(2 * e[0])], e[1] * kOne) << "vertex " << e[0];
        EXPECT_EQ(v[size_t(2 * e[0] + 1)], e[2] * kOne) << "vertex " << e[0];
    }
    // Each corner's middle point, 45 degrees round its arc of radius 5.
    const int diag = int(5 * kOne * 0.70710678);
    const int mids[][3] = {{2, 35 * kOne + diag, 15 * kOne + diag},
                           {5, 5 * kOne - diag, 15 * kOne + diag},
                           {8, 5 * kOne - diag, 5 * kOne - diag},
                           {11, 35 * kOne + diag, 5 * kOne - diag}};
    for (const auto& m : mids) {
        EXPECT_NEAR(v[size_t(2 * m[0])], m[1], 64) << "vertex " << m[0];
        EXPECT_NEAR(v[size_t(2 * m[0] + 1)], m[2], 64) << "vertex " << m[0];
    }
    EXPECT_EQ(d[0].iColor[3], 65535 / 2); // the HUD's alpha applies, as to boxes
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_LOOP));
    EXPECT_EQ(d[1].iFirst, 1);
    EXPECT_EQ(d[1].iCount, 12);
    EXPECT_EQ(d[1].iColor[0], 255 << 8);
    s->Release();
}

struct RoundCase {
    const char* name;
    int seg;
    int arcPoints; // points of each corner's arc
};

class HudRounded : public HudShape, public ::testing::WithParamInterface<RoundCase> {};

// Whatever the segment count, the corners have one segment at least (a
// bevel), the vertices fit one scratch buffer, and the rim stays inside the
// box the anchors place (here centred across, above the position).
TEST_P(HudRounded, SegmentsAreBoundedAndTheRimStaysInTheAnchoredBox) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:2, w:40, h:20, face_a:255, border_a:255, anchor_h:1,"
                                 " anchor_v:2, seg:" + std::to_string(GetParam().seg) + "}");
    const std::vector<ZQXGLDraw> d = Draws(s);
    ASSERT_EQ(d.size(), 2u);
    const int rim = 4 * GetParam().arcPoints;
    EXPECT_EQ(d[0].iCount, rim + 2);
    EXPECT_LE(d[0].iCount * 12, 2048);
    EXPECT_EQ(d[1].iCount, rim);
    const std::vector<int> v = Raw(d[0]);
    int box[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (size_t i = 2; i < v.size(); i += 2) {
        box[0] = std::min(box[0], v[i]);
        box[1] = std::max(box[1], v[i]);
        box[2] = std::min(box[2], v[i + 1]);
        box[3] = std::max(box[3], v[i + 1]);
    }
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{-20 * kOne, 20 * kOne, -20 * kOne, 0}));
    s->Release();
}

INSTANTIATE_TEST_SUITE_P(Segments, HudRounded,
                         ::testing::Values(RoundCase{"None", 0, 2}, RoundCase{"Negative", -7, 2},
                                           RoundCase{"FewerThanFour", 3, 2}, RoundCase{"Twelve", 12, 4},
                                           RoundCase{"Huge", 1000000, ZQX3DHudShapeItem::kMaxCornerSegments + 1}),
                         [](const ::testing::TestParamInfo<RoundCase>& i) { return std::string(i.param.name); });

// Mode 3: the point list as line strips in the line colour and width, a
// repeated point (a break) ending a strip; a strip back at its first point
// is filled in the face colour. Anchors place boxes, not points.
TEST_F(HudShape, PointsDrawAsStripsBrokenAtRepeatsAndClosedStripsAreFilled) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:'p', anchor_h:2, anchor_v:2, face_b:255, face_a:255,"
                                 " border_r:255, border_a:128}");
    EXPECT_EQ(EvalOn(s, "it.setLineW(3);"
                        "[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]].forEach(function (p) {"
                        "  it.addPoint(p.concat(0)); });"
                        "var r = [it.addBreak(), it.addPoint([20, 0, 0]), it.addPoint([30, 5, 0])];"
                        "r.push(it.addBreak(), it.addBreak(), it.addPoint([40, 0, 0]), it.getPointNum()); r"),
              "[0, 6, 7, 0, 0, 10, 11]"); // the second break repeats the first; 40, 0 stands alone
    const std::vector<ZQXGLDraw> d = Draws(s, kOne / 2);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(d[0].iFirst, 0);
    EXPECT_EQ(Corners(d[0]), (std::vector<int>{0, 0, 10, 0, 10, 10, 0, 10}));
    EXPECT_EQ(std::vector<int>(d[0].iColor, d[0].iColor + 4), (std::vector<int>{0, 0, 255 << 8, 65535 / 2}));
    EXPECT_EQ(d[1].iMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(Corners(d[1]), (std::vector<int>{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}));
    EXPECT_EQ(std::vector<int>(d[1].iColor, d[1].iColor + 4),
              (std::vector<int>{255 << 8, 0, 0, ((128 << 8) | 0xFF) / 2}));
    EXPECT_EQ(d[1].iLineWidth, 3 * kOne);
    EXPECT_EQ(d[2].iMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(Corners(d[2]), (std::vector<int>{20, 0, 30, 5}));
    EXPECT_EQ(d[2].iLineWidth, 3 * kOne);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back().iArgs, (std::vector<int64_t>{kOne})); // GL's width put back

    s->SetPoint(0, ZQXFXVECTOR{0, 5 * kOne, 0}); // no longer closed: lines only
    const std::vector<ZQXGLDraw> open = Draws(s);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].iMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(open[0].iCount, 5);
    s->Release();
}

TEST_F(HudShape, PointListsWithoutTwoPointsInAStripDrawNothing) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', mode:3, face_a:255, border_a:255}");
    EXPECT_TRUE(Draws(s).empty()) << "no points";
    s->AddPoint(ZQXFXVECTOR{kOne, kOne, 0});
    EXPECT_TRUE(Draws(s).empty()) << "one point";
    s->AddBreak();
    s->AddPoint(ZQXFXVECTOR{2 * kOne, kOne, 0});
    EXPECT_TRUE(Draws(s).empty()) << "two strips of one point";
    // Two corners and back: a line there and back, nothing to fill; huge
    // coordinates are drawn as they are.
    s->AddPoint(ZQXFXVECTOR{INT32_MIN, INT32_MAX, INT32_MAX});
    s->AddPoint(ZQXFXVECTOR{2 * kOne, kOne, 0});
    const std::vector<ZQXGLDraw> d = Draws(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].iMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(d[0].iFirst, 2);
    EXPECT_EQ(d[0].iVertices,
              (std::vector<int>{2 * kOne, kOne, 0, INT32_MIN, INT32_MAX, INT32_MAX, 2 * kOne, kOne, 0}));
    s->dwBorderColor = 0;
    EXPECT_TRUE(Draws(s).empty()) << "a face colour alone fills closed strips only";
    s->Release();
}

struct WidthCase {
    const char* name;
    const char* set; // the script's setLineW argument, or none
    int drawn;       // the GL width, 16.16
};

class HudShapeWidth : public HudShape, public ::testing::WithParamInterface<WidthCase> {};

// Every mode's outline or lines are drawn in the line width, kept within
// 1 to 32 pixels, and GL's width is put back after them.
TEST_P(HudShapeWidth, EveryModesLinesUseTheBoundedWidth) {
    ZQX3DHudShapeItem* s = Shape("{type:'shape', w:20, h:10, seg:8, border_g:255, border_a:255}");
    s->AddPoint(ZQXFXVECTOR{0, 0, 0});
    s->AddPoint(ZQXFXVECTOR{5 * kOne, 5 * kOne, 0});
    if (GetParam().set) EvalOn(s, std::string("it.setLineW(") + GetParam().set + ")");
    for (int mode = 0; mode < 4; ++mode) {
        s->SetMode(mode);
        const std::vector<ZQXGLDraw> d = Draws(s);
        ASSERT_EQ(d.size(), 1u) << "mode " << mode;
        EXPECT_EQ(d[0].iLineWidth, GetParam().drawn) << "mode " << mode;
        ASSERT_EQ(widths.size(), 2u) << "mode " << mode;
        EXPECT_EQ(widths[1].iArgs, (std::vector<int64_t>{kOne})) << "mode " << mode;
    }
    s->Release();
}

INSTANTIATE_TEST_SUITE_P(Widths, HudShapeWidth,
                         ::testing::Values(WidthCase{"Default", nullptr, kOne}, WidthCase{"Zero", "0", kOne},
                                           WidthCase{"Negative", "-4", kOne},
                                           WidthCase{"Fractional", "2.5", 5 * kOne / 2},
                                           WidthCase{"Huge", "1e6", 32 * kOne}),
                         [](const ::testing::TestParamInfo<WidthCase>& i) { return std::string(i.param.name); });

} // namespace hud_shape_test
