/*
 * Pins down how an ARGB colour becomes a stored pixel and back in a range of formats, on images of
 * one or a few pixels. Colours pass through SetPixelColor and GetPixelColor, while SetPixelValue
 * and GetPixelValue skip the conversion, so a test can plant or inspect the stored word in
 * between. The tests build their own images and share only a constant table.
 */
#include "Surfaces.h"

#include <gtest/gtest.h>

// The ARGB reading and writing rule of every pixel format, through the raw
// image's SetPixelColor / GetPixelColor.

namespace {

struct ColourCase {
    const char* name;
    ZQXImage::PIXELFORMAT fmt;
    uint32_t written;  // ARGB given to SetPixelColor
    uint32_t stored;   // raw pixel value expected
    uint32_t readBack; // ARGB expected from GetPixelColor
};

// The narrow formats cut the low colour bits on writing and read them back as zero: in five bits
// 0xFF becomes 31 and returns as 31 << 3 = 0xF8. The grey is (r + 2g + b) / 4, here (16 + 64 + 48)
// / 4 = 32 = 0x20.
const ColourCase kColourCases[] = {
    {"GRAY256 averages with green twice", ZQXImage::GRAY256, 0xFF102030, 0x20, 0xFF202020},
    {"ALPHA256 keeps alpha only", ZQXImage::ALPHA256, 0x7F123456, 0x7F, 0x7F000000},
    {"RGB555", ZQXImage::RGB555, 0x12FF8040, 0x7E08, 0xFFF88040},
    {"RGB565", ZQXImage::RGB565, 0x00FF00FF, 0xF81F, 0xFFF800F8},
    {"RGB565 green keeps six bits", ZQXImage::RGB565, 0xFF00FF00, 0x07E0, 0xFF00FC00},
    {"XRGB4444", ZQXImage::XRGB4444, 0x00F0A050, 0x0FA5, 0xFFF0A050},
    {"ARGB1555 alpha 128 is not above 128", ZQXImage::ARGB1555, 0x80FF8040, 0x7E08, 0x00F88040},
    {"ARGB1555 alpha 129 sets the bit", ZQXImage::ARGB1555, 0x81FF8040, 0xFE08, 0xFFF88040},
    {"ARGB4444 alpha nibble 0 reads as 0", ZQXImage::ARGB4444, 0x0FFFFFFF, 0x0FFF, 0x00F0F0F0},
    {"ARGB4444 alpha 0x10 reads as 0x1F", ZQXImage::ARGB4444, 0x10123456, 0x1135, 0x1F103050},
    {"ARGB4444 opaque", ZQXImage::ARGB4444, 0xFFFFFFFF, 0xFFFF, 0xFFF0F0F0},
    {"XRGB8888 forces alpha", ZQXImage::XRGB8888, 0x00123456, 0xFF123456, 0xFF123456},
    {"ARGB8888 as is", ZQXImage::ARGB8888, 0x12345678, 0x12345678, 0x12345678},
    // Stored unscaled; read back through k = 65536 / 255 = 257, one below.
    {"PARGB8888 opaque stays unscaled", ZQXImage::PARGB8888, 0xFF112233, 0xFF112233, 0xFF102132},
    {"PARGB8888 half alpha", ZQXImage::PARGB8888, 0x80FF0000, 0x807F0000, 0x80FD0000},
    {"PARGB8888 transparent", ZQXImage::PARGB8888, 0x00FFFFFF, 0x00000000, 0x00000000},
    {"PARGB4444 opaque", ZQXImage::PARGB4444, 0xFFFFFFFF, 0xFFFF, 0xFFEFEFEF},
    // m = 0x80: channels (c * 128) >> 12; read back with a = 0x8F, k = 458.
    {"PARGB4444 half alpha", ZQXImage::PARGB4444, 0x80FF8000, 0x8740, 0x8FC77200},
};

} // namespace

TEST(PixelFormat, WriteAndReadBackFollowTheFormatRules) {
    for (const ColourCase& c : kColourCases) {
        ImagePtr img = NewImage(1, 1, c.fmt);
        ASSERT_TRUE(img) << c.name;
        EXPECT_EQ(img->SetPixelColor(0, 0, c.written), 0) << c.name;
        // Checking the stored word on its own keeps a wrong write and a matching wrong read from
        // cancelling out.
        EXPECT_EQ(img->GetPixelValue(0, 0), c.stored) << c.name;
        EXPECT_EQ(img->GetPixelColor(0, 0), c.readBack) << c.name;
    }
}

TEST(PixelFormat, RawValueFormatsReadTheValueAndRefuseColours) {
    const struct {
        ZQXImage::PIXELFORMAT fmt;
        uint32_t value;
    } cases[] = {{ZQXImage::RAW8, 0xAB}, {ZQXImage::RAW16, 0xABCD}, {ZQXImage::RAW32, 0x89ABCDEF}};
    for (const auto& c : cases) {
        ImagePtr img = NewImage(1, 1, c.fmt);
        // The value is planted raw because these formats accept no colour; the refused write below
        // must leave it as it is.
        img->SetPixelValue(0, 0, c.value);
        EXPECT_EQ(img->GetPixelColor(0, 0), c.value) << std::hex << c.fmt;
        EXPECT_EQ(img->SetPixelColor(0, 0, 0xFFFFFFFF), -1) << std::hex << c.fmt;
        EXPECT_EQ(img->GetPixelValue(0, 0), c.value) << std::hex << c.fmt;
    }
}

TEST(PixelFormat, TextureLayoutsAndUnknownCodesReadZeroAndRefuseWrites) {
    for (ZQXImage::PIXELFORMAT fmt : {ZQXImage::RGBA4444, ZQXImage::RGBA8888, 0x20990401u}) {
        ImagePtr img = NewImage(1, 1, fmt);
        ASSERT_TRUE(img);
        // With all ones planted first, a zero read comes from the missing colour rule and not from
        // a blank pixel.
        img->SetPixelValue(0, 0, 0xFFFFFFFF);
        EXPECT_EQ(img->GetPixelColor(0, 0), 0u) << std::hex << fmt;
        EXPECT_EQ(img->SetPixelColor(0, 0, 0x12345678), -1) << std::hex << fmt;
    }
}

TEST(PixelFormat, Premultiplied8888ReadsThroughTheReciprocal) {
    ImagePtr img = NewImage(1, 1, ZQXImage::PARGB8888);
    // The expected words fit c * k * 255 >> 16 with k = 65536 / a rounded down. For a = c = 0xFF
    // that is 255 * 257 * 255 >> 16 = 254, hence 0xFE; for a = c = 0x40, k is exactly 1024 and the
    // full 255 comes back.
    const struct {
        uint32_t stored, read;
    } cases[] = {
        {0xFF000000, 0xFF000000}, {0xFFFFFFFF, 0xFFFEFEFE}, {0x40404040, 0x40FFFFFF},
        {0x01010101, 0x01FFFFFF}, {0x00123456, 0x00123456}, // alpha 0: the word as stored
    };
    for (const auto& c : cases) {
        img->SetPixelValue(0, 0, c.stored);
        EXPECT_EQ(img->GetPixelColor(0, 0), c.read) << std::hex << c.stored;
    }
    // A stored channel above its alpha is not a premultiplied pixel; it
    // saturates instead of spilling into its neighbour.
    img->SetPixelValue(0, 0, 0x01FF0000);
    // With alpha 1, k is 65536 and red would come to 65025, so it has to be held at 0xFF.
    EXPECT_EQ(img->GetPixelColor(0, 0), 0x01FF0000u);
}

TEST(PixelFormat, ColoursOutsideTheImageReadZeroAndAreRefused) {
    ImagePtr img = NewImage(2, 2, ZQXImage::ARGB8888);
    // The image is filled with ones so that the zeros below cannot have come from a pixel.
    FillValue(img.get(), 0xFFFFFFFF);
    EXPECT_EQ(img->GetPixelColor(2, 0), 0u);
    EXPECT_EQ(img->GetPixelColor(0, -1), 0u);
    EXPECT_EQ(img->SetPixelColor(-1, 0, 1), -1);
    EXPECT_EQ(img->SetPixelColor(0, 2, 1), -1);
}
