#include "ZQXDebug.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSHACode.h"

// DBOut(...): the arguments' texts joined, one line on the script channel.
// The text reaches the log as its format, so "\" and (when present) "%" are
// doubled to print as themselves.
bool zqxJSDBOut(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString text;
    for (unsigned i = 0; i < args.length(); ++i)
        text += zqxJSArgText(cx, args, i);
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

// toJSON(value) / toJASON(value): the literal text; "" for a function.
bool zqxJSToJSON(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString text;
    const int written = zqxToJASON(cx, zqxJSArgValue(args, 0), text);
    if (written == -2) return false; // stopped by the time limit
    if (written != 0) text.Empty();
    JSString* s = zqxJSNewString(cx, text);
    if (s) args.rval().setString(s);
    return true;
}

// fromJSON(text) / fromJASON(text): null for a non-string; otherwise the
// value read without running anything, also left as "__JASONCODE" on the
// call's this object (the global object for a plain call). Text that is not
// a literal gives undefined and one error line.
bool zqxJSFromJSON(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString text;
    if (!zqxJSArgStringIf(cx, args, 0, text)) {
        args.rval().setNull();
        return true;
    }
    JS::RootedValue value(cx);
    if (zqxFromJASON(cx, text, &value) != 0) return true;
    JS::RootedObject target(cx);
    if (!args.computeThis(cx, &target) || !JS_SetProperty(cx, target, "__JASONCODE", value))
        zqxJSReportPending(cx);
    args.rval().set(value);
    return true;
}
