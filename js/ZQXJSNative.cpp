#include "ZQXJSBinding.h"

#include <js/GlobalObject.h>
#include <js/Object.h>

void zqxJSSetNative(JSObject* obj, void* native) {
    JS_SetReservedSlot(obj, ZQXJS_NATIVE_SLOT, native ? JS::PrivateValue(native) : JS::UndefinedValue());
}

ZQXEngine* zqxJSEngine(JSContext* cx) {
    JSObject* global = JS::CurrentGlobalOrNull(cx);
    return global ? zqxJSNative<ZQXEngine>(global, zqxJSGlobalClass) : nullptr;
}

ZQXEngine* zqxJSThisEngine(JSContext* cx, const JS::CallArgs& args) {
    if (args.thisv().isObject()) {
        ZQXEngine* e = zqxJSNative<ZQXEngine>(&args.thisv().toObject(), zqxJSGlobalClass);
        if (e) return e;
    }
    return zqxJSEngine(cx);
}
