// Game-value displays and a clock drawn by the real OpenGL ES context
// (headless), read back in pixels: a value bar, a cool-down sweep and a
// value text bound to a test source, and a count-down clock stepping by
// frame, each cell of the digit strips in its own colour. The frame is
// also written to out/hud-values.png.
#include "HudValueKit.h"
#include "ZQX3DHudCDIcon.h"
#include "ZQX3DHudTimeText.h"
#include "ZQX3DHudValueBar.h"
#include "ZQX3DHudValueText.h"

namespace {

// Cell i of the 16-cell strip (steps of 17 survive 4-bit texture channels).
Rgba Cell(int i) {
    return Rgba{i * 17, 255 - i * 17, (i % 3) * 119, 255};
}

class HudValuePixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        // 16 cells of 4 x 4 pixels side by side.
        std::vector<unsigned char> rgba;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgba c = Cell(x / 4);
                rgba.insert(rgba.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, 255});
            }
        h.dir.Write("res/strip.png", fixtures::EncodeRgbaPng(64, 4, rgba));
        h.dir.Write("res/white.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    }
    ZQX3DHudItem* Get(const char* id) { return layer->GetHudItem(ZQXString(id)); }
};

TEST_F(HudValuePixels, BoundDisplaysAndAClockShowTheirValues) {
    ASSERT_EQ(h.Eval("var strip = {tex:'res://strip.png', tex_w:0.0625, tex_h:1};"
                     "function strip_(d) { for (var k in strip) d[k] = strip[k]; return d; }"
                     "L.addHudItem({type:'bar', id:'bar', pos:[10, 10, 0], w:80, h:10, face_r:255, face_g:0,"
                     " face_b:0, face_a:255, back_b:255, back_a:255});"
                     "L.addHudItem({type:'cdicon', id:'cd', mode:'radial', pos:[110, 10, 0], w:40, h:40,"
                     " tex:'res://white.png', tex_w:1, tex_h:1, color_dr:0, color_dg:0, color_db:128, color_da:255,"
                     " color_lr:255, color_lg:255, color_lb:0, color_la:255});"
                     "L.addHudItem(strip_({type:'num', id:'num', pos:[10, 40, 0], num_w:16, num_h:16, int_minlen:1}));"
                     "var clock = L.addHudItem(strip_({type:'time', id:'clock', pos:[10, 70, 0], num_w:12, num_h:16,"
                     " count_down:1, byframe:1}));"
                     "clock.setTime(83000); L.setTPF(1000); typeof clock"),
              "\"object\"");
    TestValueSource source;
    source.fulls[0] = 100 * kOne;
    source.values[0] = 25 * kOne; // a quarter
    source.values[1] = 7 * kOne + kOne / 4;
    for (const char* id : {"bar", "cd"})
        source.BindToHud(Get(id), 0);
    source.BindToHud(Get("num"), 1);
    std::vector<ZQX3DHudTexItem*> textured;
    for (const char* id : {"cd", "num", "clock"})
        textured.push_back(dynamic_cast<ZQX3DHudTexItem*>(Get(id)));
    ASSERT_TRUE(TexturesLoaded(h, layer, textured));
    h.Step();
    // The bar: face over the first quarter, background behind the rest.
    EXPECT_TRUE(Near(h.Pixel(20, 15), Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(Near(h.Pixel(60, 15), Rgba{0, 0, 255, 255}));
    // The sweep: from twelve to three o'clock light, the rest dark.
    EXPECT_TRUE(Near(h.Pixel(140, 20), Rgba{255, 255, 0, 255}));
    EXPECT_TRUE(Near(h.Pixel(120, 40), Rgba{0, 0, 128, 255}));
    EXPECT_TRUE(Near(h.Pixel(140, 40), Rgba{0, 0, 128, 255}));
    // 7.25: the cells 7, point (half wide), 2, 5.
    EXPECT_TRUE(Near(h.Pixel(18, 48), Cell(7)));
    EXPECT_TRUE(Near(h.Pixel(30, 48), Cell(11)));
    EXPECT_TRUE(Near(h.Pixel(42, 48), Cell(2)));
    EXPECT_TRUE(Near(h.Pixel(58, 48), Cell(5)));
    // The clock stands at 01:23 while paused ...
    const int centres[5] = {16, 28, 37, 46, 58};
    const int glyphs[5] = {0, 1, 12, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(h.Pixel(centres[i], 78), Cell(glyphs[i]))) << i;
    SavePixels("hud-values.png");
    // ... and counts down a second a frame once running.
    h.Eval("clock.setPause(0)");
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(58, 78), Cell(2)));
    source.values[1] = -kOne / 2; // -0.50 follows the source on the next frame
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(18, 48), Cell(10)));
    for (const char* id : {"bar", "cd", "num"})
        source.UnbindFmHud(Get(id));
}

} // namespace
