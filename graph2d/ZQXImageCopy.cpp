#include "ZQXImageCopy.h"

#include <cstring>

namespace {

ZQXUnpremultiplyTables BuildTables() {
    ZQXUnpremultiplyTables t{};
    for (int a = 1; a < 256; ++a) {
        int k = 65280 / a;
        for (int c = 1; c < 256; ++c) {
            int v = (c * k) >> 8;
            t.tab8[a][c] = static_cast<unsigned char>(v > 255 ? 255 : v);
        }
    }
    for (int a = 1; a < 16; ++a) {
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

bool Convertible(ZQXImage::PIXELFORMAT format) {
    switch (format) {
    case ZQXImage::RGB565:
    case ZQXImage::RGBA4444:
    case ZQXImage::ARGB4444:
    case ZQXImage::ARGB1555:
    case ZQXImage::RGBA8888:
    case ZQXImage::ARGB8888:
    case ZQXImage::XRGB8888:
    case ZQXImage::GRAY256:
        return true;
    default:
        return false;
    }
}

} // namespace

const ZQXUnpremultiplyTables& ZQXGetUnpremultiplyTables() {
    // Built once per process, on first use (64 KB + 256 bytes).
    static const ZQXUnpremultiplyTables tables = BuildTables();
    return tables;
}

int ZQXImageCopy(const void* src, int width, int height, int srcPitch, ZQXRawImage* dst,
                 ZQXImage::PIXELFORMAT format) {
    if (!src || !dst || dst->Reset(width, height, format, 0) != 0) return -1;
    if (!Convertible(format)) return 0; // stays as Reset left it: zeroed
    int pitch = 0;
    auto* row = static_cast<unsigned char*>(dst->LockData(0, 0, &pitch));
    const ZQXUnpremultiplyTables& t = ZQXGetUnpremultiplyTables();
    auto* in = static_cast<const unsigned char*>(src);
    for (int y = 0; y < height; ++y, in += srcPitch, row += pitch) {
        const unsigned char* p = in;
        unsigned char* q = row;
        for (int x = 0; x < width; ++x, p += 4) {
            uint32_t r = p[0], g = p[1], b = p[2], a = p[3], a4 = a >> 4;
            switch (format) {
            case ZQXImage::RGB565:
                Put16(q, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3), q += 2;
                break;
            case ZQXImage::RGBA4444:
                Put16(q, uint32_t(t.tab4[a4][r >> 4]) << 12 | uint32_t(t.tab4[a4][g >> 4]) << 8 |
                             uint32_t(t.tab4[a4][b >> 4]) << 4 | a4);
                q += 2;
                break;
            case ZQXImage::ARGB4444:
                Put16(q, a4 << 12 | uint32_t(t.tab4[a4][r >> 4]) << 8 | uint32_t(t.tab4[a4][g >> 4]) << 4 |
                             t.tab4[a4][b >> 4]);
                q += 2;
                break;
            case ZQXImage::ARGB1555:
                Put16(q, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3), q += 2;
                break;
            case ZQXImage::RGBA8888:
                q[0] = t.tab8[a][r], q[1] = t.tab8[a][g], q[2] = t.tab8[a][b],
                q[3] = static_cast<unsigned char>(a);
                q += 4;
                break;
            case ZQXImage::ARGB8888:
                Put32(q, a << 24 | uint32_t(t.tab8[a][r]) << 16 | uint32_t(t.tab8[a][g]) << 8 | t.tab8[a][b]);
                q += 4;
                break;
            // No alpha to keep: the colours stay as decoded.
            case ZQXImage::XRGB8888:
                Put32(q, 0xFF000000u | r << 16 | g << 8 | b), q += 4;
                break;
            case ZQXImage::GRAY256:
                *q++ = static_cast<unsigned char>((r + 2 * g + b) >> 2);
                break;
            default:
                break;
            }
        }
    }
    dst->UnlockData();
    return 0;
}
