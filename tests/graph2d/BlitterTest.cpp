/*
 * Runs the canvas blitters on tiny images and compares the stored pixels with fixed numbers or
 * with the one-pixel rules. A table drives the single-pixel cases: for each entry a canvas is put
 * over a fresh target, global alpha and draw colour are set, one blitter is called and the target
 * is read back. The next tests check which source pixel lands on which target pixel for regions,
 * free steps and 16.16 scales. Later ones call the row and block functions of ZQXBlit directly on
 * plain buffers, several with guard values around the output to catch stray writes. The last draws
 * through DrawImage, between two images and within one.
 */
#include "Surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "../../graph2d/ZQXBlitRows.h" // internal: the whole-row forms
#include "../../graph2d/ZQXBlitRules.h"

// Every blitter's per-pixel rule, one source pixel over one target pixel,
// and the walking of regions, steps and scales.

namespace blitter_test {

using F = ZQXImage;
using Blit = std::function<void(ZQXRawCanvas&, ZQXRawImage*)>;

// Arguments after the source: target x and y, width and height, source x and y. The macros wrap a
// member call in a lambda so that blitters with different parameter lists fit the one Blit type.
#define PLAIN(fn) [](ZQXRawCanvas& c, ZQXRawImage* s) { c.fn(s, 0, 0, 1, 1, 0, 0); }
// Here the source x and y come before the size, and the last two arguments are byte steps through
// the source. Both can be 0 because a 1 x 1 region reads only its starting pixel.
#define TURNED(fn) [](ZQXRawCanvas& c, ZQXRawImage* s) { c.fn(s, 0, 0, 0, 0, 1, 1, 0, 0); }
// The last two arguments are horizontal and vertical source steps in 16.16 fixed point; 65536
// moves one source pixel for each target pixel.
#define SCALED(fn) [](ZQXRawCanvas& c, ZQXRawImage* s) { c.fn(s, 0, 0, 1, 1, 0, 0, 65536, 65536); }

// One blitter call on a single pixel. src, dst and expected are raw values in the pixel format of
// their own image, so 0xF800 is full red in RGB565 while the XRGB8888 cases use 32-bit words. An
// alpha of 65536 is full weight, and a colour of 0 means that the canvas keeps the draw colour it
// starts with.
struct PixelCase {
    const char* name;
    Blit blit;
    ZQXImage::PIXELFORMAT target, source;
    int alpha;       // global alpha
    uint32_t colour; // draw colour (ARGB)
    uint32_t src, dst, expected;
};

// Opaque red as ARGB. On an RGB565 target it arrives as 0xF800, which is what the fully painting
// mask cases expect.
const uint32_t kRed = 0xFFFF0000;

// Rounding is part of what is pinned here. At quarter alpha 0xF800 over 0x001F gives red 0 -
// floor(-31/4) = 8 and blue 31 - floor(31/4) = 24, hence 0x4018. A 4444 alpha nibble of 8 over
// white leaves 31 * 8 / 16 = 15 unscaled but 31 * 7 / 16 = 13 scaled. ARGB alpha 254 weighs 254
// and 2 out of 256, so blue becomes 253 and red 1. For white at alpha 128 over black at 128, the
// result alpha is 192 and the colour 255 * 128 / 192 = 170, or 0xAA.
const PixelCase kCases[] = {
    // RGB565 from RGB565
    {"565 copy", PLAIN(DrawImageRGB565toRGB565), F::RGB565, F::RGB565, 65536, 0, 0x1234, 0xFFFF, 0x1234},
    {"565 copy MR", TURNED(DrawImageRGB565toRGB565MR), F::RGB565, F::RGB565, 65536, 0, 0x1234, 0xFFFF,
     0x1234},
    {"565 scaled copy", SCALED(DrawImageScaleRGB565toRGB565), F::RGB565, F::RGB565, 65536, 0, 0x1234, 0,
     0x1234},
    {"565 half alpha, black over white", PLAIN(DrawImageAlphaRGB565toRGB565), F::RGB565, F::RGB565, 32768, 0,
     0x0000, 0xFFFF, 0x8410},
    {"565 quarter alpha, differences floor", PLAIN(DrawImageAlphaRGB565toRGB565), F::RGB565, F::RGB565, 16384,
     0, 0xF800, 0x001F, 0x4018},
    {"565 scaled blend", SCALED(DrawImageScaleAlphaRGB565toRGB565), F::RGB565, F::RGB565, 32768, 0, 0x0000,
     0xFFFF, 0x8410},
    // RGB565 from ARGB1555
    {"1555 without alpha bit is skipped", PLAIN(DrawImageARGB1555toRGB565), F::RGB565, F::ARGB1555, 65536, 0,
     0x7FFF, 0x1234, 0x1234},
    {"1555 white loses green's low bit", PLAIN(DrawImageARGB1555toRGB565), F::RGB565, F::ARGB1555, 65536, 0,
     0xFFFF, 0, 0xFFDF},
    {"1555 channels", PLAIN(DrawImageARGB1555toRGB565), F::RGB565, F::ARGB1555, 65536, 0, 0x8443, 0, 0x0883},
    {"1555 MR", TURNED(DrawImageARGB1555toRGB565MR), F::RGB565, F::ARGB1555, 65536, 0, 0x8443, 0, 0x0883},
    {"1555 scaled", SCALED(DrawImageScaleARGB1555toRGB565), F::RGB565, F::ARGB1555, 65536, 0, 0x7FFF, 0x1234,
     0x1234},
    {"1555 half alpha", PLAIN(DrawImageAlphaARGB1555toRGB565), F::RGB565, F::ARGB1555, 32768, 0, 0xFFFF, 0,
     0x83F0},
    {"1555 half alpha skips", PLAIN(DrawImageAlphaARGB1555toRGB565), F::RGB565, F::ARGB1555, 32768, 0, 0x7FFF,
     0x1234, 0x1234},
    {"1555 scaled half alpha", SCALED(DrawImageScaleAlphaARGB1555toRGB565), F::RGB565, F::ARGB1555, 32768, 0,
     0xFFFF, 0, 0x83F0},
    // RGB565 from ARGB4444: weights a and 16 - a unscaled, 15 - a elsewhere
    {"4444 opaque green", PLAIN(DrawImageARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0, 0xF0F0, 0x1234,
     0x0780},
    {"4444 half white over black", PLAIN(DrawImageARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0, 0x8FFF,
     0x0000, 0x7BCF},
    {"4444 half black over white", PLAIN(DrawImageARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0, 0x8000,
     0xFFFF, 0x7BEF},
    {"4444 clear is skipped", PLAIN(DrawImageARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0, 0x0FFF,
     0x1234, 0x1234},
    {"4444 MR mixes like the unscaled", TURNED(DrawImageARGB4444toRGB565MR), F::RGB565, F::ARGB4444, 65536, 0,
     0x8000, 0xFFFF, 0x7BEF},
    {"4444 scaled mixes 7 and 8", SCALED(DrawImageScaleARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0,
     0x8000, 0xFFFF, 0x6B6D},
    {"4444 scaled opaque", SCALED(DrawImageScaleARGB4444toRGB565), F::RGB565, F::ARGB4444, 65536, 0, 0xF0F0,
     0x1234, 0x0780},
    {"4444 half alpha scales the nibble", PLAIN(DrawImageAlphaARGB4444toRGB565), F::RGB565, F::ARGB4444,
     32768, 0, 0xFFFF, 0x0000, 0x6B4D},
    {"4444 half alpha of nibble 1 is 0", PLAIN(DrawImageAlphaARGB4444toRGB565), F::RGB565, F::ARGB4444, 32768,
     0, 0x1FFF, 0x1234, 0x1234},
    {"4444 scaled half alpha", SCALED(DrawImageScaleAlphaARGB4444toRGB565), F::RGB565, F::ARGB4444, 32768, 0,
     0xFFFF, 0x0000, 0x6B4D},
    // RGB565 from an ALPHA256 mask: a weight out of 16
    {"mask 0 is skipped", PLAIN(DrawImageALPHA256toRGB565), F::RGB565, F::ALPHA256, 65536, kRed, 0, 0x1234,
     0x1234},
    {"mask 14 blends", PLAIN(DrawImageALPHA256toRGB565), F::RGB565, F::ALPHA256, 65536, kRed, 14, 0x0000,
     0xD800},
    {"mask 15 paints fully", PLAIN(DrawImageALPHA256toRGB565), F::RGB565, F::ALPHA256, 65536, kRed, 15,
     0x0000, 0xF800},
    {"mask 200 paints fully", PLAIN(DrawImageALPHA256toRGB565), F::RGB565, F::ALPHA256, 65536, kRed, 200,
     0x0000, 0xF800},
    // XRGB8888 targets
    {"mask 255 paints the word", PLAIN(DrawImageALPHA256toXRGB8888), F::XRGB8888, F::ALPHA256, 65536, kRed,
     255, 0, 0xFFFF0000},
    {"mask 128 mixes, alpha byte 0", PLAIN(DrawImageALPHA256toXRGB8888), F::XRGB8888, F::ALPHA256, 65536,
     kRed, 128, 0xFF000000, 0x007F0000},
    {"mask 0 skips", PLAIN(DrawImageALPHA256toXRGB8888), F::XRGB8888, F::ALPHA256, 65536, kRed, 0, 0x12345678,
     0x12345678},
    {"565 widened, alpha byte 0", PLAIN(DrawImageRGB565toXRGB8888), F::XRGB8888, F::RGB565, 65536, 0, 0xFFFF,
     0, 0x00F8FCF8},
    {"8888 copy", PLAIN(DrawImageXRGB8888toXRGB8888), F::XRGB8888, F::XRGB8888, 65536, 0, 0x12345678, 0,
     0x12345678},
    {"8888 copy MR", TURNED(DrawImageXRGB8888toXRGB8888MR), F::XRGB8888, F::XRGB8888, 65536, 0, 0x12345678, 0,
     0x12345678},
    {"8888 scaled copy", SCALED(DrawImageScaleXRGB8888toXRGB8888), F::XRGB8888, F::XRGB8888, 65536, 0,
     0x12345678, 0, 0x12345678},
    {"8888 half alpha up", PLAIN(DrawImageAlphaXRGB8888toXRGB8888), F::XRGB8888, F::XRGB8888, 32768, 0,
     0xFFFFFFFF, 0x00000000, 0x007F7F7F},
    {"8888 half alpha down", PLAIN(DrawImageAlphaXRGB8888toXRGB8888), F::XRGB8888, F::XRGB8888, 32768, 0,
     0x00000000, 0xFFFFFFFF, 0x007F7F7F},
    {"8888 scaled half alpha", SCALED(DrawImageScaleAlphaXRGB8888toXRGB8888), F::XRGB8888, F::XRGB8888, 32768,
     0, 0xFFFFFFFF, 0, 0x007F7F7F},
    {"ARGB opaque copies its alpha byte", PLAIN(DrawImageARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 65536,
     0, 0xFF123456, 0, 0xFF123456},
    {"ARGB 254 mixes, alpha byte 0", PLAIN(DrawImageARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 65536, 0,
     0xFE0000FF, 0xFFFF0000, 0x000100FD},
    {"ARGB clear skips", PLAIN(DrawImageARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 65536, 0, 0x00FFFFFF,
     0x12345678, 0x12345678},
    {"ARGB MR", TURNED(DrawImageARGB8888toXRGB8888MR), F::XRGB8888, F::ARGB8888, 65536, 0, 0xFE0000FF,
     0xFFFF0000, 0x000100FD},
    {"ARGB scaled", SCALED(DrawImageScaleARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 65536, 0, 0xFF123456,
     0, 0xFF123456},
    {"ARGB half alpha", PLAIN(DrawImageAlphaARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 32768, 0,
     0xFFFFFFFF, 0, 0x007E7E7E},
    {"ARGB half alpha of 1 is skipped", PLAIN(DrawImageAlphaARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888,
     32768, 0, 0x01FFFFFF, 0x12345678, 0x12345678},
    {"ARGB scaled half alpha", SCALED(DrawImageScaleAlphaARGB8888toXRGB8888), F::XRGB8888, F::ARGB8888, 32768,
     0, 0xFFFFFFFF, 0, 0x007E7E7E},
    // General path: straight-alpha "over" through the format rules
    {"over onto opaque 565", SCALED(DrawImageScaleAlpha), F::RGB565, F::ARGB8888, 65536, 0, 0x80FFFFFF,
     0x0000, 0x8410},
    {"over onto clear keeps the source", SCALED(DrawImageScaleAlpha), F::ARGB8888, F::ARGB8888, 65536, 0,
     0x80FF0000, 0, 0x80FF0000},
    {"over onto half alpha", SCALED(DrawImageScaleAlpha), F::ARGB8888, F::ARGB8888, 65536, 0, 0x80FFFFFF,
     0x80000000, 0xC0AAAAAA},
    {"over with global alpha", SCALED(DrawImageScaleAlpha), F::ARGB8888, F::ARGB8888, 32768, 0, 0xFFFFFFFF, 0,
     0x7FFFFFFF},
    {"over a target without a write rule", SCALED(DrawImageScaleAlpha), F::RGBA8888, F::ARGB8888, 65536, 0,
     0xFFFFFFFF, 0x11223344, 0x11223344},
    {"mask paints the draw colour", SCALED(DrawImageScaleAlphaALPHA256), F::ARGB8888, F::ALPHA256, 65536,
     0xFF00FF00, 255, 0, 0xFE00FF00},
    {"mask 0 paints nothing", SCALED(DrawImageScaleAlphaALPHA256), F::ARGB8888, F::ALPHA256, 65536,
     0xFF00FF00, 0, 0x12345678, 0x12345678},
};

// Stores value unconverted, so a case can set bits that a colour conversion would lose, such as
// the colour bits of a 1555 pixel whose alpha bit is clear.
ImagePtr OnePixel(ZQXImage::PIXELFORMAT fmt, uint32_t value) {
    ImagePtr img = NewImage(1, 1, fmt);
    img->SetPixelValue(0, 0, value);
    return img;
}

TEST(Blitters, PerPixelRules) {
    for (const PixelCase& k : kCases) {
        // Both images are made anew for each case: blitters write into the target, and a skipping
        // case passes only if its own dst value is still there.
        ImagePtr target = OnePixel(k.target, k.dst);
        ImagePtr source = OnePixel(k.source, k.src);
        CanvasPtr canvas = NewCanvas(target.get());
        canvas->SetGlobalAlpha(k.alpha);
        // The entries with colour 0 are those whose source carries its own colours. The mask
        // entries, whose source holds only coverage, each name one.
        if (k.colour) canvas->SetDrawColor(k.colour);
        k.blit(*canvas, source.get());
        // The whole stored word is compared, alpha byte included. That separates a copy, which
        // keeps the source's alpha byte (0xFF123456), from a mix, which writes 0 there
        // (0x000100FD).
        EXPECT_EQ(target->GetPixelValue(0, 0), k.expected)
            << k.name << std::hex << " got 0x" << target->GetPixelValue(0, 0);
    }
}

// The pattern is set, clear, set, so both outcomes are seen in one row and a shift by one bit
// would change the result.
TEST(Blitters, BitMaskPaintsWhereBitsAreSet) {
    ImagePtr target = NewImage(3, 1, ZQXImage::ARGB8888);
    // A nonzero background makes the middle pixel prove that a clear bit leaves the target alone,
    // rather than writing 0 to it.
    FillValue(target.get(), 0x11111111);
    BitsPtr bits(ZQXBitImage::Create());
    // Reset must succeed before SetBit is used, so a failure ends the test here. Bit 1 is never
    // set and relies on Reset leaving the bits clear.
    ASSERT_EQ(bits->Reset(3, 1, ZQXImage::BITMAP, 0), 0);
    bits->SetBit(0, 0, 1);
    bits->SetBit(2, 0, 1);
    CanvasPtr c = NewCanvas(target.get());
    c->SetDrawColor(0xFFFF0000);
    c->DrawImageScaleAlphaBITMAP(bits.get(), 0, 0, 3, 1, 0, 0, 65536, 65536);
    EXPECT_EQ(target->GetPixelValue(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target->GetPixelValue(1, 0), 0x11111111u);
    EXPECT_EQ(target->GetPixelValue(2, 0), 0xFFFF0000u);
    // A clear draw colour paints nothing at all.
    FillValue(target.get(), 0);
    // Only the alpha byte is 0; red stays at full strength, so a blitter that ignored the draw
    // colour's alpha would leave visible pixels.
    c->SetDrawColor(0x00FF0000);
    c->DrawImageScaleAlphaBITMAP(bits.get(), 0, 0, 3, 1, 0, 0, 65536, 65536);
    EXPECT_EQ(Drawn(target.get()), "...");
}

// A 3 x 2 region is cut from inside a 4 x 3 source and placed in a 5 x 3 target, so neither the
// row lengths nor the starting corners agree. Using one image's pitch for the other would show
// from the second row on.
TEST(Blitters, RegionsWalkBothPitchesIncludingBottomUpRows) {
    ImagePtr source = NewImage(4, 3, ZQXImage::XRGB8888, 0x20);
    // Each value encodes its place: 0x100 plus 16 times the row plus the column. 0x123 therefore
    // comes from row 2, column 3.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source->SetPixelValue(x, y, unsigned(0x100 + y * 16 + x));
    ImagePtr target = NewImage(5, 3, ZQXImage::XRGB8888);
    CanvasPtr c = NewCanvas(target.get());
    // Target corner (2, 0), size 3 x 2, source corner (1, 1). The first pixel must be 0x111 and
    // the last, at target (4, 1), must be 0x123.
    c->DrawImageXRGB8888toXRGB8888(source.get(), 2, 0, 3, 2, 1, 1);
    EXPECT_EQ(target->GetPixelValue(2, 0), 0x111u);
    EXPECT_EQ(target->GetPixelValue(4, 0), 0x113u);
    EXPECT_EQ(target->GetPixelValue(2, 1), 0x121u);
    EXPECT_EQ(target->GetPixelValue(4, 1), 0x123u);
    // The corner checks say nothing about pixels outside the region; this picture shows that the
    // two left columns and the bottom row stayed empty.
    EXPECT_EQ(Drawn(target.get()), "..###\n..###\n.....");
}

TEST(Blitters, StepsWalkTheSourceInAnyDirection) {
    // 90 degrees clockwise of a 2 x 3 source: steps -pitch and +bpp from its
    // bottom-left pixel.
    ImagePtr source = NewImage(2, 3, ZQXImage::RGB565);
    // Values are row * 10 + column + 1, so the source rows read 1 2, 11 12 and 21 22, and a wrong
    // step shows which pixel was taken.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            source->SetPixelValue(x, y, unsigned(y * 10 + x + 1));
    ImagePtr target = NewImage(3, 2, ZQXImage::RGB565);
    CanvasPtr c = NewCanvas(target.get());
    // The first step is taken per target pixel, the second per target row, both in bytes. Starting
    // at source (0, 2), -iPitch climbs the left column and gives 21, 11, 1. The second row starts
    // 2 bytes, one RGB565 pixel, further right and gives 22, 12, 2. The size 3 x 2 is that of the
    // turned result.
    c->DrawImageRGB565toRGB565MR(source.get(), 0, 0, 0, 2, 3, 2, -source->iPitch, 2);
    EXPECT_EQ(target->GetPixelValue(0, 0), 21u);
    EXPECT_EQ(target->GetPixelValue(1, 0), 11u);
    EXPECT_EQ(target->GetPixelValue(2, 0), 1u);
    EXPECT_EQ(target->GetPixelValue(0, 1), 22u);
    EXPECT_EQ(target->GetPixelValue(2, 1), 2u);
}

// The fast copy and the general blend must choose the same source pixels, so both run with the
// same steps against one expected grid.
TEST(Blitters, ScaledWalksSampleFlooredPositions) {
    // Two columns widened to five: step 26214 samples 0, 0, 0, 1, 1.
    const struct {
        const char* name;
        ZQXImage::PIXELFORMAT fmt;
        std::function<void(ZQXRawCanvas&, ZQXRawImage*)> blit;
    } cases[] = {
        {"fast", ZQXImage::XRGB8888,
         [](ZQXRawCanvas& c, ZQXRawImage* s) {
             // 26214 is 2/5 of 65536 and 43690 is 2/3, both rounded down. Going down, the rows
             // sample 0, 43690 and 87380, which floor to source rows 0, 0 and 1.
             c.DrawImageScaleXRGB8888toXRGB8888(s, 0, 0, 5, 3, 0, 0, 26214, 43690);
         }},
        {"general", ZQXImage::ARGB8888,
         [](ZQXRawCanvas& c, ZQXRawImage* s) { c.DrawImageScaleAlpha(s, 0, 0, 5, 3, 0, 0, 26214, 43690); }},
    };
    for (const auto& k : cases) {
        ImagePtr source = NewImage(2, 2, k.fmt);
        // The low byte numbers the pixel. Alpha is 0xFF so that the general path, which blends,
        // stores the source colour unchanged and can be compared with the plain copy.
        source->SetPixelValue(0, 0, 0xFF000001);
        source->SetPixelValue(1, 0, 0xFF000002);
        source->SetPixelValue(0, 1, 0xFF000003);
        source->SetPixelValue(1, 1, 0xFF000004);
        ImagePtr target = NewImage(5, 3, k.fmt);
        CanvasPtr c = NewCanvas(target.get());
        k.blit(*c, source.get());
        // The third column is the one that tells flooring from rounding: 2 * 26214 = 52428 is 0.8
        // of a pixel and must still read source column 0.
        const unsigned expected[3][5] = {{1, 1, 1, 2, 2}, {1, 1, 1, 2, 2}, {3, 3, 3, 4, 4}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(target->GetPixelValue(x, y) & 0xFF, expected[y][x])
                    << k.name << " " << x << "," << y;
    }
}

// The whole-row forms (vector code for eight pixels at a time, the rule for
// the rest) give the per-pixel rules' bytes for every row length around the
// vector width, with transparent, opaque and partial alpha mixed, for source
// and target rows at any offset; a row overlapping its own source shifted by
// a pixel is read pixel by pixel, as the per-pixel walk reads it.
TEST(Blitters, RowFormsMatchThePerPixelRules) {
    // A fixed seed gives the same pixels on each run, so a failing length and position can be
    // reproduced.
    std::mt19937 rng(11);
    // About a quarter of the pixels get alpha 0, a quarter alpha 255 and the rest whatever was
    // drawn. Purely random alpha would seldom reach the two ends, where the rules skip or copy
    // instead of mixing.
    auto pixel = [&rng] {
        uint32_t v = rng();
        switch (rng() % 4) {
        case 0:
            return v & 0x00FFFFFF;
        case 1:
            return v | 0xFF000000;
        default:
            return v;
        }
    };
    // Lengths 0 to 40 cover the empty row, rows shorter than eight pixels, and up to five full
    // groups with each possible remainder.
    for (int n = 0; n <= 40; ++n) {
        for (int offset = 0; offset < 2; ++offset) {
            // One pixel more than the row needs, so that the row can start at index 0 or 1 and
            // still fit. It also keeps the buffers from being empty when n is 0.
            std::vector<uint32_t> s(size_t(n) + 1), d(size_t(n) + 1);
            for (size_t i = 0; i < s.size(); ++i) {
                s[i] = pixel();
                d[i] = pixel();
            }
            auto* sp = reinterpret_cast<unsigned char*>(s.data()) + offset * 4;
            // Each form works on its own copy. d keeps the original target pixels, which the
            // one-pixel rules need as input below.
            std::vector<uint32_t> over = d, blend = d;
            // The target starts at the opposite offset from the source: when one row begins at
            // index 0 the other begins at 1. The row code can then not count on both sharing an
            // alignment.
            auto* op = reinterpret_cast<unsigned char*>(over.data()) + (1 - offset) * 4;
            auto* bp = reinterpret_cast<unsigned char*>(blend.data()) + (1 - offset) * 4;
            // Global alpha from 0 to 65535; the full weight 65536 is not drawn here.
            const int g = int(rng() % 65536);
            ZQXBlit::OverRow8888(sp, op, n);
            ZQXBlit::BlendRow8888(sp, bp, n, g);
            for (int i = 0; i < n; ++i) {
                // Pixel i of the row is s[i + offset] in the source and index i + 1 - offset in
                // the target buffers, matching the two pointers above.
                const uint32_t src = s[size_t(i + offset)], dst = d[size_t(i + 1 - offset)];
                ASSERT_EQ(over[size_t(i + 1 - offset)], ZQXBlit::Over8888(src, dst)) << n << " px, at " << i;
                ASSERT_EQ(blend[size_t(i + 1 - offset)], ZQXBlit::Blend8888(src, dst, g))
                    << n << " px, at " << i;
            }
        }
    }
    // Masks in one colour: runs of empty and of full mask bytes (which the
    // vector form skips or paints whole) among partial ones.
    for (int n = 0; n <= 40; ++n) {
        std::vector<unsigned char> m(static_cast<size_t>(n));
        for (size_t i = 0; i < m.size(); ++i) {
            // The kind of mask byte changes every eight bytes and the cycle shifts with n. For n =
            // 16 the first eight bytes are 0 and the next eight 255; for n = 17 the first eight
            // are 255 and the next eight random.
            const int run = int(i / 8 + size_t(n)) % 4;
            m[i] = run == 0 ? 0 : run == 1 ? 255 : uint8_t(rng());
        }
        std::vector<uint32_t> d(static_cast<size_t>(n));
        for (uint32_t& p : d)
            p = pixel();
        std::vector<uint32_t> out = d;
        // One colour serves the whole row and may itself be clear, opaque or partly transparent,
        // so mask and colour alpha are tested together.
        const uint32_t colour = pixel();
        ZQXBlit::MaskRow8888(m.data(), reinterpret_cast<unsigned char*>(out.data()), n, colour);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[size_t(i)], ZQXBlit::MaskOver8888(m[size_t(i)], d[size_t(i)], colour))
                << n << " px, at " << i;
    }
    // Fills of every length, from every start within a 32-byte line, end
    // exactly at their last pixel.
    for (int at = 1; at <= 8; ++at)
        for (int n = 0; n <= 80; ++n) {
            // With at no larger than 8, ten extra pixels leave at least one guard before the fill
            // and two after it. A fill that wrote whole vectors past its end would change them.
            std::vector<uint32_t> row(size_t(n) + 10, 0x11111111u);
            ZQXBlit::FillRow32(reinterpret_cast<unsigned char*>(row.data() + at), n, 0xAABBCCDDu);
            for (int i = 0; i < n + 10; ++i)
                ASSERT_EQ(row[size_t(i)], i >= at && i < at + n ? 0xAABBCCDDu : 0x11111111u)
                    << n << " px from " << at << ", at " << i;
        }
    // Target one pixel after its source in the same row.
    std::vector<uint32_t> row(33), expected;
    for (uint32_t& p : row)
        p = pixel();
    // The expected row is built in place on purpose: expected[i - 1] has already been blended when
    // pixel i reads it, so each result feeds the next.
    expected = row;
    for (size_t i = 1; i < expected.size(); ++i)
        expected[i] = ZQXBlit::Over8888(expected[i - 1], expected[i]);
    auto* base = reinterpret_cast<unsigned char*>(row.data());
    // Blends 32 pixels from row[0..31] onto row[1..32]. Loading eight source pixels before storing
    // would use old values and give a different row; row[0] is only read.
    ZQXBlit::OverRow8888(base, base + 4, 32);
    EXPECT_EQ(row, expected);
}

// Steps of one, a half and one and a half pixels, and one with no simple fraction, are compared
// with the formula (i * step) >> 16.
TEST(Blitters, ScaledRowsSampleLikeThePerPixelWalk) {
    // The largest step, 98304, reaches index (39 * 98304) >> 16 = 58 for the last of the 40 output
    // pixels, so 64 source pixels are enough.
    std::vector<uint32_t> src(64);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint32_t(i * 0x01020304u);
    for (int64_t step : {int64_t(65536), int64_t(32768), int64_t(98304), int64_t(12345)}) {
        std::vector<uint32_t> out(40, 0);
        ZQXBlit::ScaleRow32(reinterpret_cast<unsigned char*>(src.data()),
                            reinterpret_cast<unsigned char*>(out.data()), int(out.size()), step);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], src[size_t((int64_t(i) * step) >> 16)]) << step << " at " << i;
    }
    // A row stretched over itself reads, pixel by pixel, what it has already
    // written, as the per-pixel walk does.
    std::vector<uint32_t> row = src, expected = src;
    // Pixel i copies from i / 2, which has been rewritten before i reaches it. Pixel 2 reads pixel
    // 1, already equal to pixel 0, so the first 40 pixels all end as the original first one. A row
    // that read its source ahead would keep src[1] at pixel 2.
    for (size_t i = 0; i < 40; ++i)
        expected[i] = expected[(i * 32768) >> 16];
    auto* bytes = reinterpret_cast<unsigned char*>(row.data());
    ZQXBlit::ScaleRow32(bytes, bytes, 40, 32768);
    EXPECT_EQ(row, expected);
}

// Enlarging rows (steps up to one pixel), whose fast form loads eight source
// pixels at a time: every length around the vector width and its tails, from
// any fractional start, on a source that ends exactly at the last pixel the
// row samples (a load past it would read outside the source).
TEST(Blitters, EnlargedRowsReadOnlyTheSampledSource) {
    struct Case {
        const char* name;
        int64_t step;
    };
    // 21846 is a third of 65536 rounded up, so pixel 3 reads 65538 >> 16 = 1; with 21845 it would
    // still read 0. Steps 1 and 0 repeat source pixel 0 along the whole row, leaving a single
    // source pixel to read.
    const Case cases[] = {{"one to one", 65536}, {"just under one", 65535}, {"three quarters", 49152},
                          {"twice", 32768},      {"three times", 21846},    {"odd", 12345},
                          {"tiny", 1},           {"zero", 0}};
    for (const Case& c : cases)
        for (int n = 0; n <= 70; ++n) {
            // Index of the last pixel sampled, which fixes the size of the source. For n = 9 and
            // step 49152 it is (8 * 49152) >> 16 = 6, so seven pixels are allocated, fewer than
            // one load of eight. An empty row still gets one.
            const int64_t last = n > 0 ? ((int64_t(n) - 1) * c.step) >> 16 : 0;
            std::vector<uint32_t> src(size_t(last) + 1);
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = uint32_t(i * 0x01020304u + 7);
            // One guard pixel on each side of the row; output starts at index 1, so the row's
            // pixel i is found at out[i + 1].
            std::vector<uint32_t> out(size_t(n) + 2, 0xDEADBEEFu);
            ZQXBlit::ScaleRow32(reinterpret_cast<unsigned char*>(src.data()),
                                reinterpret_cast<unsigned char*>(out.data() + 1), n, c.step);
            ASSERT_EQ(out.front(), 0xDEADBEEFu) << c.name << ", " << n << " px";
            ASSERT_EQ(out.back(), 0xDEADBEEFu) << c.name << ", " << n << " px";
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[size_t(i) + 1], src[size_t((int64_t(i) * c.step) >> 16)])
                    << c.name << ", " << n << " px, at " << i;
        }
}

// Block copies, plain below the streaming size and streamed above it: the
// bytes arrive whatever the length and the target's alignment, and nothing
// beyond the block is touched.
TEST(Blitters, BlockCopiesOfEveryAlignmentAndTail) {
    const size_t big = size_t(1) << 20;
    // The sizes lie just below, at and just above 1 MiB, with some small ones. The last adds three
    // 128-byte blocks and 5 bytes, so that a long copy also ends in an uneven tail.
    const size_t sizes[] = {0, 1, 31, 129, big - 1, big, big + 1, big + 3 * 128 + 5};
    // The longest copy reads 3 + big + 389 bytes, which the 512 spare bytes cover.
    std::vector<unsigned char> src(big + 512);
    std::mt19937 rng(3);
    for (unsigned char& b : src)
        b = uint8_t(rng());
    for (size_t n : sizes)
        for (size_t at : {size_t(0), size_t(1), size_t(4), size_t(31)}) {
            // The block starts at most 31 bytes in, so at least 33 guard bytes follow it.
            std::vector<unsigned char> dst(n + 64, 0xA5);
            // The source always starts 3 bytes into its buffer, so its alignment differs from the
            // target's at each offset tried.
            ZQXBlit::CopyBlock(dst.data() + at, src.data() + 3, n);
            ASSERT_TRUE(std::equal(src.begin() + 3, src.begin() + 3 + ptrdiff_t(n), dst.begin() + ptrdiff_t(at)))
                << n << " bytes at " << at;
            for (size_t i = 0; i < dst.size(); ++i) {
                if (i < at || i >= at + n) {
                    ASSERT_EQ(dst[i], 0xA5) << n << " bytes at " << at << ", byte " << i;
                }
            }
        }
}

// Copies between images whose rows have no gap move the region as one block,
// unless source and target overlap in the same image: then rows go one by
// one, top first, as they always have.
TEST(Blitters, GaplessCopiesMatchRowByRowCopies) {
    ImagePtr image = NewImage(4, 6, ZQXImage::XRGB8888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            image->SetPixelValue(x, y, uint32_t(y * 16 + x));
    ImagePtr copy = NewImage(4, 6, ZQXImage::XRGB8888);
    CanvasPtr toCopy = NewCanvas(copy.get());
    toCopy->DrawImage(image.get(), 0, 0, 0ul);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(copy->GetPixelValue(x, y), uint32_t(y * 16 + x));
    // The image drawn onto itself two rows down: each row copied reads a
    // source row that an earlier copy may have replaced.
    CanvasPtr self = NewCanvas(image.get());
    self->DrawImage(image.get(), 0, 2, 0ul);
    // Rows 0 to 3 go to rows 2 to 5, and the two rows that would fall below the image are cut off.
    // Rows 2 and 3 receive 0 and 1 first, and are then the sources of rows 4 and 5. Moving the
    // region as one overlap-aware block would give 0, 1, 0, 1, 2, 3 instead.
    const int rows[6] = {0, 1, 0, 1, 0, 1};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(image->GetPixelValue(x, y), uint32_t(rows[y] * 16 + x)) << x << "," << y;
}

#undef PLAIN
#undef TURNED
#undef SCALED

} // namespace blitter_test
