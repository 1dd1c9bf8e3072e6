// Particles drawn through the real OpenGL ES 1.1 context and read back: a
// flat sprite stepping through its texture cells and fading, a shaped sprite
// laid along its motion, and a line segment.
#include "../graph2d/GLSurface.h"
#include "GLCalls.h"
#include "ParticleLayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ZQX3DTex.h"
#include "ZQXGL.h"

namespace {

// Cells of the quadrant picture: top-left red, top-right green, bottom-left
// blue, bottom-right white.

class ParticlePixels : public GLCanvasTest {
protected:
    std::unique_ptr<ZQX3DEnv> env;
    std::unique_ptr<ParticleLayer> layer;
    std::unique_ptr<ZQX3DParticleSys> sys;
    Ref<ZQX3DTex> tex;

    // An 8 x 8 frame showing (-2 .. 2) in x and y, looking down -z; world
    // and view space are one.
    void SetUp() override {
        Open(8, 8);
        env.reset(new ZQX3DEnv(nullptr));
        layer.reset(new ParticleLayer(env.get()));
        env->lpCurLayer = layer.get();
        sys.reset(new ZQX3DParticleSys(env.get(), layer.get()));
        sys->Init(4, 0);
        tex.reset(ZQX3DTex::Create());
        const std::string png =
            fixtures::EncodeRgbaPng(8, 8, MakeRgba(8, 8, [](int x, int y) { return Quadrant(x, y, 8, 8); }));
        ZQXDataBuf bytes;
        bytes.PackData(png.data(), int(png.size()));
        ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
        tex->LoadFmStream(stream, ZQXImage::RGBA8888);
        stream->Close();
        env->MarkTextureUnknown();
    }
    void TearDown() override {
        sys.reset();
        layer.reset();
        env.reset();
        tex.reset();
        GLCanvasTest::TearDown();
    }
    ZQX3DSpriteType* Type(int shaped, int cells) {
        auto* t = new ZQX3DSpriteType();
        t->iShaped = shaped;
        t->iTexture = tex->iTexID;
        if (cells == 4) {
            t->iFrame = 4;
            t->iStrip = 2;
            t->iW = t->iH = kOne / 2;
        }
        sys->iTypes.AddItem(t);
        return t;
    }
    // One paint: clear, queue, draw, read back.
    void Paint() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ZQXGL::Viewport(0, 0, 8, 8);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadIdentity();
        ZQXGL::Orthox(-2 * kOne, 2 * kOne, -2 * kOne, 2 * kOne, 0, 10 * kOne);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadIdentity();
        ZQXGL::Disable(GL_DEPTH_TEST);
        ZQXGL::Disable(GL_LIGHTING);
        ZQXGL::DisableClientState(GL_COLOR_ARRAY);
        ZQXGL::Color4x(kOne, kOne, kOne, kOne); // shaped sprites take the colour as it is
        sys->Render();
        layer->renderList.RenderNodes();
        Grab();
    }
};

TEST_F(ParticlePixels, AFlatSpriteStepsThroughItsCellsAndFades) {
    ZQX3DSpriteType* t = Type(0, 4);
    sys->AddParticle(0, Vec(0, 0, -2 * kOne), Vec(0, 0, 0), kOne, 0);
    for (Rgba cell : {kRed, kGreen, kBlue, kWhite}) {
        Paint();
        // Size 1.0 covers the middle 4 x 4 pixels.
        EXPECT_TRUE(AllAre(2, 2, 4, 4, cell));
        EXPECT_TRUE(AllAre(0, 0, 8, 2, kBlack));
        EXPECT_TRUE(AllAre(0, 6, 8, 2, kBlack));
        sys->Update(0);
    }
    EXPECT_EQ(sys->iLiveNum, 0);

    t->iFadeOut = 1;
    sys->AddParticle(0, Vec(0, 0, -2 * kOne), Vec(0, 0, 0), kOne, 0);
    sys->Update(0);
    Paint(); // green at three quarters over black
    EXPECT_TRUE(AllAre(2, 2, 4, 4, {0, 191, 0, -1}, 2));
}

// Overlapping, turned and fading sprites of one system draw as one batch:
// one GL draw, and the pixels of drawing them one at a time in the same
// depth order.
TEST_F(ParticlePixels, FlatSpritesOfOneSystemDrawInOneBatchWithTheSamePixels) {
    sys.reset(new ZQX3DParticleSys(env.get(), layer.get()));
    sys->Init(8, 0);
    ZQX3DSpriteType* t = Type(0, 4);
    t->iBlend = 1;
    t->iFadeOut = 1;
    struct Spark {
        int x, y, z, size, angle, updates;
    };
    const Spark sparks[] = {{0, 0, -3 * kOne, kOne, 0, 0},
                            {kOne / 2, kOne / 3, -2 * kOne, 3 * kOne / 4, 30, 1},
                            {-kOne / 2, -kOne / 4, -5 * kOne / 2, kOne / 2, 75, 0},
                            {kOne / 5, -kOne / 2, -kOne, kOne / 2, 200, 2}};
    for (const Spark& s : sparks) {
        ZQX3DParticle* p = sys->AddParticle(0, Vec(s.x, s.y, s.z), Vec(0, 0, 0), s.size, ZQX3DParticleSys::LOOP);
        ASSERT_NE(p, nullptr);
        p->iAngle = s.angle;
        p->iFadeStep = s.updates ? kOne / 4 : 0;
        p->iFade = s.updates * kOne / 4;
    }
    ZQXGLRecorder recorder(true);
    Paint();
    EXPECT_EQ(recorder.Draws().size(), 1u);
    const std::vector<uint8_t> batched = pixels_;

    // One at a time, farthest first, as the render list orders them.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<std::pair<int, ZQX3DParticle*>> byDepth;
    for (ZQX3DParticle* p = sys->lpLive; p; p = p->lpNext)
        byDepth.emplace_back(p->iPos.z, p);
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    recorder.Clear();
    for (auto& entry : byDepth) {
        ZQXFXVECTOR at = entry.second->iPos;
        ZQX3DParticleSys::RenderCallback(at, entry.second, nullptr);
    }
    Grab();
    EXPECT_EQ(recorder.Draws().size(), byDepth.size());
    EXPECT_TRUE(batched == pixels_) << "the batch drew other pixels";
    int lit = 0;
    for (size_t i = 0; i < batched.size(); i += 4)
        lit += batched[i] + batched[i + 1] + batched[i + 2] > 0;
    EXPECT_GT(lit, 16);
}

TEST_F(ParticlePixels, AShapedSpriteLiesAlongItsHorizontalMotion) {
    Type(2, 1);
    sys->AddParticle(0, Vec(0, 0, -2 * kOne), Vec(kOne, 0, 0), kOne, 0);
    Paint();
    // The picture turned a quarter: its left edge runs along the motion.
    EXPECT_TRUE(AllAre(2, 2, 2, 2, kBlue));
    EXPECT_TRUE(AllAre(4, 2, 2, 2, kRed));
    EXPECT_TRUE(AllAre(2, 4, 2, 2, kWhite));
    EXPECT_TRUE(AllAre(4, 4, 2, 2, kGreen));
    EXPECT_TRUE(AllAre(0, 0, 8, 2, kBlack));
}

TEST_F(ParticlePixels, ALineSegmentDrawsInItsColour) {
    env->SetRenderStyle(0, 1);
    sys->AddLineSeg(0x00FF30C0u, Vec(3 * kOne / 2, kOne / 4, -2 * kOne), Vec(kOne, 0, 0), 0, 3 * kOne, 0, 0);
    Paint();
    const Rgba line = {192, 48, 255, -1};
    EXPECT_TRUE(AllAre(2, 3, 4, 1, line));
    EXPECT_TRUE(AllAre(0, 0, 8, 3, kBlack));
    EXPECT_TRUE(AllAre(0, 4, 8, 4, kBlack));
}

} // namespace
