/*
 * Turns script values into native integers, 16.16 fixed-point numbers and doubles. The script
 * conversion comes first, and plain double helpers then round, clamp or refuse the result. ToInt32
 * logs a warning with the value and its key when no int fits, while ToInt32Or takes the default
 * for NaN or a failed conversion and clamps the rest.
 */
#include "ZQXJSConvert.h"

#include <cmath>
#include <limits>

#include <js/Conversions.h>

#include "ZQXJSBinding.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"

// Rounds halves upward, so 2.5 gives 3 and -2.5 gives -2. On failure out keeps its old value.
int zqxJSInt32FromDouble(double d, int& out) {
    if (std::isnan(d)) return -1;
    double r = std::floor(d + 0.5);
    // Infinities fall outside the range too.
    if (r < -2147483648.0 || r > 2147483647.0) return -1;
    out = static_cast<int>(r);
    return 0;
}

zqxjsconvert::Number zqxjsconvert::ToNumber(JSContext* cx, JS::HandleValue v) {
    double d;
    // An object's conversion runs its script: not once the run was stopped.
    if (v.isObject() && zqxJSReadStopped(cx)) return {0, false};
    if (zqxJSTooLongText(cx, v)) return {std::numeric_limits<double>::quiet_NaN(), true};
    if (!JS::ToNumber(cx, v, &d)) {
        zqxJSReportPending(cx);
        return {0, false};
    }
    return {d, true};
}

int64_t zqxjsconvert::ToInt32(JSContext* cx, JS::HandleValue v) {
    double d;
    if (zqxJSToNumber(cx, v, d) != 0) return kNoInt;
    int out;
    // A description reader names the key it reads (ZQXScriptPlace::KeyScope);
    // a key given a blank text gave no number.
    const std::string key = ZQXScriptPlace::Key();
    const bool blank = !key.empty() && zqxJSBlankNumberText(cx, v, d);
    if (!blank && zqxJSInt32FromDouble(d, out) == 0) return out;
    const ZQXString shown = zqxJSShownText(cx, v);
    ZQXString message = ZQXString(ZQX_T("can't convert ")) + shown + ZQX_T(" to an integer");
    if (!key.empty()) message += ZQXString(ZQX_T(" for key \"")) + ZQXFromUtf8(key) + ZQX_T("\"");
    zqxJSReportValueError(cx, message, shown);
    return kNoInt;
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

// Scales by 65536 and cuts toward zero: 1.5 gives 98304. NaN gives 0, and values from 32768 up
// saturate at the largest int.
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

// Takes only whole numbers stored as doubles. The negated range test also refuses NaN, and -0 is
// refused because an int would lose its sign.
int64_t zqxjsconvert::ScriptInt(const JS::Value& v) {
    if (!v.isDouble()) return kNoInt;
    const double d = v.toDouble();
    if (!(d >= -1073741824.0 && d <= 1073741823.0) || d != std::floor(d)) return kNoInt;
    if (d == 0 && std::signbit(d)) return kNoInt;
    return static_cast<int>(d);
}
