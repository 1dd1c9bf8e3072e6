// Shaded icons: the colour blends from the shade colour (facing away or
// edge-on) to the icon's own colour (facing the viewer) by the item's tilt,
// read from the model-view matrix. Exact colours through the GL call
// recorder; a tilted, a turned and an upright icon through the real GLES
// context, read back in pixels.
#include "HudValueKit.h"
#include "ZQX3DHudIconItem.h"

namespace {

class HudIconShade : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        h.dir.Write("res/white.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    }
};

struct ShadeCase {
    const char* name;
    GLfixed m8, m9, m10; // the item's Z axis in view space
    GLfixed r, g, b, a;  // the colour drawn
};

// Colour (200, 100, 40, 255), shade (0, 50, 240, 128): the shade's alpha is
// 65535 x 128 / 256 = 32767.
const ShadeCase kShades[] = {
    {"FacingTheViewer", 0, 0, -65536, 200 << 8, 100 << 8, 40 << 8, 65535},
    {"ScaledAndFacing", 0, 0, -3 * 65536, 200 << 8, 100 << 8, 40 << 8, 65535},
    {"FacingAway", 0, 0, 65536, 0, 50 << 8, 240 << 8, 32767},
    {"EdgeOn", 65536, 0, 0, 0, 50 << 8, 240 << 8, 32767},
    // cos 60 = 0.5: k = 128, half way.
    {"TiltedSixty", 56756, 0, -32768, 100 << 8, 75 << 8, 140 << 8, 49151},
    // cos 45: f = 0.5, its root 46341 raw, k = 181 (blue: 240 - 142, shifts floor).
    {"TiltedFortyFive", 0, 46341, -46341, 141 << 8, 85 << 8, 98 << 8, 55935},
    // Too small to square: no direction, drawn as facing away.
    {"NoLength", 0, 0, -1, 0, 50 << 8, 240 << 8, 32767},
};

class HudIconShadeCase : public HudIconShade, public testing::WithParamInterface<ShadeCase> {};

TEST_P(HudIconShadeCase, TheTiltBlendsTheShadeIntoTheColour) {
    const ShadeCase& c = GetParam();
    auto* icon = static_cast<ZQX3DHudIconItem*>(
        Make("{type:'icon', tex:'res://white.png', tex_w:1, tex_h:1, w:10, h:10, color_r:200, color_g:100,"
             " color_b:40, shade:1, shade_r:0, shade_g:50, shade_b:240, shade_a:128}"));
    ASSERT_TRUE(TexturesLoaded(h, layer, {icon}));
    layer->lp3DEnv->iHudAlpha = kOne;
    ZQXGLRecorder rec;
    GLfixed m[16] = {kOne, 0, 0, 0, 0, kOne, 0, 0, c.m8, c.m9, c.m10, 0, 0, 0, 0, kOne};
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::LoadMatrixx(m);
    icon->Render();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(std::vector<GLfixed>(rec.Draws()[0].iColor, rec.Draws()[0].iColor + 4),
              (std::vector<GLfixed>{c.r, c.g, c.b, c.a}));
    EXPECT_EQ(rec.Named("glGetFixedv"), (std::vector<ZQXGLCall>{ZQXGLCall{"glGetFixedv", {GL_MODELVIEW_MATRIX}}}));
    icon->Release();
}

INSTANTIATE_TEST_SUITE_P(Tilts, HudIconShadeCase, testing::ValuesIn(kShades),
                         [](const testing::TestParamInfo<ShadeCase>& i) { return std::string(i.param.name); });

TEST_F(HudIconShade, AnUnshadedIconKeepsItsColourAndReadsNoMatrix) {
    auto* icon = static_cast<ZQX3DHudIconItem*>(
        Make("{type:'icon', tex:'res://white.png', w:10, h:10, color_r:200, shade_r:9, shade_a:9}"));
    ASSERT_TRUE(TexturesLoaded(h, layer, {icon}));
    layer->lp3DEnv->iHudAlpha = kOne;
    ZQXGLRecorder rec;
    GLfixed away[16] = {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne};
    ZQXGL::LoadMatrixx(away);
    icon->Render();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].iColor[0], 200 << 8);
    EXPECT_TRUE(rec.Named("glGetFixedv").empty());
    icon->Release();
}

// Through the HUD camera (which looks along +z): an upright icon faces the
// viewer, one turned half about the vertical axis by a "rotate" adjuster
// faces away, one turned by a third of that shows half of each colour.
TEST_F(HudIconShade, TheHudCameraShowsTheTiltInPixels) {
    layer->MakeTop();
    ASSERT_EQ(h.Eval("L.initHudCam(200, 100);"
                     "var shaded = {tex:'res://white.png', tex_w:1, tex_h:1, w:40, h:40, anchor_h:1, anchor_v:1,"
                     " color_r:200, color_g:100, color_b:40, shade:1, shade_r:0, shade_g:50, shade_b:240, shade_a:255};"
                     "function icon(x, turn) { var d = {type:'icon', pos:[x, 50, 0]};"
                     "  for (var k in shaded) d[k] = shaded[k];"
                     "  var i = L.addHudItem(d);"
                     "  if (turn) i.addAdTMLast('rotate').setCurValue([0, turn, 0]);"
                     "  return i; }"
                     "var icons = [icon(40, 0), icon(100, Math.PI), icon(160, Math.PI / 3)]; icons.length"),
              "3");
    std::vector<ZQX3DHudTexItem*> icons;
    for (int i = 0; i < 3; ++i) {
        JS::RootedValue v(CX());
        ASSERT_TRUE(h.Eval("icons[" + std::to_string(i) + "]", &v));
        icons.push_back(dynamic_cast<ZQX3DHudIconItem*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get()));
    }
    ASSERT_TRUE(TexturesLoaded(h, layer, icons));
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(40, 50), Rgba{200, 100, 40, 255}));
    EXPECT_TRUE(Near(h.Pixel(100, 50), Rgba{0, 50, 240, 255}));
    const Rgba half = h.Pixel(160, 50);
    EXPECT_TRUE(std::abs(half.r - 100) <= 4 && std::abs(half.g - 75) <= 4 && std::abs(half.b - 140) <= 4) << half;
    SavePixels("hud-shade.png");
}

} // namespace
