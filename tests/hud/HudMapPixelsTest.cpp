// A box and a circle mini-map with marks on scene nodes that a script
// makes and moves, and a nine-patch panel, drawn by the real OpenGL ES
// context (headless) and read back in pixels; the frame is also written to
// out/hud-map.png.
#include "HudFixture.h"

namespace {

const Rgba kGrey{64, 64, 64, 255};

// 4 x 4 pixels cut 1, 2, 1 each way: each of the nine cells its own colour
// (steps of 17, which a 4-bit-per-channel texture keeps).
std::vector<unsigned char> NinePatchPicture(const unsigned char (*cells)[3]) {
    std::vector<unsigned char> rgba;
    const int band[4] = {0, 1, 1, 2};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned char* c = cells[band[y] * 3 + band[x]];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    return rgba;
}

const unsigned char kCells[9][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {255, 255, 255},
                                    {0, 255, 255}, {255, 0, 255}, {136, 136, 136}, {0, 0, 0}};

class HudMapPixels : public HudFixture {
protected:
    void SetUp() override {
        gl = true;
        HudFixture::SetUp();
        layer->MakeTop();
        h.dir.Write("res/dot.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
        h.dir.Write("res/nine.png", fixtures::EncodeRgbaPng(4, 4, NinePatchPicture(kCells)));
    }
};

TEST_F(HudMapPixels, MarksFollowTheirNodesAndThePanelKeepsItsCorners) {
    const std::string dot = "tex:'res://dot.png', tex_w:1, tex_h:1, w:6, h:6";
    ASSERT_EQ(h.Eval("function node(x, y) { var n = ZQX3DNode.createByCSS({}), m = new ZQX3DMatrix();"
                     "  m.setRow(3, [x, y, 0]); n.setOffsetTM(m, 1); return n; }"
                     "function place(n, x, y) { var m = new ZQX3DMatrix(); m.setRow(3, [x, y, 0]); n.setOffsetTM(m, 1); }"
                     "var centre = node(0, 0), a = node(20, 10), b = node(100, 0), c = node(-10, -10);"
                     "var box = L.addHudItem({type:'map', pos:[5, 5, 0], w:60, h:60, zoom:1, items:["
                     "  {type:'shape', w:60, h:60, face_r:64, face_g:64, face_b:64, face_a:255},"
                     "  {type:'map_mark', id:'a', " + dot + ", color_g:0, color_b:0}]});"
                     "var circle = L.addHudItem({type:'map', mode:'circle', pos:[70, 5, 0], w:60, h:60, zoom:1,"
                     "  edge_mark:1, items:["
                     "  {type:'shape', mode:'c', w:30, seg:32, face_r:64, face_g:64, face_b:64, face_a:255},"
                     "  {type:'map_mark', id:'b', " + dot + ", color_r:0, color_b:0},"
                     "  {type:'map_mark', id:'c', " + dot + ", color_r:0, color_g:0}]});"
                     "box.setAnchorNode(centre, [0, 0, 0]); circle.setAnchorNode(centre, [0, 0, 0]);"
                     "box.getItemById('a').setAnchorNode(a, [0, 0, 0]);"
                     "circle.getItemById('b').setAnchorNode(b, [0, 0, 0]);"
                     "circle.getItemById('c').setAnchorNode(c, [0, 0, 0]);"
                     "var panel = L.addHudItem({type:'div3x3', id:'panel', pos:[135, 5, 0], w:60, h:90,"
                     "  tex:'res://nine.png', tex_w:1, tex_h:1, uv3x3:[0.25, 0.25, 0.25, 0.25],"
                     "  size3x3:[8, 8, 8, 8]}); typeof panel.set3x3Size"),
              "\"function\"");
    auto* panel = static_cast<ZQX3DHudTexItem*>(layer->GetHudItem(ZQXString("panel")));
    auto* mark = static_cast<ZQX3DHudTexItem*>(layer->GetHudItem(ZQXString("a")));
    ASSERT_TRUE(TextureLoaded(panel));
    ASSERT_TRUE(TextureLoaded(mark));
    h.Step();
    // The box map: its background and mark a at (5 + 30 + 20, 5 + 30 - 10).
    EXPECT_TRUE(Near(h.Pixel(10, 60), kGrey));
    EXPECT_TRUE(Near(h.Pixel(55, 25), kRed));
    // The circle map: b far off on the rim at (70 + 60, 35), c inside.
    EXPECT_TRUE(Near(h.Pixel(100, 35), kGrey));
    EXPECT_TRUE(Near(h.Pixel(130, 35), kGreen));
    EXPECT_TRUE(Near(h.Pixel(90, 45), kBlue));
    // The panel: corners 8 x 8 in their own cells, edges and centre stretched.
    const int xs[3] = {138, 165, 192}, ys[3] = {8, 50, 92};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const unsigned char* c = kCells[row * 3 + col];
            EXPECT_TRUE(Near(h.Pixel(xs[col], ys[row]), Rgba{c[0], c[1], c[2], 255})) << row << ", " << col;
        }
    // The nodes move; the marks follow on the next frame.
    h.Eval("place(a, -20, -15); place(c, 10, 10);");
    h.Step();
    EXPECT_TRUE(Near(h.Pixel(55, 25), kGrey));
    EXPECT_TRUE(Near(h.Pixel(15, 50), kRed));
    EXPECT_TRUE(Near(h.Pixel(110, 25), kBlue));
    SavePixels("hud-map.png");
}

} // namespace
