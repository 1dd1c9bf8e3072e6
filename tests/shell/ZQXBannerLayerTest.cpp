// The ad banner over the game's frame: what the engine thread sends to GL
// (through the recorder) and what the frame then shows (read back from a
// headless GLES context).
#include <gtest/gtest.h>

#include "../graph2d/GLSurface.h"
#include "../graph3d/GLCalls.h"
#include "ZQXBannerLayer.h"
#include "ZQXGL.h"

namespace {

const ZQXRect kPlace(80, 272, 320, 48);

// A banner picture: top-left red, top-right blue, bottom-left white,
// bottom-right yellow; level shifts the red channel so pictures differ.
std::vector<uint8_t> Banner(int w, int h, int level = 255) {
    std::vector<unsigned char> rgba = MakeRgba(w, h, [&](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        if (!bottom) return right ? Rgba{0, 0, 255, 255} : Rgba{level, 0, 0, 255};
        return right ? Rgba{255, 255, 0, 255} : Rgba{255, 255, 255, 255};
    });
    return std::vector<uint8_t>(rgba.begin(), rgba.end());
}

TEST(ZQXBannerLayerTest, NoBannerAHiddenOneOrABadPictureMakesNoGLCall) {
    ZQXBannerLayer layer;
    ZQXGLRecorder rec;
    EXPECT_FALSE(layer.Draw(1, 480, 320));
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    layer.Hide();
    EXPECT_FALSE(layer.Draw(1, 480, 320));
    // A picture whose bytes do not fill its size hides the banner.
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    layer.Publish(kPlace, 320, 48, std::vector<uint8_t>(100));
    EXPECT_FALSE(layer.Draw(1, 480, 320));
    layer.Publish(kPlace, 0, 48, {});
    EXPECT_FALSE(layer.Draw(1, 480, 320));
    EXPECT_EQ("", rec.Text());
}

// The picture goes to GL once; frames that draw the same picture again,
// or the same picture at another place, only bind it. A new picture (a
// pulse or spinner frame) is uploaded again into the same texture.
TEST(ZQXBannerLayerTest, AnUnchangedPictureIsNotUploadedAgain) {
    ZQXBannerLayer layer;
    ZQXGLRecorder rec;
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    EXPECT_TRUE(layer.Draw(1, 480, 320));
    EXPECT_TRUE(layer.Draw(1, 480, 320));
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    EXPECT_TRUE(layer.Draw(1, 480, 320));
    layer.Publish(ZQXRect(80, 1, 320, 48), 320, 48, Banner(320, 48));
    EXPECT_TRUE(layer.Draw(1, 480, 320));
    ASSERT_EQ(1u, rec.Named("glTexImage2D").size());
    // A power-of-two texture holds the 320 x 48 picture.
    EXPECT_EQ(C("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 512, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE}),
              rec.Named("glTexImage2D")[0]);
    EXPECT_EQ(4u, rec.Draws().size());
    EXPECT_EQ(1u, rec.Named("glGenTextures").size());

    layer.Publish(kPlace, 320, 48, Banner(320, 48, 200));
    EXPECT_TRUE(layer.Draw(1, 480, 320));
    EXPECT_EQ(2u, rec.Named("glTexImage2D").size());
    EXPECT_EQ(1u, rec.Named("glGenTextures").size());
    EXPECT_EQ(2, layer.Uploads());
    layer.ReleaseTexture();
    EXPECT_EQ(C("glDeleteTextures", {1, 1}), rec.Calls().back());
}

// The index of the last call equal to call; -1 when none.
long LastIndex(const ZQXGLRecorder& rec, const ZQXGLCall& call) {
    for (size_t i = rec.Calls().size(); i-- > 0;)
        if (rec.Calls()[i] == call) return long(i);
    return -1;
}

// Every draw puts back the state it changed: its matrices are pushed and
// popped, the texture function goes back to the engine's, and the caps,
// the bound texture and the matrix mode end as they were read (the
// recorder answers every cap off, texture 0 and matrix mode 0).
TEST(ZQXBannerLayerTest, TheDrawPutsTheStateBack) {
    ZQXBannerLayer layer;
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    ZQXGLRecorder rec;
    ASSERT_TRUE(layer.Draw(1, 480, 320));
    EXPECT_EQ(rec.Named("glPushMatrix").size(), rec.Named("glPopMatrix").size());
    EXPECT_EQ(C("glTexEnvx", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}), rec.Named("glTexEnvx").back());
    EXPECT_LT(LastIndex(rec, C("glEnable", {GL_TEXTURE_2D})), LastIndex(rec, C("glDisable", {GL_TEXTURE_2D})));
    for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_LT(LastIndex(rec, C("glEnableClientState", {array})),
                  LastIndex(rec, C("glDisableClientState", {array})));
    EXPECT_EQ(C("glBindTexture", {GL_TEXTURE_2D, 0}), rec.Calls().back());
    EXPECT_EQ(C("glMatrixMode", {GL_MODELVIEW}), rec.Named("glMatrixMode").back());
    EXPECT_EQ(1u, rec.Named("glOrthox").size());
    // Blended as a premultiplied picture, then the blend function read.
    ASSERT_EQ(2u, rec.Named("glBlendFunc").size());
    EXPECT_EQ(C("glBlendFunc", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}), rec.Named("glBlendFunc")[0]);
    EXPECT_EQ(C("glBlendFunc", {0, 0}), rec.Named("glBlendFunc")[1]);
    EXPECT_LT(LastIndex(rec, C("glEnable", {GL_BLEND})), LastIndex(rec, C("glDisable", {GL_BLEND})));
}

struct Corners {
    const char* name;
    int mode, bw, bh;
    GLfixed x[4], y[4]; // GL window positions of top-left, top-right, bottom-left, bottom-right
};

class ZQXBannerLayerCorners : public ::testing::TestWithParam<Corners> {};

// The banner's top-left screen corner is the quad's first vertex; in
// landscape the screen's x runs up the portrait backing.
TEST_P(ZQXBannerLayerCorners, TheQuadCoversThePlacement) {
    const Corners& c = GetParam();
    ZQXBannerLayer layer;
    layer.Publish(kPlace, 320, 48, Banner(320, 48));
    ZQXGLRecorder rec;
    ASSERT_TRUE(layer.Draw(c.mode, c.bw, c.bh));
    ASSERT_EQ(1u, rec.Draws().size());
    const ZQXGLDraw& d = rec.Draws()[0];
    EXPECT_EQ(GLenum(GL_TRIANGLE_STRIP), d.iMode);
    ASSERT_EQ(4, d.iCount);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.x[i] * 65536, d.V(i, 0)) << "corner " << i;
        EXPECT_EQ(c.y[i] * 65536, d.V(i, 1)) << "corner " << i;
    }
    EXPECT_EQ(C("glOrthox", {0, c.bw * 65536, 0, c.bh * 65536, -65536, 65536}), rec.Named("glOrthox")[0]);
}

INSTANTIATE_TEST_SUITE_P(Orientations, ZQXBannerLayerCorners,
                         ::testing::Values(Corners{"Portrait", 1, 480, 320, {80, 400, 80, 400}, {48, 48, 0, 0}},
                                           Corners{"Landscape", 2, 320, 480, {272, 272, 320, 320},
                                                   {80, 400, 80, 400}}),
                         [](const ::testing::TestParamInfo<Corners>& info) { return std::string(info.param.name); });

class ZQXBannerLayerPixels : public GLCanvasTest {
protected:
    // The frame of a w x h device in orientation, cleared to green, with
    // blending, depth test and texture 0 of the engine's state around the
    // banner's pass.
    void DrawOver(int w, int h, int orientation) {
        Open(w, h, orientation);
        canvas_->Clear(0xFF00FF00, 0);
        canvas_->EndDraw();
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        layer.Publish(kPlace, 320, 48, Banner(320, 48));
        ASSERT_TRUE(layer.Draw(orientation, w, h));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        Grab();
        layer.ReleaseTexture();
    }
    void ExpectBannerAtItsPlace() {
        const Rgba green{0, 255, 0, -1};
        EXPECT_TRUE(AllAre(80, 272, 160, 24, {255, 0, 0, 255}));
        EXPECT_TRUE(AllAre(240, 272, 160, 24, {0, 0, 255, 255}));
        EXPECT_TRUE(AllAre(80, 296, 160, 24, {255, 255, 255, 255}));
        EXPECT_TRUE(AllAre(240, 296, 160, 24, {255, 255, 0, 255}));
        EXPECT_TRUE(Near(At(79, 290), green));
        EXPECT_TRUE(Near(At(400, 290), green));
        EXPECT_TRUE(Near(At(200, 271), green));
        EXPECT_TRUE(Near(At(200, 100), green));
    }
    ZQXBannerLayer layer;
};

TEST_F(ZQXBannerLayerPixels, APortraitFrameShowsTheBannerUprightAtItsPlace) {
    DrawOver(480, 320, ZQXEGLCanvas::ORIENTATION_PORTRAIT);
    ExpectBannerAtItsPlace();
}

TEST_F(ZQXBannerLayerPixels, ALandscapeFrameShowsItTurnedWithThePage) {
    DrawOver(320, 480, ZQXEGLCanvas::ORIENTATION_LANDSCAPE);
    ExpectBannerAtItsPlace();
}

// What the ad leaves bare shows the frame under it: a transparent part
// leaves the frame as it was, a half-covered part mixes with it; the
// engine's blend function is put back.
TEST_F(ZQXBannerLayerPixels, TransparentPartsOfThePictureShowTheFrame) {
    Open(480, 320, ZQXEGLCanvas::ORIENTATION_PORTRAIT);
    canvas_->Clear(0xFF00FF00, 0);
    canvas_->EndDraw();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Left half bare, right half red covering half (premultiplied).
    const std::vector<unsigned char> px =
        MakeRgba(320, 48, [](int x, int) { return x < 160 ? Rgba{0, 0, 0, 0} : Rgba{128, 0, 0, 128}; });
    layer.Publish(kPlace, 320, 48, std::vector<uint8_t>(px.begin(), px.end()));
    ASSERT_TRUE(layer.Draw(ZQXEGLCanvas::ORIENTATION_PORTRAIT, 480, 320));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(GL_SRC_ALPHA, src);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, dst);
    Grab();
    layer.ReleaseTexture();
    EXPECT_TRUE(AllAre(80, 272, 160, 48, {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(320, 290), {128, 127, 0, -1}, 2)) << At(320, 290).r << "," << At(320, 290).g;
}

} // namespace
