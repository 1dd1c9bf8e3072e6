/*
 * Converts single pixel values between packed formats and straight 8-bit-per-channel ARGB. ToARGB
 * unpacks and widens the fields and, for premultiplied formats, divides the colour by alpha;
 * FromARGB cuts channels to the field widths and multiplies by alpha. No state is kept, and low
 * bits lost in a narrow field do not come back: 0x87 through a 5-bit field returns as 0x80.
 */
#include "ZQXPixelCodec.h"

namespace ZQXPixelCodec {
namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Undoes premultiplication with the engine's reciprocal: k = 65536 / a.
// Values of a channel above its alpha (not a valid premultiplied pixel)
// saturate at 255 instead of spilling into the next channel.
uint32_t Unpremultiply(uint32_t c255, uint32_t k) {
    uint32_t v = uint32_t((uint64_t(c255) * k) >> 16);
    return v > 255 ? 255 : v;
}

uint32_t ReadPARGB8888(uint32_t v) {
    uint32_t a = v >> 24;
    // Zero alpha has no reciprocal, so the pixel goes out unchanged, colour bits included, before
    // the division below.
    if (a == 0) return v;
    uint32_t k = 65536 / a;
    return Argb(a, Unpremultiply(((v >> 16) & 0xFF) * 255, k), Unpremultiply(((v >> 8) & 0xFF) * 255, k),
                Unpremultiply((v & 0xFF) * 255, k));
}

uint32_t ReadPARGB4444(uint32_t v) {
    // The alpha nibble widens to 15..255, so the division needs no zero test. For 0x8400 alpha is
    // 143 and k is 458, and red nibble 4 gives 64 * 255 * 458 >> 16 = 114.
    uint32_t a = ((v >> 12 & 0xF) << 4) + 15;
    uint32_t k = 65536 / a;
    return Argb(a, Unpremultiply(((v >> 8 & 0xF) << 4) * 255, k),
                Unpremultiply(((v >> 4 & 0xF) << 4) * 255, k), Unpremultiply((v & 0xF) * 4080, k));
}

uint32_t WritePARGB8888(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // Opaque colours skip the scaling because the shift divides by 256, not 255, and would turn
    // 255 into 254.
    if (a == 255) return Argb(a, r, g, b);
    return Argb(a, (r * a) >> 8, (g * a) >> 8, (b * a) >> 8);
}

uint32_t WritePARGB4444(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // A factor of 256 at full alpha leaves exactly the top nibble of a channel: 240 gives 15,
    // where 255 would give 14.
    uint32_t m = a == 255 ? 256 : a;
    uint32_t an = a == 255 ? 15 : a >> 4;
    return an << 12 | ((r * m) >> 12) << 8 | ((g * m) >> 12) << 4 | ((b * m) >> 12);
}

} // namespace

bool ToARGB(ZQXImage::PIXELFORMAT fmt, uint32_t v, uint32_t& argb) {
    switch (fmt) {
    case ZQXImage::GRAY256:
        argb = 0xFF000000u + (v & 0xFF) * 0x010101u;
        return true;
    case ZQXImage::ALPHA256:
        argb = (v & 0xFF) << 24;
        return true;
    case ZQXImage::RAW8:
        argb = v & 0xFF;
        return true;
    case ZQXImage::RGB555:
        argb = Argb(0xFF, (v >> 10 & 0x1F) << 3, (v >> 5 & 0x1F) << 3, (v & 0x1F) << 3);
        return true;
    case ZQXImage::RGB565:
        argb = Argb(0xFF, (v >> 11 & 0x1F) << 3, (v >> 5 & 0x3F) << 2, (v & 0x1F) << 3);
        return true;
    case ZQXImage::XRGB4444:
        argb = Argb(0xFF, (v >> 8 & 0xF) << 4, (v >> 4 & 0xF) << 4, (v & 0xF) << 4);
        return true;
    case ZQXImage::RAW16:
        argb = v & 0xFFFF;
        return true;
    case ZQXImage::ARGB1555:
        argb = Argb(v & 0x8000 ? 0xFF : 0, (v >> 10 & 0x1F) << 3, (v >> 5 & 0x1F) << 3, (v & 0x1F) << 3);
        return true;
    case ZQXImage::ARGB4444: {
        // Nibble 0 stays fully transparent and the others gain 15, so 8 reads as 143 and 15 as
        // 255.
        uint32_t an = v >> 12 & 0xF;
        argb = Argb(an ? (an << 4) + 15 : 0, (v >> 8 & 0xF) << 4, (v >> 4 & 0xF) << 4, (v & 0xF) << 4);
        return true;
    }
    case ZQXImage::PARGB4444:
        argb = ReadPARGB4444(v);
        return true;
    case ZQXImage::XRGB8888:
        argb = v | 0xFF000000u;
        return true;
    case ZQXImage::RAW32:
    case ZQXImage::ARGB8888:
        argb = v;
        return true;
    case ZQXImage::PARGB8888:
        argb = ReadPARGB8888(v);
        return true;
    default:
        argb = 0;
        return false;
    }
}

bool FromARGB(ZQXImage::PIXELFORMAT fmt, uint32_t c, uint32_t& value) {
    uint32_t a = c >> 24, r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    switch (fmt) {
    case ZQXImage::GRAY256:
        // Green counts double; the sum is at most 1020, so the result fits a byte.
        value = (r + 2 * g + b) >> 2;
        return true;
    case ZQXImage::ALPHA256:
        value = a;
        return true;
    case ZQXImage::RGB555:
        value = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        return true;
    case ZQXImage::RGB565:
        value = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        return true;
    case ZQXImage::XRGB4444:
        value = (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        return true;
    case ZQXImage::ARGB1555:
        // Alpha 128 still clears the bit; 129 is the first to set it.
        value = (a > 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        return true;
    case ZQXImage::ARGB4444:
        value = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        return true;
    case ZQXImage::PARGB4444:
        value = WritePARGB4444(a, r, g, b);
        return true;
    case ZQXImage::XRGB8888:
        value = c | 0xFF000000u;
        return true;
    case ZQXImage::ARGB8888:
        value = c;
        return true;
    case ZQXImage::PARGB8888:
        value = WritePARGB8888(a, r, g, b);
        return true;
    default:
        // The raw formats end here too: ToARGB reads them, but they have no writing rule.
        return false;
    }
}

} // namespace ZQXPixelCodec
