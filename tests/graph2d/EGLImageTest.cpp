// Texture images: how pictures are cut into power-of-two parts, how the
// texels are stored, loading from files, and texture lifetimes.
#include "GLSurface.h"

#include <functional>
#include <thread>
#include <tuple>

namespace {

// Checks the tree of textures that stands for one picture. A picture goes in as a raw image or an
// encoded file, is cut into parts linked by lpRight and lpBottom, and each part is uploaded to its
// own texture, after which its texels are freed. Collect flattens that tree into PartShape values
// so that a cut can be compared as a list. The later tests cover building the parts on another
// thread and uploading them afterwards, reading and writing pixels, and the deletion of textures.
// They share HeadlessGL, whose window supplies the GL context.
struct PartShape {
    int x, y;   // offset of the part in the picture
    int w, h;   // the picture area it stands for (itself and its children)
    int tw, th; // texture sides
    // EXPECT_EQ on two vectors of parts compares them element by element with this.
    bool operator==(const PartShape& o) const {
        return std::tie(x, y, w, h, tw, th) == std::tie(o.x, o.y, o.w, o.h, o.tw, o.th);
    }
};
// Lets a failed comparison print the parts in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const PartShape& p) {
    return os << "{" << p.x << "," << p.y << " " << p.w << "x" << p.h << " tex " << p.tw << "x" << p.th
              << "}";
}

// Every part in drawing order's reverse: the part, its right, its bottom.
void Collect(const ZQXEGLImage* part, int x, int y, std::vector<PartShape>& out) {
    out.push_back({x, y, part->Width(), part->Height(), part->iTexWidth, part->iTexHeight});
    // A child starts where its parent's texture ends, so the offset grows by the texture side and
    // not by Width(), which also counts the children.
    if (part->lpRight) Collect(part->lpRight, x + part->iTexWidth, y, out);
    if (part->lpBottom) Collect(part->lpBottom, x, y + part->iTexHeight, out);
}

// Makes a picture of the given size with no pixels drawn in, enough for tests that look only at
// the cutting or at texture names.
Ref<ZQXRawImage> Picture(int w, int h) {
    Ref<ZQXRawImage> raw(ZQXRawImage::Create());
    EXPECT_EQ(raw->Reset(w, h, ZQXImage::XRGB8888, 0), 0);
    return raw;
}

// Images are locals of the test bodies, so they end before window_ does and can still delete their
// textures in a live context.
class HeadlessGL : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = OpenHeadlessWindow(16, 16, &error);
        ASSERT_TRUE(window_) << error;
    }
    std::unique_ptr<PlatformWindow> window_;
};

// The expected parts are listed in the order Collect visits them: the part, then everything to its
// right, then everything below.
struct CutCase {
    int w, h;
    std::vector<PartShape> parts;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h;
}

class PartCutting : public HeadlessGL, public ::testing::WithParamInterface<CutCase> {};

// A side of 257 would need a texture of 512 and waste 255 texels, so it is cut at 128; the 129
// left fit into 256 with a padding of exactly 127. A side of 200 pads to 256 with only 56 spare
// and stays whole.
TEST_P(PartCutting, CutsWherePaddingWouldPassA127TexelMargin) {
    const CutCase& c = GetParam();
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    EXPECT_EQ(image->InitWithRawImage(Picture(c.w, c.h).get()), 0);
    std::vector<PartShape> parts;
    Collect(image.get(), 0, 0, parts);
    EXPECT_EQ(parts, c.parts);
}

// In the 300 x 300 case the first part takes 128 x 128. Its right part stands for 172 x 300 and is
// cut at 128 rows itself, while the first part's bottom part covers just the 128 columns below it.
// The four areas meet without overlap.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PartCutting,
    ::testing::Values(CutCase{256, 256, {{0, 0, 256, 256, 256, 256}}}, CutCase{1, 1, {{0, 0, 1, 1, 1, 1}}},
                      // A padding of exactly 127 stays.
                      CutCase{257, 10, {{0, 0, 257, 10, 128, 16}, {128, 0, 129, 10, 256, 16}}},
                      CutCase{300, 100, {{0, 0, 300, 100, 128, 128}, {128, 0, 172, 100, 256, 128}}},
                      CutCase{200, 300, {{0, 0, 200, 300, 256, 128}, {0, 128, 200, 172, 256, 256}}},
                      // The right part spans the whole height and is cut again.
                      CutCase{300,
                              300,
                              {{0, 0, 300, 300, 128, 128},
                               {128, 0, 172, 300, 256, 128},
                               {128, 128, 172, 172, 256, 256},
                               {0, 128, 128, 172, 128, 256}}},
                      // Sides that would pass the largest texture are cut at it.
                      CutCase{1921, 2, {{0, 0, 1921, 2, 1024, 2}, {1024, 0, 897, 2, 1024, 2}}},
                      CutCase{1500, 2, {{0, 0, 1500, 2, 1024, 2}, {1024, 0, 476, 2, 512, 2}}},
                      CutCase{3, 4000,
                              {{0, 0, 3, 4000, 4, 1024},
                               {0, 1024, 3, 2976, 4, 1024},
                               {0, 2048, 3, 1952, 4, 1024},
                               {0, 3072, 3, 928, 4, 1024}}}),
    [](const ::testing::TestParamInfo<CutCase>& i) {
        // The test framework accepts only letters, digits and underscores in these names, and each
        // name must differ from the others.
        return "Size" + std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
    });

TEST_F(HeadlessGL, EveryPartWithinTheLimitIsUploadedAndItsTexelsFreed) {
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    image->InitWithRawImage(Picture(300, 300).get());
    // The tree for 300 x 300 has exactly these four parts; the right part owns the one at the
    // lower right.
    std::vector<const ZQXEGLImage*> all = {image.get(), image->lpRight, image->lpRight->lpBottom,
                                           image->lpBottom};
    for (const ZQXEGLImage* part : all) {
        EXPECT_EQ(part->iBound, 1);
        EXPECT_TRUE(part->HasTexture());
        EXPECT_TRUE(glIsTexture(part->iTexName));
        // Once a texture holds the texels, the copy in memory is released.
        EXPECT_EQ(part->lpPixels, nullptr);
    }
}

// Every part of a picture up to the largest side has its texture.
TEST_F(HeadlessGL, EveryPartOfTheLargestPicturesHasATexture) {
    for (const auto& [w, h] : {std::pair{1921, 2}, std::pair{2048, 2}, std::pair{ZQXImage::kMaxImageSide, 1},
                               std::pair{1, ZQXImage::kMaxImageSide}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
        image->InitWithRawImage(Picture(w, h).get());
        std::vector<const ZQXEGLImage*> parts;
        // A std::function, since a lambda held in auto could not call itself by name.
        std::function<void(const ZQXEGLImage*)> walk = [&](const ZQXEGLImage* p) {
            if (!p) return;
            parts.push_back(p);
            walk(p->lpRight);
            walk(p->lpBottom);
        };
        walk(image.get());
        // Rounds each side up to whole steps of 1024: 1921 gives (1921 + 1023) / 1024 = 2 parts
        // and 2048 gives 2 as well. This count fits only sizes whose remainder needs no further
        // cut; for 1921 the remainder is 897, padded by 127.
        EXPECT_EQ(parts.size(), size_t((w + 1023) / 1024 * ((h + 1023) / 1024)));
        for (const ZQXEGLImage* part : parts) {
            EXPECT_TRUE(part->HasTexture());
            EXPECT_LE(part->iTexWidth, ZQXEGLImage::kMaxTextureSide);
            EXPECT_EQ(part->lpPixels, nullptr);
        }
    }
}

TEST_F(HeadlessGL, FixedAnswersOfATextureImage) {
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    // An image that has had no upload holds kNoTexture; after Free the name is 0 instead, so the
    // two states differ.
    EXPECT_EQ(image->iTexName, ZQXEGLImage::kNoTexture);
    EXPECT_EQ(image->BPP(), 32);
    EXPECT_EQ(image->PixelFormat(), 0x20010401u);
    EXPECT_EQ(image->Flag(), 0ul);
    EXPECT_EQ(image->InstanceOf(ZQXString("ZQXImage")), 1);
}

TEST_F(HeadlessGL, TheBaseClassMakesTextureImages) {
    Ref<ZQXImage> image(ZQXImage::Create());
    // The base class's Create returns the texture class, so code that knows only ZQXImage still
    // gets images the canvas can draw.
    ASSERT_NE(dynamic_cast<ZQXEGLImage*>(image.get()), nullptr);
    // Ref takes over the reference that Create returns without adding one.
    EXPECT_EQ(image->iRefCount, 1);
    EXPECT_EQ(image->Width(), 0);
}

// The part tree is built on another thread without GL (as the picture
// decoder's worker does), then uploaded a part per call within a small
// budget: the picture reads back as a whole upload gives it.
TEST_F(HeadlessGL, PartsBuiltOffTheEngineThreadUploadAPartAtATime) {
    Ref<ZQXRawImage> raw = Picture(300, 260);
    // The column goes into bits 8 and up and the row into the low bits, so a part put in the wrong
    // place changes the values. Column 299 is 0x12B and spills into the next byte, which keeps
    // columns past 255 distinct.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            raw->SetPixelColor(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    // The join ends the worker before this thread touches the tree, so the parts need no lock.
    std::thread([&] { image->BuildParts(raw.get()); }).join();
    ASSERT_NE(image->lpRight, nullptr);
    ASSERT_NE(image->lpBottom, nullptr);
    EXPECT_FALSE(image->HasTexture());
    std::vector<PartShape> shapes;
    Collect(image.get(), 0, 0, shapes);
    size_t calls = 0;
    // The bound of 10 calls ends the loop if BindWithin never reports that it is done.
    for (int done = 0; !done && calls < 10; ++calls) {
        // Refilled for each call. A budget of 1 is smaller than any part, yet each call must still
        // upload one part, or a large part could never get through.
        int64_t budget = 1;
        done = image->BindWithin(&budget);
    }
    // The call that uploads the last part also reports the end, so there is no extra empty call.
    EXPECT_EQ(calls, shapes.size());
    // The same picture uploaded in one go serves as the reference.
    Ref<ZQXEGLImage> whole(ZQXEGLImage::Create());
    whole->InitWithRawImage(raw.get());
    Ref<ZQXRawImage> back(image->ReadPixels()), want(whole->ReadPixels());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(want, nullptr);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(back->GetPixelValue(x, y), want->GetPixelValue(x, y)) << x << "," << y;
}

// Every part of a picture in several textures reads back into its place,
// and pixels written back land in the right texels.
TEST_F(HeadlessGL, PixelsReadBackAndWriteBackAcrossParts) {
    Ref<ZQXRawImage> raw = Picture(300, 260); // a 128 x 128 part, its right and bottom parts
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            raw->SetPixelColor(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    image->InitWithRawImage(raw.get());
    ASSERT_NE(image->lpRight, nullptr);
    ASSERT_NE(image->lpBottom, nullptr);
    Ref<ZQXRawImage> back(image->ReadPixels());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Width(), 300);
    ASSERT_EQ(back->Height(), 260);
    // The texels hold the picture's bytes as they were: every pixel reads
    // back as it was drawn in.
    auto texel = [&](ZQXRawImage* im, int x, int y) { return im->GetPixelValue(x, y); };
    // Steps of 3 rows and 7 columns sample every part while keeping the loop short.
    for (int y = 0; y < 260; y += 3)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(texel(back.get(), x, y), texel(raw.get(), x, y)) << x << ", " << y;
    // The steps above miss the last row and column, so the far corner is checked on its own.
    EXPECT_EQ(texel(back.get(), 299, 259), texel(raw.get(), 299, 259));

    // This pixel lies past 128 in both directions, so the write has to follow lpRight and then
    // lpBottom. In that part it is at (122, 7).
    back->SetPixelValue(250, 135, 0xFF0000FFu);
    EXPECT_EQ(image->WritePixels(back.get()), 0);
    Ref<ZQXRawImage> again(image->ReadPixels());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(texel(again.get(), 250, 135), 0xFF0000FFu);
    // The neighbour must keep its value; a write that was off by one column would show here.
    EXPECT_EQ(texel(again.get(), 249, 135), texel(back.get(), 249, 135));
    Ref<ZQXRawImage> small = Picture(10, 10);
    // The picture written back must match the image's size; a smaller one or null is refused with
    // -1.
    EXPECT_EQ(image->WritePixels(small.get()), -1);
    EXPECT_EQ(image->WritePixels(nullptr), -1);
}

TEST_F(HeadlessGL, UnbindingDeletesEveryTextureAndKeepsTheParts) {
    Ref<ZQXEGLImage> never(ZQXEGLImage::Create());
    // Unbinding an image that never had a texture succeeds and changes nothing.
    EXPECT_EQ(never->UnbindFmTex(), 0);
    EXPECT_EQ(never->iTexName, ZQXEGLImage::kNoTexture);

    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    image->InitWithRawImage(Picture(300, 100).get());
    // The names are saved first because unbinding overwrites them in the image.
    const GLuint first = image->iTexName, right = image->lpRight->iTexName;
    EXPECT_EQ(image->UnbindFmTex(), 0);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_FALSE(glIsTexture(right));
    EXPECT_EQ(image->iBound, 0);
    EXPECT_EQ(image->iTexName, ZQXEGLImage::kNoTexture);
    // The tree and the picture's size outlast the textures; only the names are reset, in the
    // children too.
    ASSERT_NE(image->lpRight, nullptr);
    EXPECT_EQ(image->lpRight->iTexName, ZQXEGLImage::kNoTexture);
    EXPECT_EQ(image->Width(), 300);
}

TEST_F(HeadlessGL, FreeDeletesTexturesAndLeavesNameZero) {
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    image->InitWithRawImage(Picture(300, 100).get());
    const GLuint first = image->iTexName, right = image->lpRight->iTexName;
    // Free goes further than UnbindFmTex: the child parts and the size go as well.
    image->Free();
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_FALSE(glIsTexture(right));
    EXPECT_EQ(image->iTexName, 0u);
    EXPECT_EQ(image->Width(), 0);
    EXPECT_EQ(image->lpRight, nullptr);
}

// Texture row 0 must hold the picture's bottom row: drawn with plain GL and
// v = 0 at the bottom of the window, the picture then stands upright.
TEST_F(HeadlessGL, TexelsAreStoredUpsideDown) {
    Ref<ZQXEGLImage> image = LoadPicture(16, 16, [](int x, int y) { return Quadrant(x, y, 16, 16); });
    ASSERT_TRUE(image->HasTexture());
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity the vertices below are clip coordinates, and -65536 to 65536
    // in 16.16 spans the whole window.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With blending off the window receives the texels themselves and not a mix with what was
    // there.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, image->iTexName);
    // White leaves the texels unchanged when the texture is multiplied by the current colour.
    glColor4x(65536, 65536, 65536, 65536);
    const GLfixed vertices[] = {-65536, -65536, 65536, -65536, -65536, 65536, 65536, 65536};
    // Matches the vertices one by one, so v = 0 falls on the two bottom corners.
    const GLfixed uv[] = {0, 0, 65536, 0, 0, 65536, 65536, 65536};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, vertices);
    glTexCoordPointer(2, GL_FIXED, 0, uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> px(16 * 16 * 4);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto windowPixel = [&](int x, int y) { // y counted from the window's top
        // glReadPixels returns the bottom row first, so row y from the top is row 15 - y of the
        // buffer.
        const uint8_t* p = &px[(size_t(15 - y) * 16 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(windowPixel(2, 2), (Rgba{255, 0, 0, 255}));  // top-left red
    EXPECT_EQ(windowPixel(13, 2), (Rgba{0, 255, 0, 255})); // top-right green
    EXPECT_EQ(windowPixel(2, 13), (Rgba{0, 0, 255, 255})); // bottom-left blue
    EXPECT_EQ(windowPixel(13, 13), (Rgba{255, 255, 255, 255}));
}

TEST_F(HeadlessGL, LoadsPngJpegAndGifPictures) {
    Ref<ZQXEGLImage> png = LoadPicture(5, 3, [](int, int) { return Rgba{1, 2, 3, 255}; });
    EXPECT_EQ(png->Width(), 5);
    EXPECT_EQ(png->Height(), 3);
    EXPECT_TRUE(png->HasTexture());

    // One grey byte for each of the 7 x 9 pixels.
    std::vector<unsigned char> grey(7 * 9, 128);
    Ref<ZQXEGLImage> jpeg = LoadImage(fixtures::EncodeJpeg(7, 9, 1, grey));
    EXPECT_EQ(jpeg->Width(), 7);
    EXPECT_EQ(jpeg->Height(), 9);
    EXPECT_TRUE(jpeg->HasTexture());

    fixtures::GifFrame frame;
    frame.width = 6;
    frame.height = 4;
    // 6 x 4 = 24 pixels, each using the first palette colour.
    frame.indices.assign(24, 0);
    Ref<ZQXEGLImage> gif = LoadImage(fixtures::EncodeGif(6, 4, {{0, 0, 0}, {255, 255, 255}}, {frame}));
    EXPECT_EQ(gif->Width(), 6);
    EXPECT_EQ(gif->Height(), 4);
}

// Broken, foreign and oversized files all become the empty picture: 0 x 0
// with one transparent texel, and the load reports the failure.
TEST_F(HeadlessGL, AnUnreadablePictureBecomesTheEmptyImage) {
    fixtures::Png huge;
    huge.width = 20000; // beyond the largest side the engine accepts
    huge.height = 1;
    huge.rows.assign(size_t(huge.width) * 4, 0);
    // A valid 2 x 2 picture; its first half serves below as a file that breaks off.
    const std::string good = fixtures::EncodeRgbaPng(2, 2, std::vector<unsigned char>(16, 255));
    for (const std::string& bytes : {std::string("not a picture"), good.substr(0, good.size() / 2),
                                     fixtures::EncodePng(huge), std::string()}) {
        // The -1 is the load result expected of each of these files.
        Ref<ZQXEGLImage> image = LoadImage(bytes, -1);
        EXPECT_EQ(image->Width(), 0);
        EXPECT_EQ(image->Height(), 0);
        // The empty picture still owns a 1 x 1 texture, so it can be bound like any other although
        // it measures 0 x 0.
        EXPECT_EQ(image->iTexWidth, 1);
        EXPECT_EQ(image->iTexHeight, 1);
        EXPECT_TRUE(image->HasTexture());
        EXPECT_EQ(image->lpRight, nullptr);
    }
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    // A null stream reports the same failure and also leaves a picture of size 0 x 0.
    EXPECT_EQ(image->LoadFmStream(nullptr, 0), -1);
    EXPECT_EQ(image->Width(), 0);
}

TEST_F(HeadlessGL, ReloadingReplacesTheOldTextures) {
    Ref<ZQXEGLImage> image = LoadPicture(300, 10, [](int, int) { return Rgba{9, 9, 9, 255}; });
    const GLuint first = image->iTexName, right = image->lpRight->iTexName;
    image->InitWithRawImage(Picture(4, 4).get());
    // GL may hand out a deleted name again, so the old name may still be a texture, but only if
    // the image itself now uses it.
    EXPECT_FALSE(glIsTexture(first) && first != image->iTexName);
    EXPECT_FALSE(glIsTexture(right) && right != image->iTexName);
    EXPECT_EQ(image->lpRight, nullptr);
    EXPECT_EQ(image->Width(), 4);
}

// Uploads must leave the texture binding as they found it: the canvas
// trusts its record of what is bound.
TEST_F(HeadlessGL, UploadsKeepTheCurrentBinding) {
    GLuint mine = 0;
    glGenTextures(1, &mine);
    // Binding also makes the name a real texture, and this is the binding both uploads must
    // restore.
    glBindTexture(GL_TEXTURE_2D, mine);
    Ref<ZQXEGLImage> image = LoadPicture(8, 8, [](int, int) { return Rgba{1, 1, 1, 255}; });
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), mine);
    // 32 x 32 texels of one byte each.
    unsigned char glyph[1024] = {};
    image->InitWithFontMem(glyph, 5, 6);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), mine);
    glDeleteTextures(1, &mine);
}

TEST_F(HeadlessGL, AGlyphTextureKeepsItsNameWhenFilledAgain) {
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    unsigned char glyph[1024] = {};
    image->InitWithFontMem(glyph, 5, 6);
    const GLuint name = image->iTexName;
    EXPECT_EQ(image->Width(), 5);
    EXPECT_EQ(image->Height(), 6);
    EXPECT_EQ(image->iTexWidth, 32);
    // The shift is the base-two logarithm of the side: 1 << 5 = 32.
    EXPECT_EQ(image->iTexWidthShift, 5);
    image->InitWithFontMem(glyph, 9, 7);
    // Refilling reuses the texture, so only the size of the glyph within it changes.
    EXPECT_EQ(image->iTexName, name);
    EXPECT_EQ(image->Width(), 9);
}

} // namespace
