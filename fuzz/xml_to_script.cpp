// Fuzzes the readers that turn page data into script objects: "parseXML"
// (any XML to name/attribute/children objects) and "parseWML" (the first
// card to UI item descriptions). Nothing may crash or leave an exception
// pending; the first byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "support/FuzzRuntime.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzRuntime* rt = [] {
        FuzzRuntime* r = new FuzzRuntime; // one context for the process
        JS_DefineFunction(r->cx, *r->global, "parseXML", zqxJSParseXML, 1, 0);
        JS_DefineFunction(r->cx, *r->global, "parseWML", zqxJSParseWML, 3, 0);
        return r;
    }();
    if (size < 1) return 0;
    JSContext* cx = rt->cx;
    ZQXString text;
    text.FromText8(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    JS::RootedValueArray<3> argv(cx);
    argv[0].setString(zqxJSNewString(cx, text));
    argv[1].setString(zqxJSNewString(cx, ZQXString("http://h/p/page.wml")));
    argv[2].setString(zqxJSNewString(cx, ZQXString("{color:0xff0000}")));
    JS::RootedValue result(cx);
    const bool wml = data[0] & 1;
    if (!JS_CallFunctionName(cx, *rt->global, wml ? "parseWML" : "parseXML", argv, &result))
        __builtin_trap(); // the readers report their own errors
    if (JS_IsExceptionPending(cx)) __builtin_trap();
    JS_MaybeGC(cx);
    return 0;
}
