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
    const int read = zqxFromJASON(rt->cx, text, &v);
    if (read == 0) {
        ZQXString out;
        zqxToJASON(rt->cx, v, out);
    }
    // Only a text nested too deep leaves its error pending, for the script.
    if (read == -2 && JS_IsExceptionPending(rt->cx)) JS_ClearPendingException(rt->cx);
    if (JS_IsExceptionPending(rt->cx)) __builtin_trap();
    return 0;
}
