#pragma once
// A polygon's point from values in world units (16.16, cut toward zero), as
// the polygon tests write them.
#include "FixedOne.h"
#include "ZQX3DMath.h"

inline ZQXFXVECTOR P(double x, double y, double z = 0) {
    return {int(x * kOne), int(y * kOne), int(z * kOne)};
}
