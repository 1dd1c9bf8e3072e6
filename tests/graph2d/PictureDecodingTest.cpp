/*
 * Runs small pictures, built in memory by the fixtures, through two levels of decoding. Decode
 * calls the platform decoder directly and gives back premultiplied RGBA bytes; LoadBytes goes
 * through a memory stream into a raw image and so covers the pixel format conversion as well. Bad
 * input is made by cutting, corrupting or patching good files. Two tests lower the shared memory
 * budget, compare the running refusal count with its earlier value, and put the limit back.
 */
#include "PictureFixtures.h"
#include "PlatformImageDecoder.h"
#include "ZQXMemBudget.h"
#include "ZQXPictureDecoder.h"
#include "Surfaces.h"
#include "TempDir.h"
#include "../../graph2d/ZQXImageCopy.h" // internal: the converter and its tables
#include "ZQXStream.h"
#include "ZQXString.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

// Decoding PNG, JPEG and GIF pictures into raw images: the decoder's
// premultiplied output, the conversion into each pixel format, and bad files.

namespace {

using Bytes = std::vector<unsigned char>;

// The engine's own side and byte maxima. The admit hook keeps its default here; the memory budget
// test sets it on a copy.
const PlatformImageDecoder::Limits kLimits{ZQXImage::kMaxImageSide, ZQXImage::kMaxImageBytes};

// rgba holds w * h * 4 premultiplied bytes with no gap between rows, and stays empty when the
// decoder gave no pixels.
struct Decoded {
    bool ok;
    int w, h;
    bool alpha;
    Bytes rgba;
};

// Copies the pixels out, because the picture goes out of scope on return. A failed decode comes
// back with ok false and empty rgba, so check ok before indexing it.
Decoded Decode(const std::string& file) {
    PlatformImageDecoder::Picture p;
    bool ok = PlatformImageDecoder::Decode(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                                           kLimits, p);
    Decoded d{ok, p.width, p.height, p.hasAlpha, {}};
    if (p.pixels) d.rgba.assign(p.pixels, p.pixels + size_t(p.width) * p.height * 4);
    return d;
}

// Returns what LoadFmStream returns: 0 on success, -1 on failure. The stream is closed before the
// caller looks at the image, so later pixel reads depend on the image alone.
int LoadBytes(ZQXRawImage* img, const std::string& file, ZQXImage::PIXELFORMAT fmt) {
    ZQXDataBuf buf;
    buf.PackData(file.data(), int(file.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(buf, 0);
    int result = img->LoadFmStream(stream, fmt);
    stream->Close();
    return result;
}

// Big-endian 32-bit, as PNG chunks store it.
void Put32BE(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Rewrites the IHDR size of a PNG and its CRC.
std::string WithPngSize(std::string png, uint32_t w, uint32_t h) {
    // After the 8-byte signature and the 4-byte chunk length, the IHDR type sits at 12, the width
    // at 16 and the height at 20. The CRC at 29 covers the type and the 13 data bytes, 17
    // together. With a stale CRC the file could be refused as damaged, and the size checks would
    // go untested.
    Put32BE(png, 16, w);
    Put32BE(png, 20, h);
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    Put32BE(png, 29, crc);
    return png;
}

// Red at alpha 128, then opaque green: the first shows the effect of premultiplying, the second
// must come through unchanged.
std::string SmallRgbaPng() {
    return fixtures::EncodeRgbaPng(2, 1, {255, 0, 0, 128, 0, 255, 0, 255});
}

} // namespace

TEST(PictureDecoder, PngLayoutsBecomePremultipliedRgba) {
    struct Case {
        const char* name;
        fixtures::Png png;
        bool alpha;
        Bytes rgba;
    };
    auto png = [](int w, int h, int type, int depth, Bytes rows) {
        fixtures::Png p;
        p.width = w, p.height = h, p.colorType = type, p.bitDepth = depth, p.rows = std::move(rows);
        return p;
    };
    // Premultiplying gives colour * alpha / 255: 200 at alpha 128 is 100.4, stored as 100, and a
    // clear pixel becomes four zeros whatever its colour. The 1-bit row 0xA0 is 1010 0000, so its
    // three pixels are white, black, white and the other five bits are padding. For 16-bit samples
    // 0x12FF gives 0x12, not 0x13.
    std::vector<Case> cases = {
        {"RGBA premultiplied",
         png(2, 1, PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128, 1, 2, 3, 0}),
         true,
         {100, 50, 25, 128, 0, 0, 0, 0}},
        {"RGB opaque", png(1, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}), false, {10, 20, 30, 255}},
        {"grey", png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), false, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"1-bit grey expanded",
         png(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
         false,
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey with alpha", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {255, 51}), true, {51, 51, 51, 51}},
        {"16-bit stripped to the high byte",
         png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x00, 0xAB, 0x80}),
         false,
         {0x12, 0x34, 0xAB, 255}},
    };
    fixtures::Png pal = png(2, 2, PNG_COLOR_TYPE_PALETTE, 2, {0x40, 0x10}); // indices 1 0 / 0 1
    pal.palette = {{255, 0, 0}, {0, 0, 255}};
    // One alpha entry for two colours: index 0 becomes clear, and index 1, past the end of the
    // list, stays opaque.
    pal.paletteAlpha = {0};
    cases.push_back(
        {"palette with tRNS", pal, true, {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}});
    // The key must match the whole triple 1, 2, 3. The first pixel does, so it turns clear and its
    // colour is zeroed.
    fixtures::Png key = png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    key.trnsColour = true;
    key.trns.red = 1, key.trns.green = 2, key.trns.blue = 3;
    cases.push_back({"RGB colour key", key, true, {0, 0, 0, 0, 4, 5, 6, 255}});
    // Nine different greys, so a pixel put in the wrong place by the Adam7 passes shows up in the
    // comparison.
    fixtures::Png laced = png(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    laced.interlace = true;
    Bytes lacedRgba;
    for (unsigned char g = 1; g <= 9; ++g)
        lacedRgba.insert(lacedRgba.end(), {g, g, g, 255});
    cases.push_back({"interlaced", laced, false, lacedRgba});

    for (const Case& c : cases) {
        Decoded d = Decode(fixtures::EncodePng(c.png));
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.w, c.png.width) << c.name;
        EXPECT_EQ(d.h, c.png.height) << c.name;
        EXPECT_EQ(d.alpha, c.alpha) << c.name;
        EXPECT_EQ(d.rgba, c.rgba) << c.name;
    }
}

// A flat colour keeps the JPEG loss down to rounding, hence a tolerance of 2 for colour and 1 for
// grey. Alpha has no tolerance and must be exactly 255.
TEST(PictureDecoder, JpegIsOpaqueRgb) {
    Bytes rgb;
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {200, 100, 50});
    Decoded d = Decode(fixtures::EncodeJpeg(16, 16, 3, rgb));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.w, 16);
    EXPECT_FALSE(d.alpha);
    for (size_t i = 0; i < d.rgba.size(); i += 4) {
        EXPECT_NEAR(d.rgba[i], 200, 2);
        EXPECT_NEAR(d.rgba[i + 1], 100, 2);
        EXPECT_NEAR(d.rgba[i + 2], 50, 2);
        ASSERT_EQ(d.rgba[i + 3], 255);
    }
    Decoded grey = Decode(fixtures::EncodeJpeg(8, 8, 1, Bytes(64, 77)));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.rgba[0], grey.rgba[1]);
    EXPECT_NEAR(grey.rgba[0], 77, 1);
}

TEST(PictureDecoder, GifFirstFrameWithTransparentIndex) {
    std::vector<GifColorType> colours = {{255, 255, 0}, {0, 0, 0}, {0, 0, 255}};
    fixtures::GifFrame first;
    first.width = 2, first.height = 2, first.transparent = 1, first.indices = {0, 1, 1, 2};
    // The second frame is solid blue with no transparent index. Were it drawn over the first, the
    // yellow and clear pixels expected below would turn blue.
    fixtures::GifFrame second = first;
    second.transparent = -1, second.indices = {2, 2, 2, 2};
    Decoded d = Decode(fixtures::EncodeGif(2, 2, colours, {first, second}));
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.alpha);
    EXPECT_EQ(d.rgba, (Bytes{255, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}));

    // Without a transparent index, index 1 is plain black. Offset 4 + 3 is the alpha byte of the
    // second pixel, clear in the file above and opaque here.
    first.transparent = -1;
    Decoded opaque = Decode(fixtures::EncodeGif(2, 2, colours, {first}));
    ASSERT_TRUE(opaque.ok);
    EXPECT_FALSE(opaque.alpha);
    EXPECT_EQ(opaque.rgba[4 + 3], 255);
}

// The picture takes the size of the 4 x 8 screen, not of the 2 x 9 frame. The frame covers columns
// 1 and 2 and rows 1 to 9, of which 8 and 9 fall outside and must be dropped.
TEST(PictureDecoder, GifFrameIsPlacedOnItsScreen) {
    std::vector<GifColorType> colours = {{10, 20, 30}, {40, 50, 60}};
    fixtures::GifFrame f;
    f.left = 1, f.top = 1, f.width = 2, f.height = 9, f.interlace = true;
    // Frame row r holds index r & 1 in its left column and 1 in its right. The file stores the
    // rows in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, so a decoder that ignored interlacing would put
    // row 8, value 10, at y = 2 where 40 is expected.
    for (int r = 0; r < 9; ++r)
        f.indices.insert(f.indices.end(), {static_cast<unsigned char>(r & 1), 1});
    Decoded d = Decode(fixtures::EncodeGif(4, 8, colours, {f})); // the frame runs past the screen's bottom
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.w, 4);
    EXPECT_EQ(d.h, 8);
    EXPECT_TRUE(d.alpha); // the uncovered border is transparent
    auto px = [&](int x, int y) { return &d.rgba[size_t(y * 4 + x) * 4]; };
    EXPECT_EQ(px(0, 0)[3], 0);
    // Deinterlaced rows alternate between the two colours.
    for (int y = 1; y < 8; ++y)
        EXPECT_EQ(px(1, y)[0], (y - 1) % 2 ? 40 : 10) << y;
    EXPECT_EQ(px(2, 5)[0], 40);
    EXPECT_EQ(px(3, 4)[3], 0);
}

TEST(PictureDecoder, BadDataFailsWithNothingAllocated) {
    std::string png = SmallRgbaPng();
    std::string corrupt = png;
    // The file ends with the 12-byte IEND chunk, preceded by the 4-byte CRC of the image data. So
    // size - 20 is the first byte of the zlib checksum that closes the data, and size - 16 in the
    // table below cuts the file right before the CRC.
    corrupt[corrupt.size() - 20] ^= 0x55; // inside the image data: CRC and inflate fail
    Bytes rgb(32 * 32 * 3, 90);
    std::string jpeg = fixtures::EncodeJpeg(32, 32, 3, rgb, 90);
    fixtures::GifFrame f;
    f.width = 4, f.height = 4, f.indices = Bytes(16, 1);
    std::string gif = fixtures::EncodeGif(4, 4, {{1, 2, 3}, {4, 5, 6}}, {f});
    // In the last case, 13 bytes are the signature and screen descriptor and 6 are the two-colour
    // map. With the trailer ';' added, the GIF ends properly but has no image in it.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"not a picture", "BM this is no bitmap at all"},
        {"PNG signature only", png.substr(0, 8)},
        {"PNG cut in its data", png.substr(0, png.size() - 16)},
        {"PNG data corrupted", corrupt},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG header only", jpeg.substr(0, 20)},
        {"GIF cut in its data", gif.substr(0, gif.size() - 5)},
        {"GIF without a frame", gif.substr(0, 13 + 6) + ";"},
    };
    for (const auto& c : cases) {
        PlatformImageDecoder::Picture p;
        EXPECT_FALSE(PlatformImageDecoder::Decode(reinterpret_cast<const unsigned char*>(c.data.data()),
                                                  c.data.size(), kLimits, p))
            << c.name;
        EXPECT_EQ(p.pixels, nullptr) << c.name;
        EXPECT_EQ(p.width, 0) << c.name;
    }
}

// The headers claim huge sizes while the files stay tiny, so a decoder that allocated first would
// ask for about a gigabyte or more before it missed the data: 16000 x 16000 at 4 bytes is
// 1,024,000,000 bytes.
TEST(PictureDecoder, AbsurdSizesAreRefusedBeforeAllocation) {
    std::string png = SmallRgbaPng();
    Bytes rgb(8 * 8 * 3, 90);
    std::string jpeg = fixtures::EncodeJpeg(8, 8, 3, rgb);
    // FF C0 marks the baseline frame header. Two length bytes and one precision byte follow, so
    // the height is at + 5 and the width at + 7, high byte first. JPEG segments carry no checksum,
    // so nothing else needs patching.
    size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    auto jpegSized = [&](int w, int h) {
        std::string j = jpeg;
        j[sof + 5] = char(h >> 8), j[sof + 6] = char(h & 0xFF), j[sof + 7] = char(w >> 8),
                j[sof + 8] = char(w & 0xFF);
        return j;
    };
    fixtures::GifFrame f;
    f.width = 1, f.height = 1, f.indices = {0};
    std::string gif = fixtures::EncodeGif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {f});
    // The screen size follows the 6-byte signature, width before height, low byte first: 16000 is
    // 0x3E80, stored as 80 3E.
    auto gifScreen = [&](int w, int h) {
        std::string g = gif;
        g[6] = char(w & 0xFF), g[7] = char(w >> 8), g[8] = char(h & 0xFF), g[9] = char(h >> 8);
        return g;
    };
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"PNG wider than the side limit", WithPngSize(png, 100000, 1)},
        {"PNG beyond 2^31 pixels", WithPngSize(png, 0x7FFFFFFF, 0x7FFFFFFF)},
        {"PNG of 16384 x 16384 (1 GiB)", WithPngSize(png, 16384, 16384)},
        {"JPEG of 60000 x 60000", jpegSized(60000, 60000)},
        {"JPEG of 16384 x 16384", jpegSized(16384, 16384)},
        {"GIF screen of 65535 x 65535", gifScreen(65535, 65535)},
        {"GIF screen of 16000 x 16000", gifScreen(16000, 16000)},
    };
    for (const auto& c : cases) {
        Decoded d = Decode(c.data);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_TRUE(d.rgba.empty()) << c.name;
        // Starting from a 2 x 2 image shows that a refused load drops the old pixels and size
        // instead of leaving them in place.
        ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
        EXPECT_EQ(LoadBytes(img.get(), c.data, ZQXImage::PIXELFORMAT_AUTO), -1) << c.name;
        EXPECT_EQ(img->Width(), 0) << c.name;
        EXPECT_EQ(img->LockData(0, 0, nullptr), nullptr) << c.name;
    }
}

// A picture within the image limits whose pixels do not fit the memory
// budget is refused from its header, before anything is allocated for them,
// as a want of memory (not as damaged data); a picture the engine loads is
// counted against the page that named it. 48 pictures of 8192 x 8192 held
// 5.4 GB against a limit of 1 GiB, and were logged as damaged.
int gAskedW = 0, gAskedH = 0;
// Takes the budget's place: refuses whatever is asked and notes the size, so the test can compare
// it with the one in the header.
bool RefuseAll(int w, int h) {
    gAskedW = w, gAskedH = h;
    return false;
}

TEST(PictureDecoder, PixelsPastTheMemoryBudgetAreRefusedFromTheHeader) {
    std::string png = SmallRgbaPng();
    Bytes rgb(8 * 8 * 3, 90);
    std::string jpeg = fixtures::EncodeJpeg(8, 8, 3, rgb);
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(8192 >> 8), jpeg[sof + 6] = 0, jpeg[sof + 7] = char(8192 >> 8), jpeg[sof + 8] = 0;
    fixtures::GifFrame f;
    f.width = 1, f.height = 1, f.indices = {0};
    std::string gif = fixtures::EncodeGif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {f});
    gif[6] = char(8000 & 0xFF), gif[7] = char(8000 >> 8), gif[8] = char(8000 & 0xFF),
    gif[9] = char(8000 >> 8);
    const struct {
        const char* name;
        std::string data;
        int side;
    } cases[] = {{"PNG", WithPngSize(png, 8192, 8192), 8192}, {"JPEG", jpeg, 8192}, {"GIF", gif, 8000}};
    // The side and byte limits stay as they were, so a refusal with kNoMemory comes from the hook
    // and not from the size checks.
    PlatformImageDecoder::Limits limits = kLimits;
    limits.admit = RefuseAll;
    for (const auto& c : cases) {
        // Cleared so that a decode that skips the hook cannot pass on the size left by the case
        // before.
        gAskedW = gAskedH = 0;
        PlatformImageDecoder::Picture p;
        PlatformImageDecoder::Failure why = PlatformImageDecoder::Failure::kNone;
        EXPECT_FALSE(PlatformImageDecoder::Decode(reinterpret_cast<const unsigned char*>(c.data.data()),
                                                  c.data.size(), limits, p, &why))
            << c.name;
        EXPECT_EQ(PlatformImageDecoder::Failure::kNoMemory, why) << c.name;
        EXPECT_EQ(nullptr, p.pixels) << c.name;
        EXPECT_EQ(c.side, gAskedW) << c.name;
        EXPECT_EQ(c.side, p.refusedWidth) << c.name;
        EXPECT_EQ(c.side, p.refusedHeight) << c.name;
    }
    // The engine's images ask the budget: with no room, nothing is decoded
    // and the refusal is counted against the page.
    const int64_t limit = ZQXMemBudget::Limit();
    // The limit is shared with other tests. The checks up to the restore use EXPECT, which goes on
    // after a failure; a failed ASSERT would leave the function with the limit still at 1.
    ZQXMemBudget::SetLimit(1);
    const unsigned before = ZQXMemBudget::Refusals();
    ImagePtr img = NewImage(2, 2, ZQXImage::RGB565);
    EXPECT_EQ(-1, LoadBytes(img.get(), png, ZQXImage::PIXELFORMAT_AUTO));
    EXPECT_EQ(before + 1, ZQXMemBudget::Refusals());
    ZQXMemBudget::SetLimit(limit);
    // The same file into the same image works once there is room, so the refusal must leave
    // nothing behind that blocks a later load.
    EXPECT_EQ(0, LoadBytes(img.get(), png, ZQXImage::PIXELFORMAT_AUTO));
}

// The copy of a picture's file that the decoder's worker reads from is a
// block the page sized too: with no room it is not made, the picture is
// refused for want of memory and the refusal counted against the page.
TEST(PictureDecoder, AFileWhoseCopyDoesNotFitIsRefusedUnread) {
    const std::string png = SmallRgbaPng();
    ZQXDataBuf buf;
    buf.PackData(png.data(), int(png.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(buf, 0);
    const int64_t limit = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(1);
    const unsigned before = ZQXMemBudget::Refusals();
    // Constructing the job is enough to ask for the copy's room: the count is compared right after
    // it, with no decode requested.
    ZQXPictureJob refused(ZQXRawImage::Create(), stream, ZQXImage::PIXELFORMAT_AUTO);
    EXPECT_EQ(before + 1, ZQXMemBudget::Refusals());
    ZQXMemBudget::SetLimit(limit);
    EXPECT_EQ(int64_t(png.size()), refused.iWhy.refusedFileBytes);
    EXPECT_EQ(PlatformImageDecoder::Failure::kNoMemory, refused.iWhy.why);
    // With room the same file is copied whole.
    ZQXPictureJob kept(ZQXRawImage::Create(), stream, ZQXImage::PIXELFORMAT_AUTO);
    EXPECT_EQ(0, kept.iWhy.refusedFileBytes);
    // Both jobs are built from this stream, so it stays open until the second one exists.
    stream->Close();
}

// Format 1 leaves the choice to the loader. One image is loaded three times, so a later load must
// replace the format picked by the one before.
TEST(ImageLoading, AutomaticFormatFollowsTheAlphaChannel) {
    ImagePtr img(ZQXRawImage::Create());
    // An alpha channel gives 4-4-4-4 RGBA even when every pixel is opaque.
    ASSERT_EQ(LoadBytes(img.get(), fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}), 1), 0);
    EXPECT_EQ(img->PixelFormat(), ZQXImage::RGBA4444);
    EXPECT_EQ(img->GetPixelValue(0, 0), 0xFFFFu);
    Bytes rgb = {255, 0, 0};
    ASSERT_EQ(LoadBytes(img.get(), fixtures::EncodeJpeg(1, 1, 3, rgb), 1), 0);
    EXPECT_EQ(img->PixelFormat(), ZQXImage::RGB565);
    EXPECT_EQ(img->Width(), 1);
    fixtures::Png p;
    p.colorType = PNG_COLOR_TYPE_RGB, p.rows = {0, 255, 0};
    ASSERT_EQ(LoadBytes(img.get(), fixtures::EncodePng(p), 1), 0);
    EXPECT_EQ(img->PixelFormat(), ZQXImage::RGB565);
    // Full green is the middle six bits of RGB565: 63 << 5 is 0x07E0.
    EXPECT_EQ(img->GetPixelValue(0, 0), 0x07E0u);
}

TEST(ImageLoading, EachFormatConvertsTheDecodedPixels) {
    // Five pixels wide (not a multiple of 4): opaque, half, clear, light, dark.
    const Bytes straight = {200, 100, 40, 255, 255, 128, 0,   128, 90,  90,
                            90,  0,   16, 32,  48,  17,  255, 255, 255, 8};
    // The decoder premultiplies these pixels, and the RGBA and ARGB formats at 4444 and 8888
    // divide them back. That loses detail: 16 at alpha 17 is stored as 1 and returns as 1 * 255 /
    // 17 = 15, so the expected value holds 0x0F and not 0x10.
    std::string png = fixtures::EncodeRgbaPng(5, 1, straight);
    // RGB565 of (200, 100, 40) is 25 << 11 | 25 << 5 | 5 = 0xCB25. ARGB1555 keeps the top bit of
    // alpha, so 128 sets it and 17 does not. The greys fit (R + 2G + B) / 4: (200 + 200 + 40) / 4
    // = 110 = 0x6E.
    struct Case {
        const char* name;
        ZQXImage::PIXELFORMAT fmt;
        std::vector<unsigned long> values;
    };
    // Premultiplied (rounded): (200,100,40,255) (128,64,0,128) (0,0,0,0) (1,2,3,17) (8,8,8,8).
    const Case cases[] = {
        {"RGB565 keeps premultiplied colours", ZQXImage::RGB565, {0xCB25, 0x8200, 0x0000, 0x0000, 0x0841}},
        {"RGBA4444 un-premultiplies nibbles", ZQXImage::RGBA4444, {0xC62F, 0xF708, 0x0000, 0x0001, 0x0000}},
        {"ARGB4444 un-premultiplies nibbles", ZQXImage::ARGB4444, {0xFC62, 0x8F70, 0x0000, 0x1000, 0x0000}},
        {"ARGB1555 keeps premultiplied colours",
         ZQXImage::ARGB1555,
         {0xE585, 0xC100, 0x0000, 0x0000, 0x0421}},
        {"RGBA8888 un-premultiplies bytes",
         ZQXImage::RGBA8888,
         {0xFF2864C8, 0x80007FFF, 0, 0x112D1E0F, 0x08FFFFFF}},
        {"ARGB8888", ZQXImage::ARGB8888, {0xFFC86428, 0x80FF7F00, 0, 0x110F1E2D, 0x08FFFFFF}},
        {"XRGB8888 keeps premultiplied colours",
         ZQXImage::XRGB8888,
         {0xFFC86428, 0xFF804000, 0xFF000000, 0xFF010203, 0xFF080808}},
        {"grey", ZQXImage::GRAY256, {0x6E, 0x40, 0, 2, 8}},
        {"no conversion leaves zeros", ZQXImage::PARGB8888, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ImagePtr img(ZQXRawImage::Create());
        // A result of 0 does not prove that pixels were converted: PARGB8888 loads and is reported
        // as the format, yet its pixels stay zero.
        ASSERT_EQ(LoadBytes(img.get(), png, c.fmt), 0) << c.name;
        EXPECT_EQ(img->PixelFormat(), c.fmt) << c.name;
        std::vector<unsigned long> got;
        for (int x = 0; x < 5; ++x)
            got.push_back(img->GetPixelValue(x, 0));
        EXPECT_EQ(got, c.values) << c.name;
    }
}

TEST(ImageLoading, UnpremultiplyTables) {
    // Indexed [alpha][colour]. The checks fit colour * max / alpha, rounded down and capped at
    // max: 64 * 255 / 128 = 127.5 gives 127, and 4 * 15 / 8 = 7.5 gives 7. Alpha 0 has no
    // quotient, so its row is zero.
    const ZQXUnpremultiplyTables& t = ZQXGetUnpremultiplyTables();
    EXPECT_EQ(t.tab8[128][64], 127);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(t.tab8[0][c], 0);
        EXPECT_EQ(t.tab8[255][c], c);
    }
    for (int a = 1; a < 256; ++a) {
        EXPECT_EQ(t.tab8[a][0], 0);
        EXPECT_EQ(t.tab8[a][255], 255); // c above a saturates
    }
    EXPECT_EQ(t.tab4[8][4], 7);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(t.tab4[0][c], 0);
        EXPECT_EQ(t.tab4[15][c], c);
    }
}

// The image starts at 3 x 3 so that an emptied result can be told from an untouched one. The
// garbage begins with a valid GIF signature, so what is wrong lies after it.
TEST(ImageLoading, FailureLeavesAnEmptyImage) {
    ImagePtr img = NewImage(3, 3, ZQXImage::RGB565);
    EXPECT_EQ(LoadBytes(img.get(), "GIF89a garbage", 1), -1);
    EXPECT_EQ(img->Width(), 0);
    EXPECT_EQ(img->LockData(0, 0, nullptr), nullptr);
    EXPECT_EQ(img->LoadFmStream(nullptr, 1), -1);
    // A format the raw image cannot hold refuses the picture.
    EXPECT_EQ(LoadBytes(img.get(), SmallRgbaPng(), 0), -1);
    EXPECT_EQ(LoadBytes(img.get(), SmallRgbaPng(), ZQXImage::BITMAP), -1);
    EXPECT_EQ(img->Width(), 0);
}

TEST(ImageLoading, ReadsFilesAndWindowsOfPackages) {
    TempDir dir;
    std::string png = SmallRgbaPng();
    std::string path = dir.Write("pic.png", png);
    ZQXStream* file = ZQXStream::Create(ZQXString(path.c_str()), 0);
    ASSERT_NE(file, nullptr);
    ImagePtr img(ZQXRawImage::Create());
    EXPECT_EQ(img->LoadFmStream(file, ZQXImage::ARGB8888), 0);
    file->Close();
    EXPECT_EQ(img->GetPixelValue(1, 0), 0xFF00FF00u);

    // The picture as the middle of a package: only the window is read.
    std::string package = "HEADER" + png + "TRAILER";
    std::string pkgPath = dir.Write("pkg.bin", package);
    ZQXStream* parent = ZQXStream::Create(ZQXString(pkgPath.c_str()), 0);
    // The window starts at 6, the length of HEADER, and is as long as the PNG, so positions inside
    // the picture must count from the window's start and not from the package's.
    ZQXStream* window = ZQXSubStream::Create(parent, 6, int(png.size()), 1);
    ImagePtr other(ZQXRawImage::Create());
    EXPECT_EQ(other->LoadFmStream(window, ZQXImage::ARGB8888), 0);
    window->Close();
    // Red 255 at alpha 128 is decoded as 128 and divided back to 255.
    EXPECT_EQ(other->GetPixelValue(0, 0), 0x80FF0000u);
}
