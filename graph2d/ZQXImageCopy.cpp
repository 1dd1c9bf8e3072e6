/*
 * Turns rows of decoded premultiplied pixels into the pixel layout of a target image. ZQXImageCopy
 * resets the target, picks one row converter for the format, then locks the target and walks both
 * images by their own pitches. The converters share one set of lookup tables, which replaces a
 * division per channel.
 */
#include "ZQXImageCopy.h"

#include <cstring>

namespace {

ZQXUnpremultiplyTables BuildTables() {
    ZQXUnpremultiplyTables t{};
    for (int a = 1; a < 256; ++a) {
        // 65280 is 255 * 256, so k is 255 / a in 8.8 fixed point. For a = 128, k is 510 and c = 64
        // gives 32640 >> 8 = 127; at a = 255, k is 256 and colours come out unchanged.
        int k = 65280 / a;
        for (int c = 1; c < 256; ++c) {
            int v = (c * k) >> 8;
            // A premultiplied colour should not exceed its alpha; where it does, the clamp stops
            // wrap-around: a = 128, c = 200 gives 398, stored as 255.
            t.tab8[a][c] = static_cast<unsigned char>(v > 255 ? 255 : v);
        }
    }
    for (int a = 1; a < 16; ++a) {
        // 3840 is 15 * 256: a = 8 gives k = 480, so c = 4 becomes 1920 >> 8 = 7.
        int k = 3840 / a;
        for (int c = 1; c < 16; ++c) {
            int v = (c * k) >> 8;
            t.tab4[a][c] = static_cast<unsigned char>(v > 15 ? 15 : v);
        }
    }
    return t;
}

void Put16(unsigned char* p, uint32_t v) {
    uint16_t t = static_cast<uint16_t>(v);
    std::memcpy(p, &t, 2);
}

void Put32(unsigned char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

} // namespace

const ZQXUnpremultiplyTables& ZQXGetUnpremultiplyTables() {
    // Built once per process, on first use (64 KB + 256 bytes).
    static const ZQXUnpremultiplyTables tables = BuildTables();
    return tables;
}

namespace {

// One row in format F; the format is chosen once per picture, not per pixel
// (a large picture's copy is tens of millions of pixels).
template <ZQXImage::PIXELFORMAT F>
void CopyRow(const unsigned char* p, unsigned char* q, int width, const ZQXUnpremultiplyTables& t) {
    for (int x = 0; x < width; ++x, p += 4) {
        const uint32_t r = p[0], g = p[1], b = p[2], a = p[3], a4 = a >> 4;
        if constexpr (F == ZQXImage::RGB565) {
            Put16(q, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3), q += 2;
        } else if constexpr (F == ZQXImage::RGBA4444) {
            // Alpha is cut to four bits before the lookup, so an alpha below 16 selects the zeroed
            // row and the whole pixel becomes 0.
            Put16(q, uint32_t(t.tab4[a4][r >> 4]) << 12 | uint32_t(t.tab4[a4][g >> 4]) << 8 |
                         uint32_t(t.tab4[a4][b >> 4]) << 4 | a4);
            q += 2;
        } else if constexpr (F == ZQXImage::ARGB4444) {
            Put16(q, a4 << 12 | uint32_t(t.tab4[a4][r >> 4]) << 8 | uint32_t(t.tab4[a4][g >> 4]) << 4 |
                         t.tab4[a4][b >> 4]);
            q += 2;
        } else if constexpr (F == ZQXImage::ARGB1555) {
            // Alpha from 128 up sets the single bit; colours are stored still premultiplied.
            Put16(q, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3), q += 2;
        } else if constexpr (F == ZQXImage::RGBA8888) {
            q[0] = t.tab8[a][r], q[1] = t.tab8[a][g], q[2] = t.tab8[a][b], q[3] = static_cast<unsigned char>(a);
            q += 4;
        } else if constexpr (F == ZQXImage::ARGB8888) {
            // Packed as a 32-bit value, so byte order in memory follows the processor, unlike the
            // bytewise RGBA8888 branch.
            Put32(q, a << 24 | uint32_t(t.tab8[a][r]) << 16 | uint32_t(t.tab8[a][g]) << 8 | t.tab8[a][b]);
            q += 4;
        } else if constexpr (F == ZQXImage::XRGB8888) { // no alpha to keep: the colours stay as decoded
            Put32(q, 0xFF000000u | r << 16 | g << 8 | b), q += 4;
        } else { // GRAY256
            *q++ = static_cast<unsigned char>((r + 2 * g + b) >> 2);
        }
    }
}

using RowCopy = void (*)(const unsigned char*, unsigned char*, int, const ZQXUnpremultiplyTables&);

RowCopy RowCopyFor(ZQXImage::PIXELFORMAT format) {
    switch (format) {
    case ZQXImage::RGB565:
        return CopyRow<ZQXImage::RGB565>;
    case ZQXImage::RGBA4444:
        return CopyRow<ZQXImage::RGBA4444>;
    case ZQXImage::ARGB4444:
        return CopyRow<ZQXImage::ARGB4444>;
    case ZQXImage::ARGB1555:
        return CopyRow<ZQXImage::ARGB1555>;
    case ZQXImage::RGBA8888:
        return CopyRow<ZQXImage::RGBA8888>;
    case ZQXImage::ARGB8888:
        return CopyRow<ZQXImage::ARGB8888>;
    case ZQXImage::XRGB8888:
        return CopyRow<ZQXImage::XRGB8888>;
    case ZQXImage::GRAY256:
        return CopyRow<ZQXImage::GRAY256>;
    default:
        return nullptr;
    }
}

} // namespace

int ZQXImageCopy(const void* src, int width, int height, int srcPitch, ZQXRawImage* dst,
                 ZQXImage::PIXELFORMAT format) {
    // The null tests come first because Reset is called through dst.
    if (!src || !dst || dst->Reset(width, height, format, 0) != 0) return -1;
    const RowCopy copy = RowCopyFor(format);
    if (!copy) return 0; // stays as Reset left it: zeroed
    int pitch = 0;
    auto* row = static_cast<unsigned char*>(dst->LockData(0, 0, &pitch));
    const ZQXUnpremultiplyTables& t = ZQXGetUnpremultiplyTables();
    auto* in = static_cast<const unsigned char*>(src);
    for (int y = 0; y < height; ++y, in += srcPitch, row += pitch)
        copy(in, row, width, t);
    dst->UnlockData();
    return 0;
}
