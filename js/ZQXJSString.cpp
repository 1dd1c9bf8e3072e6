#include <js/Conversions.h>
#include <js/String.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSText.h"

int zqxJSStringToText(JSContext* cx, JSString* str, ZQXString& out) {
    // The units go straight into the string's own storage: one copy.
    static_assert(sizeof(char16_t) == sizeof(unsigned short), "UTF-16 units");
    const size_t n = JS_GetStringLength(str);
    auto* units = static_cast<unsigned short*>(ZQXMem::ReallocOrDie(nullptr, int64_t(n + 1) * 2));
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(reinterpret_cast<char16_t*>(units), n), str)) {
        ZQXMem::Free(units);
        zqxJSReportPending(cx);
        return -1;
    }
    out.AdoptUnits(units, static_cast<int>(n + 1));
    return 0;
}

int zqxJSVAL2String(JSContext* cx, JS::HandleValue v, ZQXString& out) {
    // An object's conversion runs its script: not once the run was stopped.
    if (v.isObject() && zqxJSReadStopped(cx)) {
        out.Empty();
        return 0;
    }
    JSString* str = v.isString() ? v.toString() : JS::ToString(cx, v);
    if (!str || zqxJSStringToText(cx, str, out) != 0) {
        zqxJSReportPending(cx);
        out.Empty();
    }
    return 0;
}

ZQXString zqxJSShownText(const ZQXString& text, int most) {
    if (text.Len() <= most) return text;
    return text.Left(most) + ZQX_T("... (") + ZQXString(text.Len(), 1) + ZQX_T(" characters)");
}

ZQXString zqxJSShownText(JSContext* cx, JS::HandleValue v) {
    const ZQXString shown = zqxJSShownText(zqxJSText(cx, v));
    return v.isString() && shown.Trim().Len() == 0 ? ZQXString(ZQX_T("\"")) + shown + ZQX_T("\"") : shown;
}

// A text converts to 0 without a digit 0 only when it is blank.
bool zqxJSBlankNumberText(JSContext* cx, JS::HandleValue v, double d) {
    return v.isString() && d == 0 && zqxJSText(cx, v).IndexOf(ZQX_T("0")) < 0;
}

JSString* zqxJSNewString(JSContext* cx, const unsigned short* units, int n) {
    ZQXJSChars chars(units, n);
    JSString* s = JS_NewUCStringCopyN(cx, chars.Chars(), chars.Len());
    if (!s) zqxJSReportPending(cx);
    return s;
}

JSString* zqxJSNewString(JSContext* cx, const ZQXString& text) {
    return zqxJSNewString(cx, *text, text.Len());
}
