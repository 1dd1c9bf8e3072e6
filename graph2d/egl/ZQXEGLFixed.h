#pragma once
#include <cstdint>

// Whole pixels as 16.16 fixed point for the GL entry points. Values beyond
// what 16.16 holds are pinned to its range.
inline int ZQXFx(int64_t pixels) {
    if (pixels > 32767) pixels = 32767;
    if (pixels < -32768) pixels = -32768;
    return static_cast<int>(pixels * 65536);
}

// A colour channel (0..255) as the 16.16 value GL gets: (v << 8) | 255.
inline int ZQXFxChannel(unsigned long argb, int shift) {
    return static_cast<int>((((argb >> shift) & 0xFF) << 8) | 0xFF);
}

// A 64-bit value pinned to the 32-bit range.
inline int ZQXPin32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}
