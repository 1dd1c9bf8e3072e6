// The shape item: its description keys, the point list rules, and the
// exact 16.16 geometry, colours and alphas of boxes and circles as the GL
// call recorder sees them.
#include "../ui3d/ScriptCase.h"
#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQXMath.h"

namespace {

const int kOne = 65536;

class HudShape : public HudFixture {
protected:
    // The draws of one render of shape with the environment's alpha at envAlpha.
    std::vector<ZQXGLDraw> Draws(ZQX3DHudShapeItem* shape, int envAlpha = kOne) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = envAlpha;
        shape->Render();
        layer->lp3DEnv->iHudAlpha = kOne;
        last = rec.Named("glColor4x");
        return rec.Draws();
    }
    static std::vector<int> Corners(const ZQXGLDraw& d) {
        std::vector<int> out;
        for (int i = 0; i < d.iCount; ++i)
            for (int k = 0; k < 2; ++k)
                out.push_back(d.V(i, k) / kOne);
        return out;
    }
    std::vector<ZQXGLCall> last; // the colours of the last render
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

} // namespace
