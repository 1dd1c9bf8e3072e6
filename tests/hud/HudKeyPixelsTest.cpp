// Icons, a pressed key and a cross pad drawn by the real OpenGL ES context
// (headless), read back in pixels: texture rectangles pick the picture's
// quadrants, colours tint them, a pressed key shows its down look and a
// cross pad lights the sub key of the finger's direction. The frame is
// also written to out/hud-keys.png.
#include <chrono>
#include <thread>

#include "HudFixture.h"
#include "ZQX3DHudFliper.h"

namespace {

class HudKeyPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        layer->MakeTop();
        // Quadrants: red, green (top); blue, white (bottom).
        h.dir.Write("res/quads.png", fixtures::EncodeRgbaPng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                                                     255, 255, 255, 255}));
    }
};

TEST_F(HudKeyPixels, IconsKeysAndACrossPadDrawTheirLooks) {
    const std::string quad = "tex:'res://quads.png', tex_w:0.5, tex_h:0.5";
    ASSERT_EQ(h.Eval("var whole = L.addHudItem({type:'icon', id:'whole', pos:[10, 10, 0], w:40, h:40,"
                     " tex:'res://quads.png', tex_w:1, tex_h:1});"
                     "L.addHudItem({type:'icon', pos:[60, 10, 0], w:20, h:20, tex:'res://quads.png', tex_u:0.5,"
                     " tex_v:0.5, tex_w:0.5, tex_h:0.5, color_r:0, color_g:0});"
                     "var key = L.addHudItem({type:'key', ui_event:1, pos:[100, 10, 0], w:30, h:30, key:65, " + quad +
                         ", state_up:{tex_w:0.5, tex_h:0.5}, state_down:{tex_u:0.5, tex_w:0.5, tex_h:0.5}});"
                         "var pad = L.addHudItem({type:'fliper', fliper_mode:'cross', ui_event:1, pos:[140, 40, 0],"
                         " w:50, h:50, " + quad + ", state_up:{tex_v:0.5, tex_w:0.5, tex_h:0.5},"
                         " items:[{type:'key', id:'right', pos:[40, 20, 0], w:10, h:10, " + quad +
                         ", state_up:{tex_u:0.5, tex_v:0.5, tex_w:0.5, tex_h:0.5}, state_down:{tex_u:0, tex_v:0}}]});"
                         "pad.setSubKeyItem(3, pad.getItemById('right')); typeof key"),
              "\"object\"");
    auto* whole = static_cast<ZQX3DHudIconItem*>(layer->GetHudItem(ZQXString("whole")));
    ASSERT_NE(whole, nullptr);
    for (int i = 0; i < 20000 && !whole->lpTexture; ++i) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(15, 15), kRed));   // the whole picture's quadrants
    EXPECT_TRUE(Near(h.Pixel(45, 15), kGreen));
    EXPECT_TRUE(Near(h.Pixel(15, 45), kBlue));
    EXPECT_TRUE(Near(h.Pixel(45, 45), kWhite));
    EXPECT_TRUE(Near(h.Pixel(70, 20), kBlue));  // white quadrant tinted blue
    EXPECT_TRUE(Near(h.Pixel(115, 25), kRed));  // the key's up look
    EXPECT_TRUE(Near(h.Pixel(155, 55), kBlue)); // the pad
    EXPECT_TRUE(Near(h.Pixel(185, 65), kWhite)); // its right sub key, off
    h.Pen(2, 115, 25); // press the key
    h.Step(2);
    EXPECT_TRUE(Near(h.Pixel(115, 25), kGreen));
    h.Pen(3, 115, 25);
    h.Pen(2, 186, 66); // a finger on the pad's right side
    h.Step(2);
    EXPECT_TRUE(Near(h.Pixel(115, 25), kRed));
    EXPECT_TRUE(Near(h.Pixel(185, 65), kRed)); // the sub key lit
    h.Pen(2, 115, 25);
    h.Step(2);
    SavePixels("hud-keys.png");
}

} // namespace
