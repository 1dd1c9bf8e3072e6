// An animated sprite in a real 3D layer: a page adds a sprite type whose
// atlas loads by URL, makes a node from a "sprite" description and adds it
// to the layer; each paint draws the sprite's cell through the layer's
// camera and render list. The frames are read back and also written to
// out/sprite-cell0.png ... out/sprite-cell3.png (in the tests' working
// folder) for looking at.
#include <GLES/gl.h>

#include <filesystem>

#include "../graph2d/PictureFixtures.h"
#include "Layer3DFixture.h"
#include "ZQX3DAniSpSys.h"
#include "ZQX3DNode.h"
#include "ZQX3DSpMesh.h"
#include "ZQXModelWriter.h"

namespace {

const int kSize = 64;

// The atlas: 2 x 2 cells of 4 x 4 pixels, red, green (top row), blue,
// white (bottom row).
std::string Atlas() {
    std::vector<unsigned char> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int cell = (y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0);
            const unsigned char rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            unsigned char* p = &rgba[size_t(y * 8 + x) * 4];
            p[0] = rgb[cell][0], p[1] = rgb[cell][1], p[2] = rgb[cell][2], p[3] = 255;
        }
    return fixtures::EncodeRgbaPng(8, 8, rgba);
}

class UI3DSprite : public Layer3DFixture {
protected:
    void SetUp() override {
        Layer3DFixture::SetUp();
        gl = true;
        width = height = kSize;
        Start();
    }
    // The whole frame, top row first, written as a PNG under out/.
    void Save(const std::string& name) {
        std::vector<unsigned char> up(size_t(kSize) * kSize * 4), rgba(up.size());
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        const size_t row = size_t(kSize) * 4;
        for (int y = 0; y < kSize; ++y) // GL rows run upward
            std::copy_n(&up[size_t(kSize - 1 - y) * row], row, &rgba[size_t(y) * row]);
        std::filesystem::create_directories("out");
        zqxmodel::SaveFile("out/" + name, fixtures::EncodeRgbaPng(kSize, kSize, rgba));
    }
};

TEST_F(UI3DSprite, APageDrawsItsSpriteCellByCellThroughTheRenderList) {
    h.dir.Write("atlas.png", Atlas());
    ZQXUI3DLayer* layer = ScriptLayer(
        "var l = createItemByType('3dlayer'); l.setW(64); l.setH(64); UIBody.appendChild(l);"
        "var events = [];"
        "var sys = l.getAniSpSys();"
        "var coin = sys.addType({name: 'coin', tex: 'file://" + h.dir.Path() + "/atlas.png', strip: 2,"
        "  w: 0.5, h: 0.5, frames: [[0, 1, -6, 9, 2, 3]]});"
        "var n = ZQX3DNode.createByCSS({flags: ZQX3DNode.RENDERABLE | ZQX3DNode.UPDATE,"
        "  sprite: {type: 'coin', w: 2, h: 2, onAniEvent: function (k) { events.push(k); return 0; }}});"
        "l.addNode(n);"
        "var cam = l.getCamera();"
        "cam.setPerspective(1.5707963, 1, 10); cam.placeAtAndViewAt([0, 0, 4], [0, 0, 0], [0, 1, 0]);"
        "var sp = n.getMesh(0);",
        "l");
    ASSERT_NE(layer, nullptr);
    Apply(layer, "{renderlist: 20}"); // deferred draws need the list's pool
    EXPECT_EQ(h.Eval("[coin, sys.getType('coin'), sp.getFrameId(), typeof sp.setAction].join()"),
              "\"0,0,0,function\"");
    ZQX3DAniSpType* type = layer->GetAniSpSys()->TypeAt(0);
    ASSERT_NE(type, nullptr);
    for (int i = 0; i < 2000 && type->iTexture == 0; ++i)
        h.Step();
    ASSERT_NE(type->iTexture, 0u);

    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("n", &v));
    ZQX3DNode* node = zqxJSNativeOf<ZQX3DNode>(v).get();
    ASSERT_NE(node, nullptr);
    node->Update(0); // a speed of 1.0 steps from the second update on

    // From 4.0 away with a 90 degree view, the 2 x 2 quad covers the middle
    // 16 x 16 pixels.
    const Rgba cells[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int c = 0; c < 4; ++c) {
        h.Step();
        Save("sprite-cell" + std::to_string(c) + ".png");
        for (int y : {25, 32, 38})
            for (int x : {25, 32, 38})
                EXPECT_EQ(h.Pixel(x, y), cells[c]) << "cell " << c << " at " << x << ", " << y;
        EXPECT_FALSE(h.Pixel(20, 32) == cells[c]) << "cell " << c;
        EXPECT_FALSE(h.Pixel(32, 44) == cells[c]) << "cell " << c;
        node->Update(0);
    }
    // The event between cells 1 and 2 ran once, with its argument.
    EXPECT_EQ(h.Eval("events.join()"), "\"9\"");
}

} // namespace
