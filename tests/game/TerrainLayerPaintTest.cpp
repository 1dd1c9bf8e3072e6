// The terrain drawn by a 3D layer's paint on the offscreen OpenGL ES
// context, as the game world will draw it: a game stand-in whose drawing
// calls the terrain's BeginScene and Render and whose end of the ground
// scene calls EndScene. Without a camera the layer projects nothing: the
// 16 x 16 map of cells 1/8 wide is moved to fill clip space.
#include <GLES/gl.h>

#include "../graph2d/PictureFixtures.h"
#include "../ui3d/Layer3DFixture.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DTex.h"
#include "ZQXStream.h"

namespace {

ZQX3DQPatch* gTerrain = nullptr;

class TerrainGame : public ZQXSGameEnv {
public:
    static ZQXSGameEnv* Make(ZQXUI3DLayer*) { return new TerrainGame(); }
    int ApplyFrom(JSContext*, JS::HandleObject) override { return 0; }
    int Update(int) override { return 0; }
    int Render(void* ctx) override {
        gTerrain->BeginScene();
        return gTerrain->Render(ctx);
    }
    JSObject* GetJSObject(int) override { return nullptr; }
    int EndGroundScene() override { return gTerrain->EndScene(); }
    void Free() override {}
    void Releasei() override { delete this; }
};

// A texture of one colour uploaded from picture bytes (needs the context).
ZQX3DTex* Plain(int r, int g, int b) {
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 16; ++i)
        rgba.insert(rgba.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b, 255});
    const std::string png = fixtures::EncodeRgbaPng(4, 4, rgba);
    ZQXDataBuf bytes;
    bytes.PackData(png.data(), int(png.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
    ZQX3DTex* tex = ZQX3DTex::Create();
    tex->LoadFmStream(stream, ZQXImage::RGBA8888);
    stream->Close();
    return tex;
}

class TerrainLayerPaintTest : public Layer3DFixture {
protected:
    ZQX3DTex* ground = nullptr;
    ZQX3DTex* mark = nullptr;

    void SetUp() override {
        Layer3DFixture::SetUp();
        gl = true;
        width = height = 160;
        Start();
        ZQXSGameEnv::SetMaker(&TerrainGame::Make);
    }
    void TearDown() override {
        if (gTerrain) gTerrain->Release();
        gTerrain = nullptr;
        if (ground) ground->Release();
        if (mark) mark->Release();
        Layer3DFixture::TearDown();
    }
};

TEST_F(TerrainLayerPaintTest, TheLayersGameDrawsTheTerrainWithItsMarkAndFog) {
    // In a 3D division, which clears the depth buffer and turns the depth
    // test on for its layers.
    ZQXUI3DLayer* layer =
        ScriptLayer("var d = createItemByType('3ddiv'); d.setW(160); d.setH(160); "
                    "UIBody.appendChild(d); var l = createItemByType('3dlayer'); l.setW(160); "
                    "l.setH(160); d.appendChild(l);",
                    "l");
    ASSERT_NE(nullptr, layer);
    gTerrain = ZQX3DQPatch::Create(layer->lp3DEnv);
    gTerrain->iCellSize = kOne / 8;
    gTerrain->iHFactor = 0;
    ASSERT_EQ(0, gTerrain->AllocData(16, 16));
    gTerrain->lpRData->SetViewDist(6, 10, 100);
    gTerrain->iPos = {-kOne, -kOne, 0};
    // Fog half on at the eye's own depth.
    gTerrain->iFogMin = -10 * kOne;
    gTerrain->iFogMax = 10 * kOne;
    gTerrain->dwFogColor = 0xFF0000FFu;
    ground = Plain(0, 255, 0);
    mark = Plain(255, 0, 0);
    gTerrain->lpTex = ground;
    ASSERT_EQ(0, gTerrain->AddMarkType(ZQXString(""), 0));
    gTerrain->iMarkTypes[0]->lpTex = mark;
    gTerrain->SetHotPos({kOne, kOne, 0}); // cell (8, 8)
    ASSERT_GE(
        gTerrain->AddMark_JS(0, {kOne + kOne / 2 + kOne / 16, kOne + kOne / 2 + kOne / 16, 0}, kOne / 4), 0);
    JS::RootedObject desc(CX(), nullptr);
    {
        JS::RootedValue v(CX());
        ASSERT_TRUE(h.Eval("({type: 'sgame'})", &v));
        desc = &v.toObject();
    }
    layer->InitGame(desc);
    h.Step();
    // Cell (2, 2) is green under blue fog; cell (12, 12) carries the red
    // mark; the fog is off again after the paint.
    auto cell = [&](int cx, int cy) { return h.Pixel(cx * 10 + 5, 159 - (cy * 10 + 5)); };
    const Rgba green = cell(2, 2), red = cell(12, 12);
    EXPECT_NEAR(0, green.r, 4) << green;
    EXPECT_NEAR(128, green.g, 4) << green;
    EXPECT_NEAR(128, green.b, 4) << green;
    EXPECT_NEAR(128, red.r, 4) << red;
    EXPECT_NEAR(0, red.g, 4) << red;
    EXPECT_NEAR(128, red.b, 4) << red;
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_FOG));
}

} // namespace
