// Textures: upload formats, row order, filters and release, and a textured
// quad read back from the real OpenGL ES 1.1 context.
#include "../graph2d/GLSurface.h"
#include "GLCalls.h"

#include "ZQX3DEnv.h"
#include "ZQX3DLight.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"

namespace zqx3_d_tex_test {

// A texture of the file's picture; decoded says whether the picture is one
// the decoder reads (LoadFmStream's answer).
Ref<ZQX3DTex> LoadTex(const std::string& file, ZQXImage::PIXELFORMAT format, bool decoded = true) {
    // Returned even when the picture cannot be read, so that a test can look at the state a failed
    // load leaves behind.
    Ref<ZQX3DTex> tex(ZQX3DTex::Create());
    ZQXDataBuf bytes;
    // The length is passed along because picture data may hold zero bytes.
    bytes.PackData(file.data(), int(file.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
    EXPECT_EQ(tex->LoadFmStream(stream, format), decoded ? 0 : -1);
    // The texture has taken what it needs by now and does not read the stream later.
    stream->Close();
    return tex;
}

std::string OpaquePng(int w, int h) {
    // No alpha channel, so the automatic choice is RGB565. The translucent picture below has an
    // alpha of 128 and gets RGBA4444 instead.
    return EncodeRgbPng(w, h, MakeRgba(w, h, [](int, int) { return Rgba{10, 200, 30, 255}; }));
}
std::string TranslucentPng(int w, int h) {
    return fixtures::EncodeRgbaPng(w, h, MakeRgba(w, h, [](int, int) { return Rgba{10, 200, 30, 128}; }));
}
std::string Jpeg(int w, int h) {
    // The cast comes first so that the whole product is worked out as a size_t.
    return fixtures::EncodeJpeg(w, h, 3, std::vector<unsigned char>(size_t(w) * h * 3, 90));
}

struct FormatCase {
    const char* name;
    std::string (*file)(int, int);
    ZQXImage::PIXELFORMAT asked;
    ZQXImage::PIXELFORMAT decoded;
    // OpenGL ES 1.1 converts nothing on upload: the internal format has to equal the format of the
    // data, and the type must match how the decoder packed the pixels.
    GLenum internal, format, type;
};

class TexFormatTest : public GLCanvasTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(TexFormatTest, UploadsAtItsOwnSizeInItsFormat) {
    // The recorder below passes the calls on, so a real context must be open before the texture
    // loads.
    Open(4, 4);
    const FormatCase& c = GetParam();
    ZQXGLRecorder rec(true);
    // Both 5 and 3 are chosen because neither is a power of two.
    Ref<ZQX3DTex> tex = LoadTex(c.file(5, 3), c.asked);
    EXPECT_EQ(tex->iPixelFormat, c.decoded);
    EXPECT_EQ(tex->Width(), 5); // not stretched to a power of two
    EXPECT_EQ(tex->Height(), 3);
    EXPECT_NE(tex->iTexID, 0u);
    EXPECT_EQ(tex->lpRow0, nullptr); // pixels live in GL only
    EXPECT_EQ(tex->lpBuffer, nullptr);
    EXPECT_EQ(tex->iMagFilter, GL_LINEAR);
    // The order matters: the later calls act on whatever texture is bound, so the bind must come
    // before them. The minifying filter must be set as well, since GL's default expects mipmaps,
    // and a texture without them would count as incomplete and not be drawn.
    const std::vector<ZQXGLCall> want = {
        {"glGenTextures", {1}},
        {"glBindTexture", {GL_TEXTURE_2D, tex->iTexID}},
        {"glTexImage2D", {GL_TEXTURE_2D, 0, c.internal, 5, 3, 0, c.format, c.type}},
        {"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
        {"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}},
    };
    EXPECT_EQ(rec.Calls(), want);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex->iTexID); // left bound
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TexFormatTest,
    testing::Values(FormatCase{"OpaquePngAuto", OpaquePng, ZQXImage::PIXELFORMAT_AUTO, ZQXImage::RGB565, GL_RGB,
                               GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                    FormatCase{"AlphaPngAuto", TranslucentPng, ZQXImage::PIXELFORMAT_AUTO, ZQXImage::RGBA4444,
                               GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
                    FormatCase{"AlphaPng32", TranslucentPng, ZQXImage::RGBA8888, ZQXImage::RGBA8888, GL_RGBA, GL_RGBA,
                               GL_UNSIGNED_BYTE},
                    FormatCase{"JpegAuto", Jpeg, ZQXImage::PIXELFORMAT_AUTO, ZQXImage::RGB565, GL_RGB, GL_RGB,
                               GL_UNSIGNED_SHORT_5_6_5}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(ZQX3DTexRecorded, OtherFormatsAndUnreadablePicturesMakeNoTexture) {
    // No context is open in this and the next tests: the recorder alone answers the GL calls, and
    // its glGenTextures hands out names other than 0.
    ZQXGLRecorder rec;
    // The picture is decoded and keeps its size, but GRAY256 has no upload format, so no GL call
    // is made.
    Ref<ZQX3DTex> grey = LoadTex(OpaquePng(2, 2), ZQXImage::GRAY256);
    EXPECT_EQ(grey->iTexID, 0u);
    EXPECT_EQ(grey->Width(), 2);
    Ref<ZQX3DTex> junk = LoadTex("not a picture", ZQXImage::PIXELFORMAT_AUTO, false);
    EXPECT_EQ(junk->iTexID, 0u);
    EXPECT_EQ(rec.Text(), "");
    grey.reset();
    junk.reset(); // never uploaded: nothing to delete
    EXPECT_EQ(rec.Text(), "");
}

TEST(ZQX3DTexRecorded, FreeDeletesTheGLName) {
    ZQXGLRecorder rec;
    // release() takes the reference out of the Ref, so that the Release below is the last one and
    // frees the texture.
    ZQX3DTex* tex = LoadTex(OpaquePng(2, 2), ZQXImage::PIXELFORMAT_AUTO).release();
    // Copied while the object exists, for the comparison after it is gone.
    const GLuint name = tex->iTexID;
    ASSERT_NE(name, 0u);
    rec.Clear();
    tex->Release();
    const std::vector<ZQXGLCall> want = {{"glDeleteTextures", {1, name}}};
    EXPECT_EQ(rec.Calls(), want);
}

TEST(ZQX3DTexRecorded, SetFilterCallsGLOnlyOnAChange) {
    ZQXGLRecorder rec;
    Ref<ZQX3DTex> fresh(ZQX3DTex::Create());
    EXPECT_EQ(fresh->iMagFilter, GL_NEAREST);
    Ref<ZQX3DTex> tex = LoadTex(OpaquePng(2, 2), ZQXImage::PIXELFORMAT_AUTO);
    rec.Clear();
    // The upload has already set GL_LINEAR and noted it, so asking for it again costs no GL call.
    EXPECT_EQ(tex->SetFilter(GL_LINEAR), 0);
    EXPECT_EQ(rec.Text(), "");
    tex->SetFilter(GL_NEAREST);
    tex->SetFilter(GL_NEAREST);
    // There is no glBindTexture in the list: SetFilter changes whichever texture is bound, so its
    // caller has to have this one bound. Here the upload left it so.
    const std::vector<ZQXGLCall> want = {{"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST}}};
    EXPECT_EQ(rec.Calls(), want);
}

// libpng always decodes top-down: a raw image made bottom-up stands in.
TEST(ZQX3DTexRecorded, BottomUpRowsAreReorderedTopDown) {
    Ref<ZQX3DTex> tex(ZQX3DTex::Create());
    ASSERT_EQ(tex->Reset(2, 3, ZQXImage::RGB565, ZQXImage::FLAG_BOTTOM_UP), 0);
    // Bottom-up means that row 0 lies last in memory and the step from one row to the next is
    // negative.
    ASSERT_LT(tex->iPitch, 0);
    // Each pixel gets a value of its own, such as 0x201 for x = 1, y = 1, so a swapped row or
    // column shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            tex->SetPixelValue(x, y, unsigned(0x100 * (y + 1) + x));
    unsigned char* lowest = tex->lpBuffer;
    // glTexImage2D reads rows upwards through memory and takes no negative step, so the rows
    // themselves have to change places before an upload.
    tex->MakeTopDown();
    EXPECT_EQ(tex->lpRow0, lowest);
    // Two pixels of two bytes each, now as a positive step.
    EXPECT_EQ(tex->iPitch, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(tex->GetPixelValue(x, y), unsigned(0x100 * (y + 1) + x)) << x << "," << y;
    // Row 0 now lies first in memory, row 2 last.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(lowest)[0], 0x100);
    // Row 2 starts 2 * 4 = 8 bytes in.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(lowest + 8)[0], 0x300);
    ZQXGLRecorder rec;
    tex->Upload();
    EXPECT_EQ(rec.Named("glTexImage2D").size(), 1u);
    EXPECT_EQ(tex->Height(), 3);
}

// ---- The real context ----

class TexturedQuadTest : public GLCanvasTest {
protected:
    // Draws tex over the device's whole frame (y down) through the render
    // environment's state setters.
    void DrawQuad(ZQX3DEnv& env, ZQX3DTex* tex) {
        const GLfixed w = deviceW_ << 16, h = deviceH_ << 16, one = 1 << 16;
        ZQXGL::Viewport(0, 0, deviceW_, deviceH_);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadIdentity();
        // Bottom is h and top is 0, which turns y downwards. One unit is then one device pixel in
        // 16.16.
        ZQXGL::Orthox(0, w, h, 0, -one, one);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadIdentity();
        env.SetRenderStyle(7, 1);
        // Depth testing is switched off after the style is set, so that the style cannot turn it
        // on again for this flat quad.
        ZQXGL::Disable(GL_DEPTH_TEST);
        ZQXGL::Color4x(one, one, one, one);
        env.SetTexture(1, tex->iTexID);
        // Strip order: top left, top right, bottom left, bottom right. The texture coordinates
        // follow the same order, with v = 0 at the top because the first uploaded row is the
        // picture's top row.
        const GLfixed vertices[] = {0, 0, w, 0, 0, h, w, h};
        const GLfixed coords[] = {0, 0, one, 0, 0, one, one, one};
        // GL keeps just the address of a client array and reads it in DrawArrays, so both arrays
        // must live until that call.
        ZQXGL::VertexPointer(2, GL_FIXED, 0, vertices);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, coords);
        ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        // With the colour array off, the white set by Color4x applies to all four corners and
        // leaves the texture's colours as they are.
        ZQXGL::DisableClientState(GL_COLOR_ARRAY);
        ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
        ZQXGL::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

TEST_F(TexturedQuadTest, ANonPowerOfTwoTextureDrawsItsQuadrants) {
    // The surface has the texture's size, so one texel covers one pixel and the linear filter has
    // nothing to blend.
    Open(6, 10);
    ZQX3DEnv env(nullptr);
    // Colours RGB565 keeps exactly.
    Ref<ZQX3DTex> tex = LoadTex(EncodeRgbPng(6, 10, MakeRgba(6, 10, [](int x, int y) {
                                                           return Quadrant(x, y, 6, 10);
                                                       })),
                                ZQXImage::PIXELFORMAT_AUTO);
    ASSERT_EQ(tex->iPixelFormat, ZQXImage::RGB565);
    DrawQuad(env, tex.get());
    Grab();
    // Texel centres fall on pixel centres: each quadrant is exact.
    EXPECT_TRUE(AllAre(0, 0, 3, 5, {255, 0, 0, 255}));
    EXPECT_TRUE(AllAre(3, 0, 3, 5, {0, 255, 0, 255}));
    EXPECT_TRUE(AllAre(0, 5, 3, 5, {0, 0, 255, 255}));
    EXPECT_TRUE(AllAre(3, 5, 3, 5, {255, 255, 255, 255}));
}

// A picture decoded off the engine thread and uploaded in strips of a
// budget's rows, a call a frame, draws as one whole upload does.
TEST_F(TexturedQuadTest, AnUploadInStripsDrawsTheWholePicture) {
    Open(6, 10);
    ZQX3DEnv env(nullptr);
    const std::string file =
        EncodeRgbPng(6, 10, MakeRgba(6, 10, [](int x, int y) { return Quadrant(x, y, 6, 10); }));
    Ref<ZQX3DTex> tex(ZQX3DTex::Create());
    // Decoding makes no GL calls and leaves the pixels in memory, with the texture name still 0.
    ASSERT_EQ(0, tex->DecodeBytes(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                                  ZQXImage::PIXELFORMAT_AUTO, nullptr));
    ASSERT_EQ(tex->iPixelFormat, ZQXImage::RGB565);
    ASSERT_EQ(tex->iTexID, 0u); // nothing uploaded by the decoding
    const int64_t rowBytes = tex->iPitch;
    ZQXGLRecorder rec(true);
    int calls = 0;
    // The count of 20 ends the loop should UploadWithin never report that it is done.
    for (int done = 0; !done && calls < 20; ++calls) {
        int64_t budget = 3 * rowBytes;
        done = tex->UploadWithin(&budget);
        // calls is still the index of this pass: passes 0 to 2 use up all three rows, and pass 3
        // sends the one row left and keeps the budget of two.
        EXPECT_EQ(budget, calls < 3 ? 0 : 2 * rowBytes); // lowered by what it sent
    }
    EXPECT_EQ(calls, 4); // rows 3 + 3 + 3 + 1
    // The storage is made once at full size, and each strip, the first included, then goes in by
    // glTexSubImage2D.
    EXPECT_EQ(rec.Named("glTexImage2D").size(), 1u);
    EXPECT_EQ(rec.Named("glTexSubImage2D").size(), 4u);
    // The pixels are let go after the last strip, and the filter is set as a whole upload sets it.
    EXPECT_EQ(tex->lpRow0, nullptr);
    EXPECT_EQ(tex->iMagFilter, GL_LINEAR);
    DrawQuad(env, tex.get());
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 3, 5, {255, 0, 0, 255}));
    EXPECT_TRUE(AllAre(3, 0, 3, 5, {0, 255, 0, 255}));
    EXPECT_TRUE(AllAre(0, 5, 3, 5, {0, 0, 255, 255}));
    EXPECT_TRUE(AllAre(3, 5, 3, 5, {255, 255, 255, 255}));
}

TEST_F(TexturedQuadTest, ThirtyTwoBitTexturesKeepTheirBits) {
    Open(3, 2);
    ZQX3DEnv env(nullptr);
    Ref<ZQX3DTex> tex = LoadTex(fixtures::EncodeRgbaPng(3, 2, MakeRgba(3, 2, [](int x, int y) {
                                                           // Neighbouring pixels differ by 1 in red or green.
                                                           // Four bits a channel have steps of 17 and would
                                                           // merge them, so a match shows that all eight bits
                                                           // arrived.
                                                           return Rgba{10 + x, 100 + y, 201, 255};
                                                       })),
                                ZQXImage::RGBA8888);
    DrawQuad(env, tex.get());
    Grab();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(x, y), (Rgba{10 + x, 100 + y, 201, 255})) << x << "," << y;
}

// An upload between draws binds behind the cache; the next SetTexture of
// the cached name must bind again, or the quad shows the new texture.
TEST_F(TexturedQuadTest, AnUploadDoesNotLeaveTheCacheStale) {
    Open(2, 2);
    ZQX3DEnv env(nullptr);
    Ref<ZQX3DTex> red = LoadTex(
        fixtures::EncodeRgbaPng(2, 2, MakeRgba(2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; })),
        ZQXImage::PIXELFORMAT_AUTO);
    // This draw leaves red's name in the environment's cache, while loading green then binds a
    // different texture in GL.
    DrawQuad(env, red.get());
    Ref<ZQX3DTex> green = LoadTex(
        fixtures::EncodeRgbaPng(2, 2, MakeRgba(2, 2, [](int, int) { return Rgba{0, 255, 0, 255}; })),
        ZQXImage::PIXELFORMAT_AUTO);
    env.MarkTextureUnknown(); // what the 3D resource library does after each upload
    DrawQuad(env, red.get());
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 2, 2, {255, 0, 0, 255}));
}

TEST_F(TexturedQuadTest, LightsAreTakenByTheContext) {
    Open(2, 2);
    ZQXGLRecorder rec(true);
    ZQX3DLight lights[7];
    for (int i = 0; i < 7; ++i) {
        // Lights 1 to 7 are used and GL_LIGHT0 is left out, so lights[2] is GL_LIGHT3 in the
        // queries below.
        lights[i].Init(nullptr, GLenum(GL_LIGHT1 + i));
        lights[i].iEnable = 1;
    }
    // The fourth value is not a coordinate sent with the position: 32768, or 0.5, comes back from
    // the context as the constant attenuation.
    lights[2].SetPosition(65536, 2 << 16, 3 << 16, 32768);
    lights[2].iDiffuse[1] = 16384;
    for (ZQX3DLight& l : lights)
        l.Update();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT7));
    GLfixed diffuse[4] = {};
    // Read back from the context and not from the recorder, which shows that GL accepted the
    // value.
    glGetLightxv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[1], 16384);
    GLfixed attenuation = 0;
    glGetLightxv(GL_LIGHT3, GL_CONSTANT_ATTENUATION, &attenuation);
    EXPECT_EQ(attenuation, 32768);
    // Each Update sends five vector parameters for its light, so the seven lights make 35 calls.
    EXPECT_EQ(rec.Named("glLightxv").size(), 7u * 5u);
}

} // namespace zqx3_d_tex_test
