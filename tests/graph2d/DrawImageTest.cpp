/*
 * Checks image drawing on a software canvas by reading pixels back from the target. The tests
 * build small sources and targets, attach a canvas to the target, set its clip, global alpha or
 * draw colour where the case needs them, call DrawImage and compare exact pixel values or the text
 * picture from Drawn. The unscaled form returns 0 when it draws, 1 when trimming leaves nothing
 * and -1 when it refuses the call, and the scaled form answers some of the same situations
 * differently. The last group checks that ConvertTo gives the results of such a draw onto a zeroed
 * image.
 */
#include "Surfaces.h"

#include <gtest/gtest.h>

#include <vector>

// Image drawing on the software canvas: transform codes, trimming to the
// clip and to the source, the blitter each case takes, the scaled form and
// conversion.

namespace draw_image_test {

ZQXRect Rect(int x, int y, int w, int h) {
    ZQXRect r;
    r.x = x, r.y = y, r.width = w, r.height = h;
    return r;
}

// A 3 x 2 source whose pixel (x, y) holds 1 + x + 10 * y.
ImagePtr Numbered(ZQXImage::PIXELFORMAT fmt, int w = 3, int h = 2) {
    // Values start at 1, so no source pixel can be mistaken for an untouched target pixel, which
    // reads 0. The default size gives 1, 2, 3 and 11, 12, 13; rows stay distinct only up to a
    // width of 10.
    ImagePtr img = NewImage(w, h, fmt);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->SetPixelValue(x, y,
                               unsigned(1 + x + 10 * y) | (fmt == ZQXImage::XRGB8888 ? 0xFF000000u : 0));
    return img;
}

// The source pixel each transform code shows at target offset (i, j) for a
// w x h region at (sx, sy).
void SourceOf(int code, int i, int j, int w, int h, int sx, int sy, int& u, int& v) {
    // The low two bits count clockwise quarter turns and bit 2 mirrors left to right before
    // turning. Odd codes swap the axes, so i runs along source rows, while w and h remain the
    // source's size. For a 3 x 2 region at (0, 0), code 1 shows source (0, 1) at offset (0, 0): u
    // = 0 + 0 and v = 0 + 2 - 1 - 0.
    switch (code) {
    case 0:
        u = sx + i, v = sy + j;
        break;
    case 1:
        u = sx + j, v = sy + h - 1 - i;
        break;
    case 2:
        u = sx + w - 1 - i, v = sy + h - 1 - j;
        break;
    case 3:
        u = sx + w - 1 - j, v = sy + i;
        break;
    case 4:
        u = sx + w - 1 - i, v = sy + j;
        break;
    case 5:
        u = sx + w - 1 - j, v = sy + h - 1 - i;
        break;
    case 6:
        u = sx + i, v = sy + h - 1 - j;
        break;
    // Reached for code 7, a plain swap of the axes; the callers pass only 0 to 7.
    default:
        u = sx + j, v = sy + i;
        break;
    }
}

TEST(DrawImage, TransformCodesMapEveryPixel) {
    // XRGB8888 takes the stepping blitters, GRAY256 the general path.
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::XRGB8888, ZQXImage::GRAY256}) {
        ImagePtr src = Numbered(fmt);
        for (int code = 0; code < 8; ++code) {
            ImagePtr target = NewImage(6, 6, fmt);
            CanvasPtr c = NewCanvas(target.get());
            EXPECT_EQ(c->DrawImage(src.get(), 1, 2, 3, 2, 0, 0, (unsigned long)code), 0);
            // The region is given in source terms as 3 x 2, so an odd code covers 2 x 3 target
            // pixels.
            int dw = code & 1 ? 2 : 3, dh = code & 1 ? 3 : 2;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    // Pixels outside the placed region must stay 0, so a blitter that writes too
                    // far fails as well as one that reads the wrong pixel.
                    unsigned long want = 0;
                    if (x >= 1 && x < 1 + dw && y >= 2 && y < 2 + dh) {
                        int u, v;
                        SourceOf(code, x - 1, y - 2, 3, 2, 0, 0, u, v);
                        want = src->GetPixelValue(u, v);
                    }
                    EXPECT_EQ(target->GetPixelValue(x, y), want)
                        << std::hex << fmt << " code " << code << " at " << std::dec << x << "," << y;
                }
        }
    }
}

// The unclipped drawing of the same code is the reference: a clipped one must match it inside the
// clip and leave 0 elsewhere. Which source edge is trimmed depends on the code. With the left
// target column cut off a 4 x 3 region, the first visible column is source column 1 for code 0,
// source column 2 for code 2 and source row 1 for code 1.
TEST(DrawImage, ClippingMovesTheSourceAlongTheMappedAxis) {
    ImagePtr src = Numbered(ZQXImage::XRGB8888, 4, 3);
    // The clips cut the left edge, cut the top edge, leave an interior piece, and keep only the
    // top left pixel of the image placed at (2, 2).
    const ZQXRect clips[] = {Rect(3, 0, 10, 10), Rect(0, 3, 10, 10), Rect(3, 3, 2, 1), Rect(0, 0, 3, 3)};
    for (int code = 0; code < 8; ++code) {
        ImagePtr full = NewImage(8, 8, ZQXImage::XRGB8888);
        CanvasPtr fc = NewCanvas(full.get());
        fc->DrawImage(src.get(), 2, 2, 4, 3, 0, 0, (unsigned long)code);
        for (const ZQXRect& clip : clips) {
            ImagePtr part = NewImage(8, 8, ZQXImage::XRGB8888);
            CanvasPtr pc = NewCanvas(part.get());
            pc->SetClip(clip);
            pc->DrawImage(src.get(), 2, 2, 4, 3, 0, 0, (unsigned long)code);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool inside =
                        x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                    EXPECT_EQ(part->GetPixelValue(x, y), inside ? full->GetPixelValue(x, y) : 0u)
                        << "code " << code << " clip " << clip.x << "," << clip.y << " at " << x << "," << y;
                }
        }
    }
}

// Asking for 10 x 10 from column 1 of a 3 x 2 source leaves 2 x 2. The excess lies at the far end,
// so the target origin does not move and (0, 0) shows source (1, 0), whose value is 2.
TEST(DrawImage, RegionIsTrimmedToTheSource) {
    ImagePtr src = Numbered(ZQXImage::XRGB8888);
    ImagePtr target = NewImage(6, 4, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 10, 10, 1, 0, 0ul), 0);
    EXPECT_EQ(Drawn(target.get()), "##....\n##....\n......\n......");
    EXPECT_EQ(target->GetPixelValue(0, 0), 0xFF000002u);
}

// The result 1 marks a valid call with nothing to draw, as distinct from 0 and -1. Unlike an
// overlong region, which is trimmed, a region whose first sampled pixel lies outside the source is
// dropped whole.
TEST(DrawImage, NothingLeftReturnsOne) {
    ImagePtr src = Numbered(ZQXImage::XRGB8888);
    ImagePtr target = NewImage(4, 4, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 2, 2, -1, 0, 0ul), 1); // start left of the source
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 2, 2, 3, 0, 0ul), 1);  // start right of it
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 5, 2, 0, 0, 2ul), 1);  // 180: starts at column 4 of 3
    EXPECT_EQ(c->DrawImage(src.get(), 4, 0, 2, 2, 0, 0, 0ul), 1);  // right of the clip
    EXPECT_EQ(c->DrawImage(src.get(), 0, -2, 2, 2, 0, 0, 0ul), 1); // above it
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 0, 2, 0, 0, 0ul), 1);
    EXPECT_EQ(Drawn(target.get()), "....\n....\n....\n....");
}

TEST(DrawImage, RefusedCallsReturnMinusOneAndAlphaZeroDrawsNothing) {
    ImagePtr src = Numbered(ZQXImage::XRGB8888);
    ImagePtr target = NewImage(4, 4, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(nullptr, 0, 0, 0ul), -1);
    // Transform codes end at 7, so 8 is refused.
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 2, 2, 0, 0, 8ul), -1);
    CanvasPtr none = NewCanvas(nullptr);
    EXPECT_EQ(none->DrawImage(src.get(), 0, 0, 0ul), -1);
    c->SetGlobalAlpha(0);
    // A global alpha of 0 counts as success in both forms, not as the 1 of an empty region.
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 0ul), 0);
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, 0, 0, 3, 2, 0ul), 0);
    EXPECT_EQ(Drawn(target.get()), "....\n....\n....\n....");
}

TEST(DrawImage, TheWholeImageUsesFlagsAsTheTransformCode) {
    ImagePtr src = Numbered(ZQXImage::XRGB8888);
    ImagePtr target = NewImage(3, 2, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 2ul), 0);
    // 0x0D is 13, that is 1 + 2 + 10 * 1.
    EXPECT_EQ(target->GetPixelValue(0, 0), 0xFF00000Du); // source (2, 1)
    EXPECT_EQ(target->GetPixelValue(2, 1), 0xFF000001u);
}

TEST(DrawImage, BlitterChoiceShowsInTheArithmetic) {
    struct Case {
        const char* name;
        ZQXImage::PIXELFORMAT target, source;
        // Global alpha is a 16.16 fraction: 65536 is opaque and 32768 is one half.
        int alpha;
        uint32_t src, dst, expected;
    };
    // Rounding tells the paths apart. Half black over white gives 0x7BEF (15, 31, 15) in the first
    // row but 0x8410 (16, 32, 16) in the third. In the row for ARGB onto ARGB with alpha, a source
    // alpha of 0 still yields 0x7F per channel, so only the global alpha counts there. 0xF8FCF8 is
    // 31 << 3, 63 << 2, 31 << 3, with the low bits left empty.
    const Case cases[] = {
        // ARGB4444 onto RGB565: the unscaled blitter mixes 8 and 8 out of 16.
        {"4444 unscaled", ZQXImage::RGB565, ZQXImage::ARGB4444, 65536, 0x8000, 0xFFFF, 0x7BEF},
        {"4444 with global alpha", ZQXImage::RGB565, ZQXImage::ARGB4444, 32768, 0xFFFF, 0x0000, 0x6B4D},
        {"565 with global alpha", ZQXImage::RGB565, ZQXImage::RGB565, 32768, 0x0000, 0xFFFF, 0x8410},
        // A 32-bit target copies 32-bit sources word for word, alpha included.
        {"ARGB onto ARGB copies", ZQXImage::ARGB8888, ZQXImage::ARGB8888, 65536, 0x80FF0000, 0xFF00FF00,
         0x80FF0000},
        {"ARGB onto ARGB with alpha", ZQXImage::ARGB8888, ZQXImage::ARGB8888, 32768, 0x00FFFFFF, 0,
         0x007F7F7F},
        {"ARGB onto XRGB blends", ZQXImage::XRGB8888, ZQXImage::ARGB8888, 65536, 0x80FFFFFF, 0xFF000000,
         0x007F7F7F},
        // RGB565 onto XRGB8888 ignores the global alpha.
        {"565 onto XRGB under alpha", ZQXImage::XRGB8888, ZQXImage::RGB565, 32768, 0xFFFF, 0, 0x00F8FCF8},
        // No blitter for ARGB8888 onto RGB565: the general "over".
        {"ARGB onto 565 general", ZQXImage::RGB565, ZQXImage::ARGB8888, 65536, 0x80FFFFFF, 0x0000, 0x8410},
        {"gray onto 565 general", ZQXImage::RGB565, ZQXImage::GRAY256, 65536, 0xFF, 0x0000, 0xFFFF},
    };
    for (const Case& k : cases) {
        ImagePtr target = NewImage(1, 1, k.target);
        // The backdrop has to be in place before the draw, because the blending rows mix with it.
        target->SetPixelValue(0, 0, k.dst);
        ImagePtr source = NewImage(1, 1, k.source);
        source->SetPixelValue(0, 0, k.src);
        CanvasPtr c = NewCanvas(target.get());
        c->SetGlobalAlpha(k.alpha);
        EXPECT_EQ(c->DrawImage(source.get(), 0, 0, 0ul), 0) << k.name;
        EXPECT_EQ(target->GetPixelValue(0, 0), k.expected)
            << k.name << std::hex << " got 0x" << target->GetPixelValue(0, 0);
    }
}

TEST(DrawImage, MasksPaintTheDrawColour) {
    ImagePtr mask = NewImage(2, 1, ZQXImage::ALPHA256);
    mask->SetPixelValue(0, 0, 14);
    mask->SetPixelValue(1, 0, 255);
    ImagePtr target = NewImage(2, 1, ZQXImage::RGB565);
    CanvasPtr c = NewCanvas(target.get());
    c->SetDrawColor(0xFFFF0000);
    c->DrawImage(mask.get(), 0, 0, 0ul);
    // 0xD800 is red 27 of 31, which is 14/16 of full red rounded down; 14/255 would leave only 1.
    EXPECT_EQ(target->GetPixelValue(0, 0), 0xD800u);
    EXPECT_EQ(target->GetPixelValue(1, 0), 0xF800u);
    // Under a global alpha the mask takes the general path: alpha
    // ((255 * g) >> 16) * 255 >> 8 = 126 over black.
    FillValue(target.get(), 0);
    c->SetGlobalAlpha(32768);
    c->DrawImage(mask.get(), 0, 0, 0ul);
    // 126 keeps its top five bits in RGB565: 126 >> 3 = 15, and 15 << 11 = 0x7800.
    EXPECT_EQ(target->GetPixelValue(1, 0), 0x7800u);

    BitsPtr bits(ZQXBitImage::Create());
    bits->Reset(2, 1, ZQXImage::BITMAP, 0);
    // Only the second bit is set: a clear bit must leave the target alone, and a set one writes
    // the draw colour with its top byte.
    bits->SetBit(1, 0, 1);
    ImagePtr t2 = NewImage(2, 1, ZQXImage::XRGB8888);
    CanvasPtr c2 = NewCanvas(t2.get());
    c2->SetDrawColor(0xFF00FF00);
    EXPECT_EQ(c2->DrawImage(bits.get(), 0, 0, 0ul), 0);
    EXPECT_EQ(Drawn(t2.get()), ".#");
    EXPECT_EQ(t2->GetPixelValue(1, 0), 0xFF00FF00u);
}

TEST(DrawImage, ImagesWithoutReadablePixelsAreRefused) {
    // Has a valid size and format but supplies no pixel access, so the refusal cannot come from an
    // empty image. Releasei deletes the object while picture is a local, so nothing may release
    // it; the test passes its plain address.
    struct Opaque : ZQXImage {
        Opaque() { iWidth = iHeight = 2, iPixelFormat = ZQXImage::ARGB8888; }
        void Free() override {}
        void Releasei() override { delete this; }
    } picture;
    ImagePtr target = NewImage(2, 2, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(&picture, 0, 0, 0ul), -1);
    EXPECT_EQ(c->DrawImage(&picture, 0, 0, 2, 2, 0, 0, 2, 2, 0ul), -1);
}

// Stretching 2 columns to 5 steps the source by 131072 / 5 = 26214 in 16.16. Positions 0, 0.4,
// 0.8, 1.2 and 1.6 are floored, not rounded, to columns 0, 0, 0, 1, 1.
TEST(DrawImageScaled, SamplesFlooredSourcePositions) {
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::XRGB8888, ZQXImage::RGB565, ZQXImage::GRAY256}) {
        ImagePtr src = NewImage(2, 1, fmt);
        src->SetPixelValue(0, 0, 0x10);
        src->SetPixelValue(1, 0, 0x20);
        ImagePtr target = NewImage(5, 1, fmt);
        CanvasPtr c = NewCanvas(target.get());
        EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 5, 1, 0, 0, 2, 1, 0ul), 0);
        std::vector<unsigned long> got;
        for (int x = 0; x < 5; ++x)
            got.push_back(target->GetPixelValue(x, 0) & 0xFF);
        EXPECT_EQ(got, (std::vector<unsigned long>{0x10, 0x10, 0x10, 0x20, 0x20})) << std::hex << fmt;
    }
}

TEST(DrawImageScaled, ShrinksAndMirrorsWithANegativeSourceWidth) {
    ImagePtr src = NewImage(4, 1, ZQXImage::XRGB8888);
    for (int x = 0; x < 4; ++x)
        src->SetPixelValue(x, 0, unsigned(x + 1));
    ImagePtr target = NewImage(4, 1, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    // The step is 2.0, so the two target pixels take columns 0 and 2 and skip the others without
    // averaging.
    c->DrawImage(src.get(), 0, 0, 2, 1, 0, 0, 4, 1, 0ul);
    EXPECT_EQ(target->GetPixelValue(0, 0), 1u);
    EXPECT_EQ(target->GetPixelValue(1, 0), 3u);
    // Step -65536 from column 3 walks the source backwards.
    c->DrawImage(src.get(), 0, 0, 4, 1, 3, 0, -4, 1, 0ul);
    EXPECT_EQ(target->GetPixelValue(0, 0), 4u);
    EXPECT_EQ(target->GetPixelValue(3, 0), 1u);
}

// Unclipped, columns 2 to 4 would show 1, 2, 2. Here the 0.8 source pixels passed over by the clip
// floor to 0 and the fraction is dropped, so the visible columns sample 0, 0.4 and 0.8, all in
// column 0. A clipped scaled drawing can therefore differ from the same part of an unclipped one,
// which the unscaled form does not allow.
TEST(DrawImageScaled, ClipTrimAdvancesTheSourceByWholePixels) {
    ImagePtr src = NewImage(2, 1, ZQXImage::XRGB8888);
    src->SetPixelValue(0, 0, 1);
    src->SetPixelValue(1, 0, 2);
    ImagePtr target = NewImage(5, 1, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    c->SetClip(Rect(2, 0, 3, 1));
    // d = 2: sx += (26214 * 2) >> 16 = 0, and sampling restarts from 0.
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 5, 1, 0, 0, 2, 1, 0ul), 0);
    EXPECT_EQ(target->GetPixelValue(1, 0), 0u);
    EXPECT_EQ(target->GetPixelValue(2, 0), 1u);
    EXPECT_EQ(target->GetPixelValue(3, 0), 1u);
    EXPECT_EQ(target->GetPixelValue(4, 0), 1u);
}

TEST(DrawImageScaled, BlendsUnderGlobalAlpha) {
    // The source keeps its initial zeros, which are black, so half of it over white gives the same
    // 0x8410 as the unscaled RGB565 row above.
    ImagePtr src = NewImage(1, 1, ZQXImage::RGB565);
    ImagePtr target = NewImage(2, 2, ZQXImage::RGB565);
    FillValue(target.get(), 0xFFFF);
    CanvasPtr c = NewCanvas(target.get());
    c->SetGlobalAlpha(32768);
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 2, 2, 0, 0, 1, 1, 0ul), 0);
    EXPECT_EQ(target->GetPixelValue(1, 1), 0x8410u);
}

// The scaled form refuses a source region that leaves the image where the unscaled form would trim
// it. The four cases are too wide, starting at column -1, ending at row 3 of 2, and walking
// backwards from column 1 through 0 to -1.
TEST(DrawImageScaled, SourceRegionsOutsideTheSourceAreRefused) {
    ImagePtr src = NewImage(2, 2, ZQXImage::XRGB8888);
    FillValue(src.get(), 0xFFFFFFFF);
    ImagePtr target = NewImage(4, 4, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, 0, 0, 3, 2, 0ul), -1);
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, -1, 0, 2, 2, 0ul), -1);
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, 0, 1, 2, 2, 0ul), -1);
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, 1, 0, -3, 2, 0ul), -1);
    EXPECT_EQ(Drawn(target.get()), "....\n....\n....\n....");
    // An empty target size returns 0 here, while the unscaled form returns 1 for one.
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 0, 4, 0, 0, 2, 2, 0ul), 0); // empty: nothing, success
    EXPECT_EQ(c->DrawImage(src.get(), 0, 0, 4, 4, 0, 0, 2, 2, 0ul), 0);
    EXPECT_EQ(Drawn(target.get()), "####\n####\n####\n####");
}

TEST(ConvertTo, DrawsThroughTheBlitterOfThePair) {
    ImagePtr src = NewImage(2, 2, ZQXImage::RGB565);
    FillValue(src.get(), 0xFFFF);
    ImagePtr copy(src->ConvertTo(ZQXImage::XRGB8888, 0));
    ASSERT_TRUE(copy);
    // The copy arrives with a single reference, which belongs to the caller; here the ImagePtr
    // takes it over.
    EXPECT_EQ(copy->iRefCount, 1);
    EXPECT_EQ(copy->GetPixelValue(1, 1), 0x00F8FCF8u); // the widening blitter leaves alpha 0
}

TEST(ConvertTo, BlendsAlphaOverTheZeroedCopy) {
    ImagePtr src = NewImage(1, 2, ZQXImage::ARGB8888);
    src->SetPixelValue(0, 0, 0x80FFFFFF);
    src->SetPixelValue(0, 1, 0xFF0000FF);
    // The copy starts as zeros, so half transparent white ends as mid grey 0x8410 and opaque blue
    // as 0x001F.
    ImagePtr copy(src->ConvertTo(ZQXImage::RGB565, 0x20));
    ASSERT_TRUE(copy);
    // The copy's flags are the requested 0x20 with 0x03 added.
    EXPECT_EQ(copy->Flag(), 0x23u);
    EXPECT_EQ(copy->GetPixelValue(0, 0), 0x8410u);
    EXPECT_EQ(copy->GetPixelValue(0, 1), 0x001Fu);
}

// These two source formats still yield an image, but none of its pixels is painted even though the
// source is all ones. A non-null result alone does not show that pixels were converted.
TEST(ConvertTo, TextureLayoutsConvertToZeros) {
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::RGBA4444, ZQXImage::RGBA8888}) {
        ImagePtr src = NewImage(2, 2, fmt);
        FillValue(src.get(), 0xFFFFFFFF);
        ImagePtr copy(src->ConvertTo(ZQXImage::ARGB8888, 0));
        ASSERT_TRUE(copy);
        EXPECT_EQ(Drawn(copy.get()), "..\n..") << std::hex << fmt;
    }
}

TEST(ConvertTo, RefusedCopyGivesNull) {
    // Created but never given a size, so there is nothing to convert.
    ImagePtr empty(ZQXRawImage::Create());
    EXPECT_EQ(empty->ConvertTo(ZQXImage::RGB565, 0), nullptr);
    ImagePtr src = NewImage(2, 2, ZQXImage::RGB565);
    // Here the source is valid and the BITMAP destination format is what makes the conversion
    // fail.
    EXPECT_EQ(src->ConvertTo(ZQXImage::BITMAP, 0), nullptr);
}

} // namespace draw_image_test
