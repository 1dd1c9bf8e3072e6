/*
 * Turns a script value into a 32-bit colour by trying colour text first and a number second,
 * writing out only on success so that a caller keeps its old colour on failure.
 */
#include "ZQXUIValue.h"

#include <cmath>

#include "ZQXColorName.h"
#include "ZQXJSBinding.h"

bool zqxUIColor(JSContext* cx, JS::HandleValue v, const ZQXString& key, uint32_t& out) {
    if (v.isString()) {
        uint32_t rgb = 0;
        if (ZQXColorName::Read(zqxUIText(cx, v), rgb)) {
            out = rgb;
            return true;
        }
    }
    // Otherwise a number, also written as text ("0xff0000").
    double d = 0;
    if (zqxJSToNumber(cx, v, d) != 0) return false;
    // ToUint32 wraps modulo 2^32, so -1 becomes 0xFFFFFFFF; NaN and infinities go on to the error
    // report.
    if (std::isfinite(d)) {
        out = JS::ToUint32(d);
        return true;
    }
    if (zqxJSReadStopped(cx)) return false;
    const ZQXString shown = zqxJSShownText(cx, v);
    zqxJSReportValueError(cx,
                          ZQXString(ZQX_T("can't convert ")) + shown +
                              ZQX_T(" to a colour (a number such as 0xff0000, a colour name such as \"red\", or "
                                    "\"#rrggbb\") for key \"") +
                              key + ZQX_T("\"; ignored"),
                          shown);
    return false;
}
