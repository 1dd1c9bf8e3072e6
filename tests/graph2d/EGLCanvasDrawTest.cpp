// The screen canvas drawing on a real GLES 1.1 context, read back pixel by
// pixel: primitives, clips, every image form, landscape.
#include "GLSurface.h"

namespace {

// Black as the canvas clears it: channel 0 goes to GL as 255 / 65536.

// A colour that tells every pixel of a picture up to 512 x 512 apart.
Rgba Gradient(int x, int y) {
    return {x & 255, y & 255, ((x >> 8) << 7) | ((y >> 8) << 6) | ((x * 7 + y * 3) & 63), 255};
}
// The same for pairs of columns and rows, so that halving picks either.
Rgba Pairs(int x, int y) {
    return Gradient(x / 2, y / 2);
}

class EGLCanvasDraw : public GLCanvasTest {
protected:
    void SetUp() override { Open(64, 48); }

    // Every pixel of the w x h destination at (x, y) shows source(i, j).
    template <class F>
    ::testing::AssertionResult Shows(int x, int y, int w, int h, F source, int tolerance = 1) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (!Near(At(x + i, y + j), source(i, j), tolerance))
                    return ::testing::AssertionFailure() << "(" << x + i << ", " << y + j << ") is "
                                                         << At(x + i, y + j) << ", expected " << source(i, j);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(EGLCanvasDraw, ClearFillsTheWholeBufferWhateverTheClip) {
    canvas_->SetClip(ZQXRect(2, 2, 3, 3));
    canvas_->Clear(0x00336699, 7);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 64, 48, {0x33, 0x66, 0x99, 255}));
}

TEST_F(EGLCanvasDraw, FillRectCoversExactlyItsPixelsInTheDrawColour) {
    canvas_->SetDrawColor(0xFF336699);
    canvas_->FillRect(5, 7, 10, 4);
    Grab();
    EXPECT_TRUE(AllAre(5, 7, 10, 4, {0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(Describe(Box(kBlack)), "(5, 7, 10, 4)");
}

TEST_F(EGLCanvasDraw, FillsBlendWithTheirAlpha) {
    canvas_->SetDrawColor(0x80FFFFFF);
    canvas_->FillRect(0, 0, 8, 8);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 8, 8, {128, 128, 128, -1}, 2));
}

TEST_F(EGLCanvasDraw, OutlinesAndLinesStayOnTheirEdges) {
    canvas_->SetDrawColor(0xFFFFFFFF);
    canvas_->DrawRect(10, 10, 20, 12);
    Grab();
    const ZQXRect box = Box(kBlack);
    EXPECT_NEAR(box.x, 10, 1);
    EXPECT_NEAR(box.y, 10, 1);
    EXPECT_NEAR(box.width, 21, 1);
    EXPECT_NEAR(box.height, 13, 1);
    EXPECT_TRUE(AllAre(12, 12, 16, 8, kBlack)) << "an outline, not a fill";

    canvas_->Clear(0xFF000000, 0);
    canvas_->DrawLine(3, 30, 40, 30);
    Grab();
    const ZQXRect line = Box(kBlack);
    EXPECT_NEAR(line.x, 3, 1);
    EXPECT_NEAR(line.width, 37, 1);
    EXPECT_NEAR(line.y, 30, 1);
    EXPECT_EQ(line.height, 1);
}

TEST_F(EGLCanvasDraw, TheClipLimitsPrimitives) {
    canvas_->SetDrawColor(0xFFFF0000);
    canvas_->SetClip(ZQXRect(10, 5, 8, 6));
    canvas_->FillRect(0, 0, 64, 48);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(10, 5, 8, 6)");
}

// An opaque fill over the whole clip (a page's background) is cleared
// rather than drawn: every colour, over a dark and a light backdrop, gives
// the pixels of the same fill drawn in two halves, and nothing outside the
// clip; a translucent one still blends.
TEST_F(EGLCanvasDraw, AnOpaqueFillOfTheWholeClipGivesTheDrawnPixels) {
    const ZQXRect clip(10, 5, 8, 6);
    auto frame = [&](unsigned long backdrop, unsigned long colour, bool halves) {
        canvas_->SetClip(ZQXRect(0, 0, 64, 48));
        canvas_->Clear(backdrop, 0);
        canvas_->SetClip(clip);
        canvas_->SetDrawColor(colour);
        if (halves) {
            canvas_->FillRect(10, 5, 4, 6);
            canvas_->FillRect(14, 5, 4, 6);
        } else {
            canvas_->FillRect(0, 0, 64, 48);
        }
        Grab();
        return pixels_;
    };
    for (unsigned long backdrop : {0xFF000000ul, 0xFFFFFFFFul})
        for (unsigned long v = 0; v < 256; ++v) {
            const unsigned long colour = 0xFF000000ul | v << 16 | (255 - v) << 8 | ((v * 37) & 255);
            const std::vector<uint8_t> drawn = frame(backdrop, colour, true);
            ASSERT_EQ(frame(backdrop, colour, false), drawn) << std::hex << "colour " << colour << " over " << backdrop;
        }
    // The clear stays in the clip, and a later clear reaches the whole buffer.
    EXPECT_EQ(Describe(Box({255, 255, 255, 255})), "(10, 5, 8, 6)");
    canvas_->Clear(0xFF000000, 0);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 64, 48, kBlack));

    canvas_->SetClip(ZQXRect(0, 0, 64, 48));
    canvas_->Clear(0xFFFFFFFF, 0);
    canvas_->SetDrawColor(0x80000000);
    canvas_->FillRect(0, 0, 64, 48);
    Grab();
    EXPECT_TRUE(AllAre(0, 0, 64, 48, {127, 127, 127, -1}, 2)) << "a translucent fill blends";
}

// An empty clip draws nothing at all: a negative viewport would be refused
// by GL and leave the previous, larger one in place.
TEST_F(EGLCanvasDraw, AnEmptyClipDrawsNothing) {
    canvas_->SetClip(ZQXRect(10, 10, 20, 20));
    canvas_->SetClipIn(ZQXRect(40, 35, 5, 5));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    canvas_->SetDrawColor(0xFFFF0000);
    canvas_->FillRect(0, 0, 64, 48);
    canvas_->DrawLine(0, 0, 63, 47);
    canvas_->DrawRect(1, 1, 50, 40);
    Grab();
    EXPECT_EQ(Box(kBlack).width, 0);
    canvas_->SetClip(ZQXRect(0, 0, 64, 48)); // and the canvas recovers
    canvas_->FillRect(1, 2, 3, 4);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(1, 2, 3, 4)");
}

TEST_F(EGLCanvasDraw, AWholeImageLandsUprightAtItsPosition) {
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 6); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, quadrants);
    EXPECT_EQ(canvas_->DrawImage(image.get(), 5, 7, 0ul), 0);
    Grab();
    EXPECT_TRUE(Shows(5, 7, 8, 6, quadrants));
    EXPECT_EQ(Describe(Box(kBlack)), "(5, 7, 8, 6)");
}

TEST_F(EGLCanvasDraw, PremultipliedPicturesBlendOverTheFrame) {
    canvas_->Clear(0xFFFFFFFF, 0);
    Ref<ZQXEGLImage> image = LoadPicture(4, 4, [](int, int) { return Rgba{255, 0, 0, 128}; });
    canvas_->DrawImage(image.get(), 0, 0, 0ul);
    Grab();
    // Red 128/255 over white: (255, 127, 127).
    EXPECT_TRUE(AllAre(0, 0, 4, 4, {255, 127, 127, 255}, 2));
}

TEST_F(EGLCanvasDraw, TheClipTrimsImagesWithoutShiftingThem) {
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 6); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, quadrants);
    canvas_->SetClip(ZQXRect(12, 9, 5, 3));
    canvas_->DrawImage(image.get(), 10, 7, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(12, 9, 5, 3)");
    EXPECT_TRUE(Shows(12, 9, 5, 3, [&](int i, int j) { return quadrants(i + 2, j + 2); }));
}

TEST_F(EGLCanvasDraw, TheRegionFormStartsBeforeThePictureWhenAsked) {
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, Gradient);
    canvas_->DrawImage(image.get(), 10, 10, 5, 4, 2, 1, 0ul);
    canvas_->DrawImage(image.get(), 30, 20, 8, 6, -2, -1, 0ul);
    Grab();
    EXPECT_TRUE(Shows(10, 10, 5, 4, [](int i, int j) { return Gradient(i + 2, j + 1); }));
    // A negative start moves the drawn part right and down.
    EXPECT_TRUE(Shows(32, 21, 6, 5, Gradient));
    EXPECT_TRUE(AllAre(30, 20, 2, 6, kBlack));
    EXPECT_TRUE(AllAre(30, 20, 8, 1, kBlack));
}

// Bits 0-1 turn clockwise by quarter turns, bit 2 mirrors first; a turned
// region keeps the centre of the requested rectangle.
TEST_F(EGLCanvasDraw, TransformCodesMirrorAndTurnTheRegion) {
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 4); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 4, quadrants);
    canvas_->DrawImage(image.get(), 4, 4, 8, 4, 0, 0, 4ul);   // mirrored
    canvas_->DrawImage(image.get(), 20, 20, 8, 4, 0, 0, 1ul); // a quarter turn: 4 x 8 centred at (24, 22)
    canvas_->DrawImage(image.get(), 40, 4, 8, 4, 0, 0, 2ul);  // half a turn
    Grab();
    EXPECT_TRUE(Shows(4, 4, 8, 4, [&](int i, int j) { return quadrants(7 - i, j); }));
    EXPECT_TRUE(Shows(22, 18, 4, 8, [&](int i, int j) { return quadrants(j, 3 - i); }));
    EXPECT_TRUE(Shows(40, 4, 8, 4, [&](int i, int j) { return quadrants(7 - i, 3 - j); }));
}

TEST_F(EGLCanvasDraw, TheScaledFormStretchesTheSourceRegion) {
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 4, 4); };
    Ref<ZQXEGLImage> image = LoadPicture(4, 4, quadrants);
    canvas_->DrawImage(image.get(), 8, 8, 32, 16, 0, 0, 4, 4, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(8, 8, 32, 16)");
    // Between the centres of each quadrant's outer texels; elsewhere the
    // default linear magnification blends neighbours (wrapping at the edges).
    EXPECT_TRUE(AllAre(12, 10, 8, 4, kRed));
    EXPECT_TRUE(AllAre(28, 10, 8, 4, {0, 255, 0, 255}));
    EXPECT_TRUE(AllAre(12, 18, 8, 4, {0, 0, 255, 255}));
    EXPECT_TRUE(AllAre(28, 18, 8, 4, {255, 255, 255, 255}));
}

TEST_F(EGLCanvasDraw, TheScaledFormRespectsTheClip) {
    Ref<ZQXEGLImage> image = LoadPicture(16, 16, Pairs);
    canvas_->SetClip(ZQXRect(3, 2, 5, 4));
    canvas_->DrawImage(image.get(), 0, 0, 8, 8, 0, 0, 16, 16, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(3, 2, 5, 4)");
    EXPECT_TRUE(Shows(3, 2, 5, 4, [](int i, int j) { return Gradient(i + 3, j + 2); }));
}

TEST_F(EGLCanvasDraw, RotationTurnsAboutTheGivenPoint) {
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 6); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, quadrants);
    // A quarter turn about the picture's centre, which lands on (20, 20).
    canvas_->DrawImageRot(image.get(), 20, 20, 8, 6, 0, 0, 8, 6, 4, 3, 90 << 16);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(17, 16, 6, 8)");
    EXPECT_TRUE(Shows(17, 16, 6, 8, [&](int i, int j) { return quadrants(j, 5 - i); }));
}

// A texture made between two draws of another image must not take the
// other's place: uploads leave the canvas's binding alone.
TEST_F(EGLCanvasDraw, ATextureMadeMidFrameDoesNotReplaceTheBoundOne) {
    Ref<ZQXEGLImage> first = LoadPicture(4, 4, [](int, int) { return kRed; });
    canvas_->DrawImage(first.get(), 0, 0, 0ul);
    Ref<ZQXEGLImage> second = LoadPicture(4, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
    canvas_->DrawImage(first.get(), 10, 0, 0ul);
    canvas_->DrawImage(second.get(), 20, 0, 0ul);
    Grab();
    EXPECT_TRUE(AllAre(10, 0, 4, 4, kRed));
    EXPECT_TRUE(AllAre(20, 0, 4, 4, {0, 0, 255, 255}));
}

TEST_F(EGLCanvasDraw, OnlyTextureImagesCanBeDrawn) {
    Ref<ZQXRawImage> raw(ZQXRawImage::Create());
    raw->Reset(4, 4, ZQXImage::XRGB8888, 0);
    EXPECT_EQ(canvas_->DrawImage(raw.get(), 0, 0, 0ul), -1);
    EXPECT_EQ(canvas_->DrawImage(nullptr, 0, 0, 4, 4, 0, 0, 0ul), -1);
    EXPECT_EQ(canvas_->DrawImage(raw.get(), 0, 0, 4, 4, 0, 0, 4, 4, 0ul), -1);
}

// Colours that tell apart every column (every row) of a picture up to
// 4096 wide (high), for its first few rows (columns): neighbours differ by
// 16 in red.
Rgba Column(int x, int y) {
    return {(x * 16) & 255, (x >> 4) & 255, (y * 60) & 255, 255};
}
Rgba Row(int x, int y) {
    return Column(y, x);
}

// Pictures of every side up to the largest draw whole, also those whose
// power-of-two padding would pass the largest texture: drawn shifted left
// (up), the start, the seam after the first 1024 texels and the end show
// the right texels. (A quad 1024 texels long lands a little off the texel
// centres at its far edge, where linear magnification mixes in a trace of
// the texture's opposite edge: a few steps of colour, not a texel.)
TEST_F(EGLCanvasDraw, PicturesOfAnySideUpToTheLargestDrawWhole) {
    for (const int side : {1921, 2048, 3969, 4096}) {
        SCOPED_TRACE(side);
        Ref<ZQXEGLImage> wide = LoadPicture(side, 3, Column);
        Ref<ZQXEGLImage> tall = LoadPicture(3, side, Row);
        ASSERT_TRUE(wide->HasTexture());
        for (const int from : {0, 1024 - 20, side - 40}) {
            SCOPED_TRACE(from);
            canvas_->Clear(0xFF000000, 0);
            canvas_->DrawImage(wide.get(), -from, 0, 0ul);
            canvas_->DrawImage(tall.get(), 50, -from, 0ul);
            Grab();
            EXPECT_TRUE(Shows(0, 0, 40, 3, [from](int i, int j) { return Column(from + i, j); }, 6));
            EXPECT_TRUE(Shows(50, 0, 3, 40, [from](int i, int j) { return Row(i, from + j); }, 6));
        }
    }
}

// 260 x 260 is cut into four parts: 128 x 128 with a right part of
// 132 x 128 (its own bottom part 132 x 132) and a bottom part of 128 x 132.
class EGLCanvasParts : public EGLCanvasDraw {
protected:
    void SetUp() override { Open(300, 280); }
};

TEST_F(EGLCanvasParts, AManyPartPictureDrawsAsOne) {
    Ref<ZQXEGLImage> image = LoadPicture(260, 260, Gradient);
    ASSERT_NE(image->lpRight, nullptr);
    ASSERT_NE(image->lpRight->lpBottom, nullptr);
    canvas_->DrawImage(image.get(), 20, 10, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 1)), "(20, 10, 260, 260)");
    EXPECT_TRUE(Shows(20, 10, 260, 260, Gradient));
}

TEST_F(EGLCanvasParts, TheClipTrimsEveryPart) {
    Ref<ZQXEGLImage> image = LoadPicture(260, 260, Gradient);
    canvas_->SetClip(ZQXRect(100, 50, 80, 140));
    canvas_->DrawImage(image.get(), 20, 10, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 1)), "(100, 50, 80, 140)");
    EXPECT_TRUE(Shows(100, 50, 80, 140, [](int i, int j) { return Gradient(i + 80, j + 40); }));
}

TEST_F(EGLCanvasParts, TheRegionFormReachesAcrossParts) {
    Ref<ZQXEGLImage> image = LoadPicture(260, 260, Gradient);
    canvas_->DrawImage(image.get(), 5, 5, 20, 20, 120, 120, 0ul);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack, 1)), "(5, 5, 20, 20)");
    EXPECT_TRUE(Shows(5, 5, 20, 20, [](int i, int j) { return Gradient(i + 120, j + 120); }));
}

TEST_F(EGLCanvasParts, TheScaledFormScalesAcrossParts) {
    Ref<ZQXEGLImage> image = LoadPicture(260, 260, Pairs);
    canvas_->DrawImage(image.get(), 0, 0, 130, 130, 0, 0, 260, 260, 0ul);
    // From a source origin inside the first part.
    canvas_->DrawImage(image.get(), 150, 150, 60, 50, 100, 60, 120, 100, 0ul);
    Grab();
    EXPECT_TRUE(Shows(0, 0, 130, 130, Gradient));
    EXPECT_TRUE(Shows(150, 150, 60, 50, [](int i, int j) { return Gradient(i + 50, j + 30); }));
    EXPECT_TRUE(AllAre(130, 0, 20, 150, kBlack));
}

// Landscape: the logical 64 x 48 surface is the 48 x 64 device turned.
class EGLCanvasLandscape : public EGLCanvasDraw {
protected:
    void SetUp() override { Open(48, 64, ZQXEGLCanvas::ORIENTATION_LANDSCAPE); }
};

TEST_F(EGLCanvasLandscape, DrawsTheLogicalSurfaceTurnedOnTheDevice) {
    EXPECT_EQ(canvas_->Width(), 64);
    EXPECT_EQ(canvas_->Height(), 48);
    canvas_->SetDrawColor(0xFFFF0000);
    canvas_->FillRect(2, 3, 10, 5);
    auto quadrants = [](int x, int y) { return Quadrant(x, y, 8, 6); };
    Ref<ZQXEGLImage> image = LoadPicture(8, 6, quadrants);
    canvas_->DrawImage(image.get(), 40, 30, 0ul);
    Grab();
    EXPECT_TRUE(AllAre(2, 3, 10, 5, kRed));
    EXPECT_TRUE(Shows(40, 30, 8, 6, quadrants));
    // Logical x runs up the device from its bottom edge.
    const uint8_t* bottomLeft = &pixels_[(size_t(2) * 48 + 3) * 4];
    EXPECT_EQ(bottomLeft[0], 255);
}

TEST_F(EGLCanvasLandscape, ClipsInLogicalCoordinates) {
    canvas_->SetDrawColor(0xFFFF0000);
    canvas_->SetClip(ZQXRect(20, 4, 30, 10));
    canvas_->FillRect(0, 0, 64, 48);
    Grab();
    EXPECT_EQ(Describe(Box(kBlack)), "(20, 4, 30, 10)");
}

} // namespace
