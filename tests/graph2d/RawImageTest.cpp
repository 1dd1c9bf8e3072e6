/*
 * Checks the three ways Reset gives an image its pixels: a zeroed buffer of its own, memory lent
 * by the caller, or a region of another image. LockData turns a position into an address and
 * reports the signed step between rows, which is negative when flag 0x20 stores them bottom up.
 * The tests compare those addresses with pixels written and read by position. They also cover the
 * size limits and the state that a failed Reset or a Free leaves behind.
 */
#include "Surfaces.h"
#include "ZQXString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Storage, reset forms, views and the size limits of the memory image.

TEST(RawImage, CreateGivesAnEmptyImageWithFlag3) {
    ImagePtr img(ZQXRawImage::Create());
    EXPECT_EQ(img->iRefCount, 1);
    EXPECT_EQ(img->Width(), 0);
    EXPECT_EQ(img->Height(), 0);
    EXPECT_EQ(img->Flag(), 3u);
    int pitch = 7;
    EXPECT_EQ(img->LockData(0, 0, &pitch), nullptr);
    EXPECT_EQ(pitch, 0);
}

TEST(RawImage, ResetAlignsRowsToFourBytesAndZeroesThem) {
    ImagePtr img(ZQXRawImage::Create());
    ASSERT_EQ(img->Reset(3, 2, ZQXImage::RGB565, 0), 0);
    int pitch = 0;
    auto* base = static_cast<unsigned char*>(img->LockData(0, 0, &pitch));
    EXPECT_EQ(pitch, 8); // 6 bytes rounded up
    // Two rows of 8 bytes make 16, so the two padding bytes of each row must be zero too.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(base[i], 0) << i;
    EXPECT_EQ(img->BPP(), 16);
    EXPECT_EQ(img->PixelFormat(), ZQXImage::RGB565);
    EXPECT_EQ(img->Flag(), 3u);
    EXPECT_EQ(static_cast<unsigned char*>(img->LockData(2, 1, &pitch)), base + 8 + 4);
}

TEST(RawImage, BottomUpRowsRunBackwardFromTheLastStoredRow) {
    ImagePtr img(ZQXRawImage::Create());
    ASSERT_EQ(img->Reset(3, 2, ZQXImage::XRGB8888, 0x20), 0);
    int pitch = 0;
    auto* row0 = static_cast<unsigned char*>(img->LockData(0, 0, &pitch));
    EXPECT_EQ(pitch, -12);
    // Row 0 is the last stored row, 12 bytes into the buffer; adding the negative pitch leads to
    // row 1 at the buffer's start.
    EXPECT_EQ(row0, img->lpBuffer + 12);
    EXPECT_EQ(img->LockData(0, 1, &pitch), img->lpBuffer);
    EXPECT_EQ(img->Flag(), 0x23u);
    // Pixel (0, 1) is the first word in memory.
    img->SetPixelValue(0, 1, 0x11223344);
    uint32_t first;
    std::memcpy(&first, img->lpBuffer, 4);
    EXPECT_EQ(first, 0x11223344u);
}

TEST(RawImage, FailedResetLeavesAnEmptyImageWithNullRows) {
    struct Case {
        const char* name;
        int w, h;
        ZQXImage::PIXELFORMAT fmt;
    };
    // The sizes test the arithmetic as well as the limits: 16384 * 16384 = 2^28 pixels of 16 bits
    // are 2^32 bits, which wraps to 0 in 32 bits and could pass for a tiny buffer.
    const Case cases[] = {
        {"zero width", 0, 5, ZQXImage::RGB565},
        {"negative height", 5, -1, ZQXImage::RGB565},
        {"side above the limit", ZQXImage::kMaxImageSide + 1, 1, ZQXImage::GRAY256},
        {"buffer above the limit", 16384, 16384, ZQXImage::XRGB8888},   // 1 GiB
        {"overflowing 32-bit product", 16384, 16384, ZQXImage::RGB565}, // 512 MiB
        {"no whole bytes per pixel", 8, 8, ZQXImage::BITMAP},
    };
    for (const Case& c : cases) {
        // Starting from a valid image shows that a failed Reset also drops the pixels that were
        // there.
        ImagePtr img = NewImage(4, 4, ZQXImage::ARGB8888);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->Reset(c.w, c.h, c.fmt, 0), -1) << c.name;
        EXPECT_EQ(img->Width(), 0) << c.name;
        EXPECT_EQ(img->Flag(), 3u) << c.name;
        int pitch = 5;
        EXPECT_EQ(img->LockData(0, 0, &pitch), nullptr) << c.name;
        EXPECT_EQ(img->SetPixelColor(0, 0, 0xFFFFFFFF), -1) << c.name;
        EXPECT_EQ(img->GetPixelColor(0, 0), 0u) << c.name;
    }
}

TEST(RawImage, LargestAllowedBufferIsAccepted) {
    ImagePtr img(ZQXRawImage::Create());
    // 16384 * 4 * 4096 is 268435456 bytes, so the limit itself is allowed; one row more adds 65536
    // bytes and is refused.
    EXPECT_EQ(img->Reset(16384, 4096, ZQXImage::XRGB8888, 0), 0); // exactly 256 MiB
    EXPECT_EQ(img->Reset(16384, 4097, ZQXImage::XRGB8888, 0), -1);
}

TEST(RawImage, FreeKeepsTheFormatAndAllowsAnotherReset) {
    ImagePtr img = NewImage(4, 4, ZQXImage::ARGB4444, 0x20);
    img->Free();
    EXPECT_EQ(img->Width(), 0);
    // BPP turns 0 while the format and iBytesPerPixel keep their last values, so those two do not
    // show that pixels exist.
    EXPECT_EQ(img->BPP(), 0);
    EXPECT_EQ(img->Flag(), 3u);
    EXPECT_EQ(img->PixelFormat(), ZQXImage::ARGB4444);
    EXPECT_EQ(img->iBytesPerPixel, 2);
    EXPECT_EQ(img->Reset(2, 2, ZQXImage::GRAY256, 0), 0);
    EXPECT_EQ(img->Flag(), 3u); // the earlier 0x20 is gone
}

TEST(RawImage, WrapBorrowsMemoryAndTurnsItBottomUp) {
    std::vector<uint16_t> pixels = {1, 2, 3, 4, 5, 6};
    ImagePtr img(ZQXRawImage::Create());
    // Row 0 is the second stored row: (0, 0) is pixels[3] = 4, (2, 1) is pixels[2] = 3 and (1, 0)
    // is pixels[4]. The vector must outlive the image's use of it and must not reallocate
    // meanwhile.
    ASSERT_EQ(img->Reset(pixels.data(), 3, 2, 6, ZQXImage::RGB565, 0x20), 0);
    EXPECT_EQ(img->GetPixelValue(0, 0), 4u);
    EXPECT_EQ(img->GetPixelValue(2, 1), 3u);
    EXPECT_EQ(img->lpBuffer, nullptr);
    img->SetPixelValue(1, 0, 99);
    EXPECT_EQ(pixels[4], 99);
    img->Free(); // must not free the caller's memory
    EXPECT_EQ(pixels[0], 1);
    // The cast picks the overload for borrowed memory, as the one taking a source image has six
    // arguments too.
    EXPECT_EQ(img->Reset(static_cast<void*>(nullptr), 3, 2, 6, ZQXImage::RGB565, 0), -1);
    EXPECT_EQ(img->Reset(pixels.data(), 0, 2, 6, ZQXImage::RGB565, 0), -1);
}

TEST(RawImage, ViewSharesTheRegionOfItsSource) {
    ImagePtr src = NewImage(4, 3, ZQXImage::XRGB8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            src->SetPixelValue(x, y, unsigned(y * 10 + x));
    ImagePtr view(ZQXRawImage::Create());
    // View pixel (x, y) is source pixel (x + 1, y + 1), whose value is its row times 10 plus its
    // column. So view (1, 1) reads 22, and a write to view (0, 1) lands in source (1, 2).
    ASSERT_EQ(view->Reset(src.get(), 1, 1, 2, 2, 0), 0);
    EXPECT_EQ(view->Width(), 2);
    EXPECT_EQ(view->PixelFormat(), ZQXImage::XRGB8888);
    EXPECT_EQ(view->GetPixelValue(0, 0), 11u);
    EXPECT_EQ(view->GetPixelValue(1, 1), 22u);
    view->SetPixelValue(0, 1, 77);
    EXPECT_EQ(src->GetPixelValue(1, 2), 77u);
    // As the view holds no reference, its user has to keep the source alive and its buffer in
    // place for as long as the view is used.
    EXPECT_EQ(src->iRefCount, 1); // no reference taken
}

TEST(RawImage, ViewRefusesAFlagOrARegionOutsideItsSource) {
    ImagePtr src = NewImage(4, 3, ZQXImage::GRAY256);
    ImagePtr view = NewImage(1, 1, ZQXImage::GRAY256);
    view->SetPixelValue(0, 0, 9);
    EXPECT_EQ(view->Reset(src.get(), 0, 0, 2, 2, 1), -1);
    EXPECT_EQ(view->GetPixelValue(0, 0), 9u); // unchanged
    // Here 3 + 2 passes the width of 4, and further down 2 + 2 passes the height of 3.
    EXPECT_EQ(view->Reset(src.get(), 3, 0, 2, 1, 0), -1);
    EXPECT_EQ(view->Reset(src.get(), -1, 0, 1, 1, 0), -1);
    EXPECT_EQ(view->Reset(src.get(), 0, 2, 1, 2, 0), -1);
    ImagePtr empty(ZQXRawImage::Create());
    EXPECT_EQ(view->Reset(empty.get(), 0, 0, 1, 1, 0), -1);
}

TEST(RawImage, PixelValuesAreTruncatedToThePixelSize) {
    ImagePtr g = NewImage(2, 1, ZQXImage::GRAY256);
    EXPECT_EQ(g->SetPixelValue(0, 0, 0x1234), 0);
    EXPECT_EQ(g->GetPixelValue(0, 0), 0x34u);
    ImagePtr w = NewImage(2, 1, ZQXImage::RGB565);
    EXPECT_EQ(w->SetPixelValue(1, 0, 0x12345678), 0);
    EXPECT_EQ(w->GetPixelValue(1, 0), 0x5678u);
    EXPECT_EQ(w->SetPixelValue(2, 0, 1), -1);
    EXPECT_EQ(w->SetPixelValue(-1, 0, 1), -1);
    EXPECT_EQ(w->GetPixelValue(0, 1), 0u);
    // A 3-byte pixel has no value access.
    ImagePtr odd = NewImage(2, 1, 0x18000301);
    ASSERT_TRUE(odd);
    // The result -2 sets an unsupported pixel size apart from a position outside the image, which
    // gives -1.
    EXPECT_EQ(odd->SetPixelValue(0, 0, 1), -2);
    EXPECT_EQ(odd->GetPixelValue(0, 0), 0u);
}

TEST(RawImage, NewCompatibleImageIsEmpty) {
    ImagePtr img = NewImage(10, 10, ZQXImage::RGB565);
    ImagePtr other(img->NewCompatibleImage());
    EXPECT_EQ(other->Width(), 0);
    EXPECT_EQ(other->Flag(), 3u);
    EXPECT_EQ(other->iRefCount, 1);
}

TEST(RawImage, NamesItself) {
    ImagePtr img(ZQXRawImage::Create());
    EXPECT_TRUE(img->ToString() == ZQXString("ZQXRawImage"));
    EXPECT_EQ(img->InstanceOf(ZQXString("ZQXRawImage")), 1);
    EXPECT_EQ(img->InstanceOf(ZQXString("ZQXImage")), 1);
    EXPECT_EQ(img->InstanceOf(ZQXString("ZQXCanvas")), 0);
    EXPECT_EQ(img->SaveToStream(nullptr, ZQXImage::FILEFORMAT_NONE), -1);
}

TEST(BitImage, BitsRunFromTheLeftOfEachByte) {
    BitsPtr bits(ZQXBitImage::Create());
    ASSERT_EQ(bits->Reset(10, 2, ZQXImage::BITMAP, 0), 0);
    EXPECT_EQ(bits->SetBit(9, 1, 1), 0);
    EXPECT_EQ(bits->SetBit(0, 0, 1), 0);
    int stride = 0;
    auto* row1 = static_cast<unsigned char*>(bits->LockData(0, 1, &stride));
    EXPECT_EQ(stride, 4);
    // Byte 9 / 8 = 1 and bit 9 % 8 = 1, counted from the lowest, so the leftmost pixel of a byte
    // is its least significant bit. Ten bits need 2 bytes, which the stride rounds up to 4.
    EXPECT_EQ(row1[1], 0x02); // x = 9: bit 1 of byte 1
    EXPECT_EQ(bits->GetBit(0, 0), 1);
    EXPECT_EQ(bits->GetBit(1, 0), 0);
    EXPECT_EQ(bits->SetBit(10, 0, 1), -1);
    EXPECT_EQ(bits->Reset(4, 4, ZQXImage::GRAY256, 0), -1);
    EXPECT_EQ(bits->Width(), 0);
}
