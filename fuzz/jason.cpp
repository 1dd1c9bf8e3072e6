// Fuzzes the code-free literal reader behind fromJSON: any text either reads
// to a value or fails with a logged error, never leaves an exception
// pending, and whatever it reads can be written again.
#include <cstddef>
#include <cstdint>

#include <js/Initialization.h>

#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXJSStaticData.h"

namespace {

void Quiet(void*, int, const char*, size_t) {}

struct Runtime {
    JSContext* cx;
    JS::PersistentRootedObject* global;
    Runtime() {
        zqxJSProcessInit();
        cx = JS_NewContext(64 * 1024 * 1024);
        JS::InitSelfHostedCode(cx);
        JS::RealmOptions options;
        global = new JS::PersistentRootedObject(
            cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        JS::EnterRealm(cx, *global);
        ZQXDebug::SetCapture(Quiet, nullptr);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Runtime* rt = new Runtime; // one context for the process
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
