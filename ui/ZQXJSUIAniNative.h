#pragma once
// Number rules shared by the animation and collision bindings.
#include <cmath>

#include <jsapi.h>

#include "ZQXJSConvert.h"

// d truncated towards zero to a 32-bit integer; NaN gives 0 and values
// beyond the range its nearest end.
inline int zqxTruncInt32(double d) {
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

// Argument i, a number of pixels, as 16.16 (truncated towards zero); 0 when
// absent or not convertible.
inline int zqxPixelsArgFx(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    if (args.length() <= i || zqxJSToNumber(cx, args[i], d) != 0) return 0;
    return zqxTruncInt32(d * 65536.0);
}

// Argument i as whole pixels (truncated towards zero).
inline int zqxPixelsArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    double d = 0;
    if (args.length() <= i || zqxJSToNumber(cx, args[i], d) != 0) return 0;
    return zqxTruncInt32(d);
}
