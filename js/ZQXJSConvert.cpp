#include "ZQXJSConvert.h"

#include <cmath>
#include <limits>

#include <js/Conversions.h>

#include "ZQXJSBinding.h"

int zqxJSInt32FromDouble(double d, int& out) {
    if (std::isnan(d)) return -1;
    double r = std::floor(d + 0.5);
    // Infinities fall outside the range too.
    if (r < -2147483648.0 || r > 2147483647.0) return -1;
    out = static_cast<int>(r);
    return 0;
}

int zqxjsconvert::ToNumber(JSContext* cx, JS::HandleValue v, double& out) {
    if (!JS::ToNumber(cx, v, &out)) {
        zqxJSReportPending(cx);
        return -1;
    }
    return 0;
}

int zqxjsconvert::ToInt32(JSContext* cx, JS::HandleValue v, int& out) {
    double d;
    if (zqxJSToNumber(cx, v, d) != 0) return -1;
    if (zqxJSInt32FromDouble(d, out) == 0) return 0;
    ZQXString text;
    zqxJSVAL2String(cx, v, text);
    zqxJSReportError(cx, ZQXString(ZQX_T("can't convert ")) + text + ZQX_T(" to an integer"));
    return -1;
}

int zqxJSClampInt32(double d, int def) {
    if (std::isnan(d)) return def;
    double r = std::floor(d + 0.5);
    if (r <= -2147483648.0) return std::numeric_limits<int>::min();
    if (r >= 2147483647.0) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

int zqxjsconvert::ToInt32Or(JSContext* cx, JS::HandleValue v, int def) {
    double d;
    if (zqxJSToNumber(cx, v, d) != 0) return def;
    return zqxJSClampInt32(d, def);
}

int zqxJSFixedFromDouble(double d) {
    float f = static_cast<float>(d) * 65536.0f;
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

int zqxJSToFixed(JSContext* cx, JS::HandleValue v, int& out) {
    double d;
    if (zqxJSToNumber(cx, v, d) != 0) return -1;
    out = zqxJSFixedFromDouble(d);
    return 0;
}

int zqxjsconvert::IsScriptInt(const JS::Value& v, int& out) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!(d >= -1073741824.0 && d <= 1073741823.0) || d != std::floor(d)) return 0;
    if (d == 0 && std::signbit(d)) return 0;
    out = static_cast<int>(d);
    return 1;
}
