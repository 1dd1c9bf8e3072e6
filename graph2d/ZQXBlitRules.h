#pragma once
#include <cstdint>

// Per-pixel rules of the software blitters. Channel differences are signed
// and shifted arithmetically; divisions truncate. g is the canvas's global
// alpha in 16.16 (below 65536 wherever it is applied).
namespace ZQXBlit {

// ---- RGB565 targets ----

// Spread form: green to bits 21-26, red and blue stay at 11-15 and 0-4,
// leaving room to multiply all three by a 4-bit weight at once.
inline uint32_t Spread(uint32_t v) {
    return ((v << 16) | v) & 0x07E0F81Fu;
}
inline uint32_t Fold(uint32_t s) {
    return (s & 0xFFFF) | (s >> 16);
}

// Weights (15 - a) and a out of 16.
inline uint32_t SpreadMix(uint32_t d, uint32_t c, uint32_t a) {
    return Fold((((15 - a) * Spread(d) + a * Spread(c)) >> 4) & 0x07E0F81Fu);
}

inline uint32_t From4444(uint32_t s) {
    return ((s & 0xF00) << 4) | ((s & 0xF0) << 3) | ((s & 0xF) << 1);
}
inline uint32_t From1555(uint32_t s) {
    return (s & 0x1F) | ((s & 0x7FE0) << 1);
}

// Each 5-6-5 channel moves toward the source by g: d - g * (d - s).
inline uint32_t Blend565(uint32_t d, uint32_t s, int g) {
    auto ch = [g](int dc, int sc) { return uint32_t(dc - ((g * (dc - sc)) >> 16)); };
    return ch(int(d >> 11), int(s >> 11)) << 11 | ch(int(d >> 5 & 0x3F), int(s >> 5 & 0x3F)) << 5 |
           ch(int(d & 0x1F), int(s & 0x1F));
}

// 4-4-4-4 over 5-6-5 with weights a and 16 - a at 8-bit scale.
inline uint32_t Over4444(uint32_t s, uint32_t d) {
    uint32_t a = s >> 12;
    if (a == 0) return d;
    if (a == 15) return From4444(s);
    uint32_t n = 16 - a;
    uint32_t red = uint16_t((n * ((d & 0xF800) >> 8) + a * ((s & 0xF00) >> 4)) >> 4);
    uint32_t green = ((n * ((d & 0x7E0) >> 3) + a * (s & 0xF0)) >> 1) & 0x7E0;
    uint32_t blue = ((n * ((d & 0x1F) << 3) + a * ((s & 0xF) << 4)) >> 7) & 0x1F;
    return ((red << 8) & 0xF800) | green | blue;
}

// 4-4-4-4 over 5-6-5 through the spread form, alpha already scaled.
inline uint32_t SpreadOver4444(uint32_t s, uint32_t d, uint32_t a) {
    if (a == 0) return d;
    if (a >= 15) return From4444(s);
    return SpreadMix(d, From4444(s), a);
}

// An alpha mask byte used as a weight out of 16: 15 and above paint fully.
inline uint32_t Mask565(uint32_t m, uint32_t d, uint32_t colour) {
    if (m == 0) return d;
    if (m >= 15) return colour & 0xFFFF;
    return SpreadMix(d, colour, m);
}

// ---- 32-bit targets (alpha byte of blended results is 0) ----

inline uint32_t Mix8888(uint32_t s, uint32_t d, int a) {
    auto ch = [a](int dc, int sc) { return uint32_t(dc + ((a * (sc - dc)) >> 8)); };
    return ch(int(d >> 16 & 0xFF), int(s >> 16 & 0xFF)) << 16 |
           ch(int(d >> 8 & 0xFF), int(s >> 8 & 0xFF)) << 8 | ch(int(d & 0xFF), int(s & 0xFF));
}

inline uint32_t Blend8888(uint32_t s, uint32_t d, int g) {
    auto ch = [g](int dc, int sc) { return uint32_t((dc + ((g * (sc - dc)) >> 16)) & 0xFF); };
    return ch(int(d >> 16 & 0xFF), int(s >> 16 & 0xFF)) << 16 |
           ch(int(d >> 8 & 0xFF), int(s >> 8 & 0xFF)) << 8 | ch(int(d & 0xFF), int(s & 0xFF));
}

inline uint32_t Over8888(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    return Mix8888(s, d, int(a));
}

// An alpha mask byte m painting colour: 0 keeps the target, 255 paints the
// colour as it is.
inline uint32_t MaskOver8888(uint32_t m, uint32_t d, uint32_t colour) {
    return m == 0 ? d : m == 255 ? colour : Mix8888(colour, d, int(m));
}

inline uint32_t From565(uint32_t s) {
    return ((s & 0xF800) << 8) | ((s & 0x7E0) << 5) | ((s & 0x1F) << 3);
}

} // namespace ZQXBlit
