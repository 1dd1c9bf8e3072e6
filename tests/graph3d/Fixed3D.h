/*
 * Builds, compares and prints fixed-point vectors and matrices, so that EXPECT_EQ can take them
 * directly.
 */
#pragma once
// 16.16 values in the tests: one, vectors, and how they compare and print.
#include <ostream>

#include "FixedOne.h"
#include "ZQX3DMath.h"

// Takes raw 16.16 values: a whole unit is kOne, not 1.
inline ZQXFXVECTOR Vec(int x, int y, int z) {
    return {x, y, z};
}
inline bool operator==(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline std::ostream& operator<<(std::ostream& os, const ZQXFXVECTOR& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline bool operator==(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}
inline std::ostream& operator<<(std::ostream& os, const ZQXFXMATRIX& m) {
    os << "[";
    // Index 15 is tested first, as 15 % 4 is 3 too.
    for (int i = 0; i < 16; ++i)
        os << m.m[i] << (i == 15 ? "]" : i % 4 == 3 ? " | " : " ");
    return os;
}
