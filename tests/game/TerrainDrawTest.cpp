// The terrain drawn on the offscreen OpenGL ES context from a level
// description whose map, texture, decal and mark texture all arrive
// through the real resource libraries: the terrain texture modulated by
// the decal on the second texture unit, a ground mark and the fog, read
// back in pixels and written as terrain-draw.png.
#include <GLES/gl.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../graph2d/PictureFixtures.h"
#include "GameFixture.h"
#include "HeightMapWriter.h"
#include "PlatformFrameGrabber.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DResLib.h"
#include "ZQXEngine.h"
#include "ZQXGroundFactory.h"

namespace {

const int kSide = 160; // pixels: 10 a cell

class TerrainDrawTest : public GameFixture {
protected:
    ZQX3DQPatch* patch = nullptr;

    UIHarness::Options HarnessOptions() override {
        UIHarness::Options o;
        o.gl = true;
        o.width = o.height = kSide;
        o.realResLib = true;
        return o;
    }
    void TearDown() override {
        if (patch) patch->Release();
        GameFixture::TearDown();
    }
    std::string FileURL(const std::string& name, const std::string& bytes) {
        return "file://" + h.dir.Write(name, bytes);
    }
    template <class F> std::string Picture(const std::string& name, int w, int ht, F colourAt) {
        std::vector<unsigned char> bytes;
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = colourAt(x, y);
                bytes.insert(bytes.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b,
                                           (unsigned char)c.a});
            }
        return FileURL(name, fixtures::EncodeRgbaPng(w, ht, bytes));
    }
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            h.Engine()->Update();
            env->lpResLib->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The terrain drawn looking straight down on the map's 16 x 16 cells
    // from 10 units above, seeing down to far units away, on black; its
    // pixels in rgba.
    bool DrawFromAbove(float far, std::vector<uint8_t>& rgba) {
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, 16, 0, 16, 1, far);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -10);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        patch->BeginScene();
        patch->Render(nullptr);
        patch->EndScene();
        glFinish();
        std::string error;
        const bool grabbed = PlatformFrameGrabber::Grab(0, 0, kSide, kSide, rgba, &error) == 0;
        EXPECT_TRUE(grabbed) << error;
        return grabbed;
    }
    // The pixel at the centre of cell (cx, cy), world y up.
    static Rgba At(const std::vector<uint8_t>& rgba, int cx, int cy) {
        const int x = cx * 10 + 5, y = kSide - 1 - (cy * 10 + 5); // rows top-down
        const uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
};

void ExpectNear(const Rgba& want, const Rgba& got) {
    EXPECT_NEAR(want.r, got.r, 4) << got;
    EXPECT_NEAR(want.g, got.g, 4) << got;
    EXPECT_NEAR(want.b, got.b, 4) << got;
}

TEST_F(TerrainDrawTest, TextureDecalMarkAndFogInOnePicture) {
    HeightMapWriter flat(16);
    flat.SetShades(16, 0xFF);
    const std::string map = FileURL("flat.map", flat.Bytes());
    const std::string tex = Picture("ground.png", 16, 16, [](int, int) { return Rgba{0, 255, 0, 255}; });
    // Eight texels across: white for the first four, grey after.
    const std::string decal = Picture("decal.png", 8, 1, [](int x, int) {
        return x < 4 ? Rgba{255, 255, 255, 255} : Rgba{128, 128, 128, 255};
    });
    const std::string mark = Picture("mark.png", 4, 4, [](int, int) { return Rgba{255, 0, 0, 255}; });
    h.Eval("var loads = 0;");
    JS::RootedObject desc(CX(),
                          Obj("{type: 'map', raw_size: 1, h_factor: 1, test: 1, raw_w: 16, raw_h: 16, "
                              "view_min: 6, view_max: 10, view_clip: 100, onLoad: function() { ++loads; }, "
                              "tex: '" +
                              tex + "', decal: '" + decal + "', map_url: '" + map +
                              "', fog: {r: 0, g: 0, b: 255, range_min: 5, range_max: 15}}"));
    ZQXGround* ground = nullptr;
    ASSERT_EQ(0, ZQXGroundFactory().Create(CX(), desc, env.get(), nullptr, ground));
    patch = dynamic_cast<ZQX3DQPatch*>(ground);
    ASSERT_NE(nullptr, patch);
    ASSERT_EQ(0, patch->AddMarkType(ZQXString(mark.c_str()), 0));
    ASSERT_TRUE(PumpUntil([&] {
        return patch->lpTex && patch->lpDecal && patch->iMarkTypes[0]->lpTex && h.Eval("loads") == "1";
    }));
    patch->SetHotPos({8 * kOne, 8 * kOne, 0});
    ASSERT_GE(patch->AddMark_JS(0, {12 * kOne + kOne / 2, 12 * kOne + kOne / 2, 0}, 2 * kOne), 0);

    // Straight down from 10 units above: the fog is half on everywhere.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DrawFromAbove(100, rgba));
    ExpectNear({0, 128, 128, 255}, At(rgba, 2, 5));   // green under white decal, fogged
    ExpectNear({0, 64, 128, 255}, At(rgba, 6, 5));    // green under grey decal, fogged
    ExpectNear({0, 128, 128, 255}, At(rgba, 10, 5));  // the decal repeats every 8 cells
    ExpectNear({128, 0, 128, 255}, At(rgba, 12, 12)); // the red mark, fogged
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_FOG));
    std::string error;
    EXPECT_EQ(0, PlatformFrameGrabber::WritePng("terrain-draw.png", kSide, kSide, &error)) << error;
}

// A level that gives the terrain no hot node: its hot cell never moves, so
// only the heights' arrival can put them into the mesh built before them.
TEST_F(TerrainDrawTest, HeightsArrivingAfterTheFirstMeshAreDrawn) {
    HeightMapWriter hill(16);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            hill.SetHeight(x, y, 4);
    const std::string map = FileURL("hill.map", hill.Bytes());
    h.Eval("var loads = 0;");
    // Every block split to single cells: the plateau keeps its edges.
    JS::RootedObject desc(CX(), Obj("{type: 'map', raw_size: 1, h_factor: 1, test: 1, raw_w: 16, raw_h: 16, "
                                    "view_min: 100, view_max: 150, view_clip: 200, onLoad: function() { ++loads; }, "
                                    "map_url: '" +
                                    map + "'}"));
    ZQXGround* ground = nullptr;
    ASSERT_EQ(0, ZQXGroundFactory().Create(CX(), desc, env.get(), nullptr, ground));
    patch = dynamic_cast<ZQX3DQPatch*>(ground);
    ASSERT_NE(nullptr, patch);
    ASSERT_TRUE(PumpUntil([&] { return h.Eval("loads") == "1"; }));
    ASSERT_EQ(4 * kOne, patch->GetZ({8 * kOne, 8 * kOne, 0}));

    // From 10 units above, the far plane 8 units down: only ground higher
    // than 2 is drawn.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DrawFromAbove(8, rgba));
    for (int c : {5, 8, 10})
        ExpectNear({254, 254, 254, 255}, At(rgba, c, c)); // the plateau
    for (int c : {1, 14})
        ExpectNear({0, 0, 0, 255}, At(rgba, c, c)); // the plain around it
}

} // namespace
