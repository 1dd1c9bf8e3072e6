/*
 * Reads and writes single pixels, either as the raw stored value or as ARGB. A pixel's address
 * comes from its row times the pitch plus its column times the pixel size, and one, two or four
 * bytes move. The colour pair converts through the codec for the image's pixel format and leaves
 * the memory access to the raw pair.
 */
#include "ZQXImage.h"
#include "ZQXPixelCodec.h"

#include <cstring>

// Per-pixel access: the general, bounds-checked path used by lines, arcs
// and the general blitter.

unsigned long ZQXRawImage::GetPixelValue(int x, int y) {
    // The same 0 stands for a point outside, an image without pixels and a stored zero, so callers
    // can't tell them apart.
    if (!lpRow0 || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return 0;
    const unsigned char* p = lpRow0 + ptrdiff_t(y) * iPitch + ptrdiff_t(x) * iBytesPerPixel;
    switch (iBytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        uint16_t v;
        // memcpy keeps the access legal when the pixel's address is not aligned for the wider
        // type.
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

int ZQXRawImage::SetPixelValue(int x, int y, unsigned long value) {
    if (!lpRow0 || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return -1;
    unsigned char* p = lpRow0 + ptrdiff_t(y) * iPitch + ptrdiff_t(x) * iBytesPerPixel;
    switch (iBytesPerPixel) {
    case 1:
        *p = static_cast<unsigned char>(value);
        return 0;
    case 2: {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        return 0;
    }
    case 4: {
        uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(p, &v, 4);
        return 0;
    }
    // -2 tells an unsupported pixel size from the -1 of a point outside.
    default:
        return -2;
    }
}

unsigned long ZQXRawImage::GetPixelColor(int x, int y) {
    if (!lpRow0 || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return 0;
    uint32_t argb = 0;
    ZQXPixelCodec::ToARGB(iPixelFormat, static_cast<uint32_t>(GetPixelValue(x, y)), argb);
    return argb;
}

int ZQXRawImage::SetPixelColor(int x, int y, unsigned long argb) {
    if (!lpRow0 || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return -1;
    uint32_t value = 0;
    if (!ZQXPixelCodec::FromARGB(iPixelFormat, static_cast<uint32_t>(argb), value)) return -1;
    return SetPixelValue(x, y, value);
}
