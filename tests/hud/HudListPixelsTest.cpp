// A list box and a menu dock drawn by the real OpenGL ES context
// (headless), read back in pixels: list entries in their cells, a dimmed
// dock entry in its dimmed look, a dock entry folded at the strip's edge,
// and a pressed list entry shrinking. The frame is also written to
// out/hud-list-dock.png.
#include <chrono>
#include <thread>

#include "HudFixture.h"
#include "ZQX3DHudListBox.h"
#include "ZQX3DHudMenuDock.h"

namespace {

class HudListPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        layer->MakeTop();
        // Quadrants of 8 x 8: red, green (top); blue, white (bottom); large
        // enough for linear filtering to keep their middles pure.
        std::vector<unsigned char> rgba;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int q = (y / 8) * 2 + x / 8;
                const unsigned char c[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
                rgba.insert(rgba.end(), {c[q][0], c[q][1], c[q][2], 255});
            }
        h.dir.Write("res/quads.png", fixtures::EncodeRgbaPng(16, 16, rgba));
    }
};

TEST_F(HudListPixels, EntriesDrawInTheirCellsAndDockEntriesInTheirLooks) {
    // Quadrant q of the picture as texture keys.
    const std::string q[4] = {"tex_u:0, tex_v:0, tex_w:0.5, tex_h:0.5", "tex_u:0.5, tex_v:0, tex_w:0.5, tex_h:0.5",
                              "tex_u:0, tex_v:0.5, tex_w:0.5, tex_h:0.5", "tex_u:0.5, tex_v:0.5, tex_w:0.5, tex_h:0.5"};
    auto entry = [](const std::string& quad) {
        return "{type:'icon', w:60, h:20, tex:'res://quads.png', " + quad + "}";
    };
    ASSERT_EQ(h.Eval("var B = L.addHudItem({type:'listbox', ui_event:1, key:70, pos:[10, 10, 0], w:60, h:80,"
                     " item_w:60, item_h:20, show_align:0, line_items:[" + entry(q[0]) + ", " + entry(q[1]) + ", " +
                         entry(q[2]) + "]});"
                         "var D = L.addHudItem({type:'menu_dock', pos:[90, 10, 0], w:100, h:40, item_w:40, item_h:40,"
                         " tex:'res://quads.png', menu_items:[{state_up:{" + q[0] + "}},"
                         " {enabled:0, state_up:{" + q[0] + "}, state_dimmed:{" + q[3] + "}},"
                         " {state_up:{" + q[2] + "}}]}); typeof D"),
              "\"object\"");
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("B", &v));
    auto* list = static_cast<ZQX3DHudListBox*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get());
    ASSERT_TRUE(h.Eval("D", &v));
    auto* dock = static_cast<ZQX3DHudMenuDock*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get());
    auto* first = static_cast<ZQX3DHudIconItem*>(list->ItemAt(0));
    for (int i = 0; i < 20000 && (!first->lpTexture || !dock->iItems[2]->lpTexture); ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.Step(2);
    EXPECT_TRUE(Near(h.Pixel(40, 20), kRed));   // entry 0: 10..30
    EXPECT_TRUE(Near(h.Pixel(40, 40), kGreen)); // entry 1: 30..50
    EXPECT_TRUE(Near(h.Pixel(40, 60), kBlue));  // entry 2: 50..70
    EXPECT_TRUE(Near(h.Pixel(40, 80), kBlack)); // no entry 3
    EXPECT_TRUE(Near(h.Pixel(110, 30), kRed));   // dock entry 0: 90..130
    EXPECT_TRUE(Near(h.Pixel(150, 30), kWhite)); // dock entry 1, dimmed: 130..170
    // Entry 2 (170..210) is cut by the strip's end at 190: folded, at half
    // alpha over the strip's own background (the picture's red corner).
    EXPECT_TRUE(Near(h.Pixel(175, 30), Rgba{127, 0, 127, 255}));
    EXPECT_TRUE(Near(h.Pixel(195, 30), kBlack));
    // A finger on entry 1 shrinks it to 0.9 about its centre (31..49) at
    // three quarters of its alpha.
    h.Pen(2, 40, 40);
    h.Step(12);
    EXPECT_TRUE(Near(h.Pixel(40, 30), kBlack));
    EXPECT_TRUE(Near(h.Pixel(40, 40), Rgba{0, 191, 0, 255}));
    SavePixels("hud-list-dock.png");
    h.Pen(3, 40, 40);
    h.Step();
}

} // namespace
