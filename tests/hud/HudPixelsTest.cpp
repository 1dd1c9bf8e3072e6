// A page's HUD drawn by the real OpenGL ES context (headless): a filled and
// outlined box with a circle inside it and a faded child, read back in
// pixels. The frame is also written to out/hud-shapes.png (in the tests'
// working folder) for looking at.
#include "HudFixture.h"

namespace {

class HudPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
    }
};

TEST_F(HudPixels, ShapesDrawOverTheSceneWhereTheirDescriptionsPutThem) {
    ASSERT_EQ(h.Eval("var box = L.addHudItem({type:'shape', pos:[20, 10, 0], w:100, h:60,"
                     "  face_r:255, face_a:255, border_g:255, border_a:255,"
                     "  items:[{type:'shape', mode:'circle', pos:[50, 30, 0], w:20, seg:32, anchor_h:1, anchor_v:1,"
                     "          face_b:255, face_a:255},"
                     "         {type:'shape', id:'ghost', pos:[140, 0, 0], w:30, h:30, face_r:255, face_g:255,"
                     "          face_b:255, face_a:255, fade:1, fade_alpha:0, fade_size:1}]});"
                     "box.getItemById('ghost').fadeIn(4, 0); typeof box"),
              "\"object\"");
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(30, 20), Rgba{255, 0, 0, 255}));      // the box's face
    // Its outline, on the box's edge (a line on a pixel border may take either side).
    const Rgba green{0, 255, 0, 255};
    EXPECT_TRUE(Near(h.Pixel(19, 40), green) || Near(h.Pixel(20, 40), green)) << h.Pixel(19, 40);
    EXPECT_TRUE(Near(h.Pixel(70, 40), Rgba{0, 0, 255, 255}));      // the circle's centre
    EXPECT_TRUE(Near(h.Pixel(70 + 25, 40), Rgba{255, 0, 0, 255})); // beyond its radius
    EXPECT_TRUE(Near(h.Pixel(10, 5), Rgba{0, 0, 0, 255}));         // outside the box
    // A quarter of the way into its fade: a quarter of white over the clear colour.
    const Rgba early = h.Pixel(175, 25);
    EXPECT_GT(early.g, 40);
    EXPECT_LT(early.g, 90);
    h.Step(3);
    EXPECT_TRUE(Near(h.Pixel(175, 25), Rgba{255, 255, 255, 255}));
    SavePixels("hud-shapes.png");
}

} // namespace
