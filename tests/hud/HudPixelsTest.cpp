// A page's HUD drawn by the real OpenGL ES context (headless): a filled and
// outlined box with a circle inside it and a faded child; a rounded box and
// wide lines of a point list. Read back in pixels; the frames are also
// written to out/hud-shapes.png and out/hud-shape-lines.png (in the tests'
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

// A rounded box leaves its corners to what lies behind; a point list's
// closed strip is filled and outlined 4 pixels wide, a repeated point
// breaks the lines, and GL's line width is what it was before.
TEST_F(HudPixels, RoundedBoxesAndWideLinesOfPointLists) {
    ZQXGL::LineWidthx(2 << 16); // the frame's own width, to be kept
    ASSERT_EQ(h.Eval("L.addHudItem({type:'shape', mode:'r', pos:[10, 10, 0], w:80, h:40, seg:16,"
                     "  face_r:255, face_a:255});"
                     "var p = L.addHudItem({type:'shape', mode:'p', face_b:255, face_a:255, border_r:255,"
                     "  border_g:255, border_b:255, border_a:255});"
                     "p.setLineW(4);"
                     "[[120, 10], [180, 10], [180, 50], [120, 50], [120, 10]].forEach(function (q) {"
                     "  p.addPoint([q[0], q[1], 0]); });"
                     "p.addBreak(); p.addPoint([120, 80, 0]); p.addPoint([180, 80, 0]); p.getPointNum()"),
              "8");
    h.Step();
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // The rounded box (10, 10) to (90, 50), corners of radius 10.
    EXPECT_TRUE(Near(h.Pixel(50, 30), red));
    EXPECT_TRUE(Near(h.Pixel(50, 11), red)) << h.Pixel(50, 11);
    EXPECT_TRUE(Near(h.Pixel(11, 30), red)) << h.Pixel(11, 30);
    EXPECT_TRUE(Near(h.Pixel(11, 11), black)) << h.Pixel(11, 11);
    EXPECT_TRUE(Near(h.Pixel(88, 48), black)) << h.Pixel(88, 48);
    // The square (120, 10) to (180, 50): filled, its left side 118 to 121 wide.
    EXPECT_TRUE(Near(h.Pixel(150, 30), blue));
    EXPECT_TRUE(Near(h.Pixel(118, 30), white)) << h.Pixel(118, 30);
    EXPECT_TRUE(Near(h.Pixel(116, 30), black)) << h.Pixel(116, 30);
    // No line from the square's last point to the next strip's first.
    EXPECT_TRUE(Near(h.Pixel(120, 65), black)) << h.Pixel(120, 65);
    EXPECT_TRUE(Near(h.Pixel(150, 80), white)) << h.Pixel(150, 80);
    EXPECT_TRUE(Near(h.Pixel(150, 70), black)) << h.Pixel(150, 70);
    GLfixed width = 0;
    glGetFixedv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2 << 16);
    SavePixels("hud-shape-lines.png");
}

} // namespace
