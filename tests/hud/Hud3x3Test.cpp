// The nine-patch panel: its grid of sixteen vertices (borders wider than
// the panel included), its texture lines, indices and colour through the GL
// call recorder, its description keys and its script class.
#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHud3x3Item.h"
#include "ZQX3DTex.h"

namespace {

// Builds div3x3 panels from script text, renders them under a recorder and compares the recorded
// arrays with numbers worked out by hand. Panel makes a textured item, and Draw turns one render
// of it into a single ZQXGLDraw that the tests index by vertex. Positions and texture coordinates
// are fixed point with kOne as 1.0, so expectations in whole units are multiplied by kOne first.
// Each test releases the panels it makes. Draw changes the alpha of the environment shared through
// the layer and leaves it at kOne.
class Hud3x3 : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        h.dir.Write("res/p.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    }
    // The keys are spliced into a script object literal, so they are script text without braces. A
    // wrong item type records a failure and returns null without ending the test, so a caller
    // needs its own null check.
    ZQX3DHud3x3Item* Panel(const std::string& keys) {
        auto* panel = dynamic_cast<ZQX3DHud3x3Item*>(Make("{type:'div3x3', tex:'res://p.png', " + keys + "}"));
        EXPECT_NE(panel, nullptr) << keys;
        if (panel) {
            EXPECT_TRUE(TextureLoaded(panel));
        }
        return panel;
    }
    // The panel's one draw, under the environment's alpha envAlpha.
    ZQXGLDraw Draw(ZQX3DHud3x3Item* panel, int envAlpha = kOne) {
        ZQXGLRecorder rec;
        layer->lp3DEnv->iHudAlpha = envAlpha;
        panel->Render();
        layer->lp3DEnv->iHudAlpha = kOne;
        EXPECT_EQ(rec.Draws().size(), 1u);
        // With nothing recorded this returns an empty draw instead of reading past the list.
        // Callers must therefore check the array sizes before they index vertices.
        return rec.Draws().empty() ? ZQXGLDraw() : rec.Draws()[0];
    }
};

struct GridCase {
    const char* name;
    const char* keys;
    std::vector<int> xs, ys; // grid lines, whole units
};

class Hud3x3Grid : public Hud3x3, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Hud3x3Grid, VerticesRunRowByRowOverTheGridLines) {
    const GridCase& c = GetParam();
    ZQX3DHud3x3Item* panel = Panel(c.keys);
    ASSERT_NE(panel, nullptr);
    const ZQXGLDraw d = Draw(panel);
    ASSERT_EQ(d.iVertices.size(), 48u);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // Vertex 6, for example, is row 1, column 2, so with EightPixelBorders it must lie at
            // x 92, y 8.
            const int i = row * 4 + col;
            EXPECT_EQ(d.V(i, 0), c.xs[size_t(col)] * kOne) << "vertex " << i;
            EXPECT_EQ(d.V(i, 1), c.ys[size_t(row)] * kOne) << "vertex " << i;
            EXPECT_EQ(d.V(i, 2), 0);
        }
    panel->Release();
}

// size3x3 runs left, top, right, bottom. With anchors of 1, a 100 x 40 panel starts at -50, -20,
// and borders 4, 2, 6, 8 put its inner lines at -46 and 44 across and -18 and 12 down. Each border
// is limited to the panel's size on its own: 20 on a width of 10 becomes 10, but two borders of 8
// both stay, giving lines at 8 and 2.
const GridCase kGrids[] = {
    // Corners 8 x 8, edges 84 long, a centre of 84 x 24.
    {"EightPixelBorders", "w:100, h:40, size3x3:[8, 8, 8, 8]", {0, 8, 92, 100}, {0, 8, 32, 40}},
    // The middle column runs backwards and the cells overlap.
    {"BordersWiderThanThePanel", "w:10, h:10, size3x3:[8, 8, 8, 8]", {0, 8, 2, 10}, {0, 8, 2, 10}},
    {"ABorderBeyondTheSizeStopsAtTheEdge", "w:10, h:6, size3x3:[20, 0, 0, 9]", {0, 10, 10, 10}, {0, 0, 0, 6}},
    {"WithoutBordersOneStretchedImage", "w:30, h:20", {0, 0, 30, 30}, {0, 0, 20, 20}},
    {"CentredByItsAnchors", "w:100, h:40, anchor_h:1, anchor_v:1, size3x3:[4, 2, 6, 8]", {-50, -46, 44, 50},
     {-20, -18, 12, 20}},
    {"BottomRightAnchors", "w:20, h:10, anchor_h:2, anchor_v:2, size3x3:[2, 2, 2, 2]", {-20, -18, -2, 0},
     {-10, -8, -2, 0}},
};

INSTANTIATE_TEST_SUITE_P(Grids, Hud3x3Grid, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

TEST_F(Hud3x3, NineCellsOfTwoTrianglesWithTheirTextureLinesAndColour) {
    ZQX3DHud3x3Item* panel = Panel("w:100, h:40, size3x3:[8, 8, 8, 8], tex_u:0.5, tex_v:0.25, tex_w:0.5, tex_h:0.5,"
                                   " uv3x3:[0.125, 0.0625, 0.25, 0.125], filter:1, color_r:10, color_g:20,"
                                   " color_b:30, color_a:128");
    const ZQXGLDraw d = Draw(panel, kOne / 2);
    EXPECT_EQ(d.iMode, GLenum(GL_TRIANGLES));
    std::vector<int> want;
    // These are the top left vertices of the cells. 3, 7 and 11 are left out because the last
    // column starts no cell. Cell 0 gives the triangles 0, 1, 5 and 0, 5, 4, which share the
    // diagonal.
    for (int a : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        want.insert(want.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
    EXPECT_EQ(d.iIndices, want);
    ASSERT_EQ(d.iTexCoords.size(), 32u);
    // uv3x3 has the same side order as size3x3 and is measured inwards from the texture rectangle.
    // Across, that rectangle runs from 0.5 to 1, so borders of 0.125 and 0.25 give inner lines at
    // 0.625 and 0.75.
    const int us[4] = {kOne / 2, kOne / 2 + kOne / 8, kOne - kOne / 4, kOne};
    const int vs[4] = {kOne / 4, kOne / 4 + kOne / 16, kOne * 3 / 4 - kOne / 8, kOne * 3 / 4};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d.T(i, 0), us[i % 4]) << "vertex " << i;
        EXPECT_EQ(d.T(i, 1), vs[i / 4]) << "vertex " << i;
    }
    // Red, green and blue are only shifted up by 8 bits, while alpha also fills its low byte, so
    // that 255 would reach 65535. The environment's half alpha scales alpha alone: 33023 / 2 gives
    // 16511.
    EXPECT_EQ(std::vector<int>(d.iColor, d.iColor + 4),
              (std::vector<int>{10 << 8, 20 << 8, 30 << 8, ((128 << 8) | 255) / 2}));
    EXPECT_EQ(d.iTexture, panel->lpTexture->iTexID);
    ZQXGLRecorder rec;
    panel->Render();
    const std::vector<ZQXGLCall> colours = rec.Named("glColor4x");
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back().iArgs, (std::vector<int64_t>{kOne, kOne, kOne, kOne})); // white afterwards
    panel->Release();
}

TEST_F(Hud3x3, DefaultTextureBordersAreRawAndOnlyTheScreenBordersKeyGoes) {
    h.Eval("var d = {type:'div3x3', tex:'res://p.png', tex_w:1, tex_h:1, w:10, h:10, size3x3:[1, 2, 3, 4]};"
           "var e = {type:'div3x3', uv3x3:[0.5, 0.5, 0.5, 0.5], note:'kept'};");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("d", &v));
    JS::RootedObject d(CX(), &v.toObject());
    auto* panel = static_cast<ZQX3DHud3x3Item*>(ZQX3DHudItem::MakeItem(layer, CX(), d));
    ASSERT_NE(panel, nullptr);
    // The defaults are raw fixed-point steps, not multiples of kOne, so they move the inner
    // texture lines by 1 to 3 parts of kOne at most. The draw below shows it: the right inner line
    // is at kOne - 2 and the lower one at kOne - 3.
    EXPECT_EQ(std::vector<int>(panel->iUV3x3, panel->iUV3x3 + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(panel->iSize3x3, panel->iSize3x3 + 4),
              (std::vector<int>{kOne, 2 * kOne, 3 * kOne, 4 * kOne}));
    EXPECT_EQ(h.Eval("Object.keys(d).join()"), "\"\"");
    ASSERT_TRUE(TextureLoaded(panel));
    const ZQXGLDraw draw = Draw(panel);
    ASSERT_EQ(draw.iTexCoords.size(), 32u);
    EXPECT_EQ(draw.T(1, 0), 0);
    EXPECT_EQ(draw.T(2, 0), kOne - 2);
    EXPECT_EQ(draw.T(4, 1), 1);
    EXPECT_EQ(draw.T(8, 1), kOne - 3);
    panel->Release();

    ASSERT_TRUE(h.Eval("e", &v));
    JS::RootedObject e(CX(), &v.toObject());
    panel = static_cast<ZQX3DHud3x3Item*>(ZQX3DHudItem::MakeItem(layer, CX(), e));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->iUV3x3[2], kOne / 2);
    EXPECT_EQ(std::vector<int>(panel->iSize3x3, panel->iSize3x3 + 4), (std::vector<int>{0, 0, 0, 0}));
    // uv3x3 was read into the item yet is still there for scripts, whereas size3x3 was removed
    // from the first description.
    EXPECT_EQ(EvalOn(panel, "[it.uv3x3.join(), it.note].join(' ')"), "\"0.5,0.5,0.5,0.5 kept\"");
    {
        ZQXGLRecorder rec;
        panel->Render(); // no texture: nothing drawn
        EXPECT_TRUE(rec.Draws().empty());
    }
    panel->Release();
}

TEST_F(Hud3x3, TheScriptClassSetsAndGetsTheBorders) {
    // Arguments that are no array leave the borders as they were. get3x3Size(7) returns no value,
    // which join turns into an empty string, hence the two spaces in the expected text. The last
    // call borrows the method for an icon, which must be refused quietly.
    EXPECT_EQ(h.Eval("var P = L.addHudItem({type:'div3x3', w:20, size3x3:[1, 2, 3, 4]}); var s = [];"
                     "P.get3x3Size(s); var r = [s.join()];"
                     "P.set3x3Size([0.5, 6, 7.25, 8]); P.get3x3Size(s); r.push(s.join());"
                     "P.set3x3Size(5); P.set3x3Size(); P.get3x3Size(s); r.push(s.join(), P.get3x3Size(7));"
                     "r.push(typeof P.setColor, typeof P.fadeIn, P.getW());"
                     "var icon = L.addHudItem({type:'icon'}); r.push(icon.set3x3Size === undefined);"
                     "r.push(P.set3x3Size.call(icon, [1, 1, 1, 1]) === undefined); r.join(' ')"),
              "\"1,2,3,4 0.5,6,7.25,8 0.5,6,7.25,8  function function 20 true true\"");
}

} // namespace
