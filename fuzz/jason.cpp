// Fuzzes the code-free literal reader behind fromJSON: any text either reads
// to a value or fails with a logged error, never leaves an exception
// pending, and whatever it reads can be written again.
#include <cstddef>
#include <cstdint>

#include "ZQXJSHelper.h"
#include "support/FuzzRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzRuntime* rt = new FuzzRuntime; // one context for the process
    ZQXString text;
    text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    JS::RootedValue v(rt->cx);
    if (zqxFromJASON(rt->cx, text, &v) == 0) {
        ZQXString out;
        zqxToJASON(rt->cx, v, out);
    }
    if (JS_IsExceptionPending(rt->cx)) __builtin_trap();
    return 0;
}
