#pragma once
// Wrapping sums for the 3D math: 32-bit terms are added in 64 bits and wrap
// back to 32, so overflow is defined and matches a 32-bit machine.
#include "ZQXMath.h"

namespace ZQXFx {

template <typename... T> inline int Sum(T... terms) {
    return ZQXMath::FxWrap((static_cast<int64_t>(terms) + ...));
}

inline int Diff(int a, int b) {
    return ZQXMath::FxWrap(static_cast<int64_t>(a) - b);
}

inline int Neg(int a) {
    return ZQXMath::FxWrap(-static_cast<int64_t>(a));
}

// "Per sum": three 64-bit products added at full precision and shifted
// once. The 64-bit sum itself wraps (unsigned) rather than overflowing.
inline int MulSum3(int a0, int b0, int a1, int b1, int a2, int b2) {
    uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(a0) * b0) +
                 static_cast<uint64_t>(static_cast<int64_t>(a1) * b1) +
                 static_cast<uint64_t>(static_cast<int64_t>(a2) * b2);
    return ZQXMath::FxWrap(static_cast<int64_t>(s) >> 16);
}

// "Per product": each product shifted before the three are added.
inline int Dot3(int a0, int b0, int a1, int b1, int a2, int b2) {
    return Sum(ZQXMath::FxMul(a0, b0), ZQXMath::FxMul(a1, b1), ZQXMath::FxMul(a2, b2));
}

} // namespace ZQXFx
