#pragma once
// 64-bit 16.16 helpers of the polygon walls: points are any 16.16 values,
// so differences, squares and lengths pass 32 bits.
#include <climits>
#include <cstdint>

namespace zqxpoly {

const int kOne = 65536;

// v saturated to 32 bits.
inline int Sat(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// (d x d) >> 16, saturated well below the 64-bit limit so that sums of a
// few stay exact in sign.
inline int64_t Sq(int64_t d) {
    const __int128 s = (__int128(d) * d) >> 16;
    return s > (INT64_MAX >> 2) ? (INT64_MAX >> 2) : int64_t(s);
}

// The 16.16 square root of the 16.16 value s by the game's bisection
// (between s and 1.0, on (low + high) >> 1, until the bounds are 1 apart),
// carried in 128-bit squares: 0 for s <= 0, 1.0 for 1.0.
inline int64_t Root(int64_t s) {
    if (s <= 0) return 0;
    if (s == kOne) return kOne;
    int64_t low = s < kOne ? s : kOne, high = s < kOne ? kOne : s, mid = low;
    const __int128 target = __int128(s) << 16;
    while (high - low > 1) {
        mid = (low + high) >> 1;
        const __int128 sq = __int128(mid) * mid;
        if (sq > target)
            high = mid;
        else if (sq < target)
            low = mid;
        else
            break;
    }
    return mid;
}

} // namespace zqxpoly
