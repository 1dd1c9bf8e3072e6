#pragma once
// Wrapping arithmetic for fixed-point and integer code that description
// values reach: 32-bit terms are added or multiplied in 64 bits and wrap
// back to 32, so overflow is defined and matches a 32-bit machine; values
// in range give the plain operator's result.
#include "ZQX3DMath.h"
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

// a * b (integers, not 16.16), the low 32 bits.
inline int Mul(int a, int b) {
    return ZQXMath::FxWrap(static_cast<int64_t>(a) * b);
}

// v held to lo .. hi: a value not above lo becomes lo, otherwise one above
// hi becomes hi (so when a page sets lo above hi, lo wins at lo itself).
inline int Clamp(int v, int lo, int hi) {
    return v <= lo ? lo : v > hi ? hi : v;
}

// The 16.16 product of 64-bit terms, kept in 64 bits (arithmetic shift):
// for sums and squares of coordinates that may leave the 32-bit range.
inline int64_t WideMul(int64_t a, int64_t b) {
    return (a * b) >> 16;
}

// The 16.16 square of a, kept in 64 bits.
inline int64_t WideSq(int a) {
    return WideMul(a, a);
}

// |v| in 64 bits, so the most negative value has one too.
inline int64_t WideAbs(int v) {
    return v < 0 ? -int64_t(v) : v;
}

// A 64-bit value brought into the 32-bit range, saturating at either end.
inline int Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

// Vector sum and difference, each component wrapping.
inline ZQXFXVECTOR VSum(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {Sum(a.x, b.x), Sum(a.y, b.y), Sum(a.z, b.z)};
}

inline ZQXFXVECTOR VDiff(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {Diff(a.x, b.x), Diff(a.y, b.y), Diff(a.z, b.z)};
}

// a << n (n from 0 to 31) as a multiplication by 2^n: defined for negative
// a too, wrapping like Mul.
inline int Shl(int a, int n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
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
