#pragma once
// 16.16 values for the game tests' tables: Fx(1.5), V(x, y, z), and a
// vector's parts as a std::vector for comparisons.
#include <cmath>
#include <vector>

#include "ZQX3DMath.h"

namespace fixedval {

inline int Fx(double v) {
    return int(std::lround(v * 65536));
}

inline ZQXFXVECTOR V(double x, double y, double z) {
    return {Fx(x), Fx(y), Fx(z)};
}

inline std::vector<int> Parts(const ZQXFXVECTOR& v) {
    return {v.x, v.y, v.z};
}

} // namespace fixedval
