/*
 * Turns script values into text of at most ZQXTextCap::kMostChars units and logs each cut under
 * the caller's key. The argument and property readers all convert through zqxJSCappedText.
 */
#include "ZQXJSTextCap.h"

#include <js/Conversions.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXTextCap.h"

ZQXString zqxJSCappedText(JSContext* cx, JS::HandleValue v, const char* key) {
    int64_t length = 0;
    ZQXString out = zqxJSLeadingText(cx, v, ZQXTextCap::kMostChars, length);
    // The kept length is logged from out because it can be one below the cap, when the cut would
    // have split a surrogate pair.
    if (length > ZQXTextCap::kMostChars) ZQXTextCap::LogCut(key, length, out.Len());
    return out;
}

ZQXString zqxJSCappedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, const char* key,
                         const ZQXString& missing) {
    return i < args.length() ? zqxJSCappedText(cx, args[i], key) : missing;
}

// Other kinds give empty text unconverted, so no toString runs.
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
