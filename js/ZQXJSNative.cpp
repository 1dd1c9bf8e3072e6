/*
 * Keeps a C++ pointer in a script object's reserved slot and finds the engine through a global
 * object.
 */
#include "ZQXJSBinding.h"

#include <js/GlobalObject.h>
#include <js/Object.h>

void zqxJSSetNative(JSObject* obj, void* native) {
    JS_SetReservedSlot(obj, ZQXJS_NATIVE_SLOT, native ? JS::PrivateValue(native) : JS::UndefinedValue());
}

ZQXEngine* zqxJSEngine(JSContext* cx) {
    JSObject* global = JS::CurrentGlobalOrNull(cx);
    return ZQXJSRawNative::Of<ZQXEngine>(global, zqxJSGlobalClass);
}

ZQXEngine* zqxJSThisEngine(JSContext* cx, const JS::CallArgs& args) {
    // A `this` that is no object, or yields no engine, falls back to the current realm's global.
    if (args.thisv().isObject()) {
        ZQXEngine* e = ZQXJSRawNative::Of<ZQXEngine>(&args.thisv().toObject(), zqxJSGlobalClass);
        if (e) return e;
    }
    return zqxJSEngine(cx);
}
