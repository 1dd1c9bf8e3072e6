#include <js/Conversions.h>
#include <js/String.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSText.h"

int zqxJSStringToText(JSContext* cx, JSString* str, ZQXString& out) {
    size_t n = JS_GetStringLength(str);
    std::unique_ptr<char16_t[]> buf(new char16_t[n + 1]);
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(buf.get(), n), str)) {
        zqxJSReportPending(cx);
        return -1;
    }
    static_assert(sizeof(char16_t) == sizeof(unsigned short), "UTF-16 units");
    std::unique_ptr<unsigned short[]> units(new unsigned short[n + 1]);
    std::memcpy(units.get(), buf.get(), n * sizeof(char16_t));
    out.FromText16(units.get(), static_cast<int>(n));
    return 0;
}

int zqxJSVAL2String(JSContext* cx, JS::HandleValue v, ZQXString& out) {
    JSString* str = v.isString() ? v.toString() : JS::ToString(cx, v);
    if (!str || zqxJSStringToText(cx, str, out) != 0) {
        zqxJSReportPending(cx);
        out.Empty();
    }
    return 0;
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
