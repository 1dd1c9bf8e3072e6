#pragma once

// The smallest power of two at or above n (1 for n <= 1): GLES 1.1 textures
// have power-of-two sides.
inline int ZQXPowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}
