#include <algorithm>
#include <string>

#include "PlatformDebugLog.h"
#include "ZQXDebug.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSHACode.h"

// DBOut(...): the arguments' texts joined, one line on the script channel.
// The text reaches the log as its format, so "\\" and (when present) "%" are
// doubled to print as themselves. The log keeps a line's first
// PlatformDebugLog::kMostBytes only, so no more of the arguments is read: a
// text of hundreds of megabytes costs no copy of itself.
bool zqxJSDBOut(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    constexpr int kMost = static_cast<int>(PlatformDebugLog::kMostBytes);
    ZQXString text;
    int64_t whole = 0;
    for (unsigned i = 0; i < args.length(); ++i) {
        int64_t length = 0;
        text += zqxJSLeadingText(cx, zqxJSArgValue(args, i), kMost - std::min(text.Len(), kMost), length);
        whole += length;
    }
    if (whole > text.Len()) text += ZQXString("... (") + ZQXString(std::to_string(whole).c_str()) + ZQX_T(" characters)");
    text = text.Replace(ZQXString(ZQX_T("\\")), ZQXString(ZQX_T("\\\\")));
    if (text.IndexOf(ZQX_T("%")) >= 0) text = text.Replace(ZQXString(ZQX_T("%")), ZQXString(ZQX_T("%%")));
    ZQXDebug::DPF(6, *text);
    return true;
}

// getSHACode(text): the first word of the SHA-1 digest, never negative.
bool zqxJSGetSHACode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    const ZQXString text = zqxJSArgValueText(cx, args, 0);
    args.rval().set(zqxJSUintValue(ZQXSHACode::SHA(*text, text.Len())));
    return true;
}

// toJSON(value) / toJASON(value): the literal text; "" for a function. A
// text longer than a native takes raises an error the script can catch.
bool zqxJSToJSON(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString text;
    const int written = zqxToJASON(cx, zqxJSArgValue(args, 0), text);
    if (written == -2) return false; // stopped by the time limit
    if (written == -3) {
        JS_ReportErrorASCII(cx, "toJSON: the text would be longer than %d characters: not written",
                            kZQXJSMostTextUnits);
        return false;
    }
    if (written != 0) text.Empty();
    JSString* s = zqxJSNewString(cx, text);
    if (s) args.rval().setString(s);
    return true;
}

// fromJSON(text) / fromJASON(text): null for a non-string; otherwise the
// value read without running anything, also left as "__JASONCODE" on the
// call's this object (the global object for a plain call). Text that is not
// a literal gives undefined and one error line; text nested deeper than the
// nesting bound raises an error.
bool zqxJSFromJSON(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString text;
    if (!zqxJSArgStringIf(cx, args, 0, text)) {
        args.rval().setNull();
        return true;
    }
    JS::RootedValue value(cx);
    const int read = zqxFromJASON(cx, text, &value);
    if (read == -2) return false; // nested too deep: the error is the script's to catch
    if (read != 0) return true;
    JS::RootedObject target(cx);
    if (!args.computeThis(cx, &target) || !JS_SetProperty(cx, target, "__JASONCODE", value))
        zqxJSReportPending(cx);
    args.rval().set(value);
    return true;
}
