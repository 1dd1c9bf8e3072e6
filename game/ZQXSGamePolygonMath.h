#pragma once
// 64-bit 16.16 helpers of the polygon walls: points are any 16.16 values,
// so differences, squares and lengths pass 32 bits (lengths come from
// zqxGameSqrt64).
#include <climits>
#include <cstdint>

#include "ZQXSGameKit.h"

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

} // namespace zqxpoly
