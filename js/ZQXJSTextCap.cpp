#include "ZQXJSTextCap.h"

#include <js/Conversions.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXTextCap.h"

ZQXString zqxJSCappedText(JSContext* cx, JS::HandleValue v, const char* key) {
    JS::RootedString str(cx, v.isString() ? v.toString() : JS::ToString(cx, v));
    ZQXString out;
    if (!str) {
        zqxJSReportPending(cx);
        return out;
    }
    const size_t length = JS_GetStringLength(str);
    if (length > size_t(ZQXTextCap::kMostChars)) {
        size_t keep = ZQXTextCap::kMostChars;
        char16_t last = 0;
        if (JS_GetStringCharAt(cx, str, keep - 1, &last) && last >= 0xD800 && last <= 0xDBFF) --keep;
        str = JS_NewDependentString(cx, str, 0, keep);
        if (!str) {
            zqxJSReportPending(cx);
            return out;
        }
        ZQXTextCap::LogCut(key, static_cast<int64_t>(length), static_cast<int>(keep));
    }
    JS::RootedValue cut(cx, JS::StringValue(str));
    zqxJSVAL2String(cx, cut, out);
    return out;
}

ZQXString zqxJSCappedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* key,
                         const ZQXString& missing) {
    return i < args.length() ? zqxJSCappedText(cx, args[i], key) : missing;
}

ZQXString zqxJSCappedStringArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* key) {
    return args.get(i).isString() ? zqxJSCappedText(cx, args[i], key) : ZQXString();
}

int zqxGetCappedProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXString& out) {
    JS::RootedValue v(cx);
    if (!obj || !JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return -2;
    }
    if (v.isUndefined()) return -1;
    out = zqxJSCappedText(cx, v, name);
    return 0;
}
