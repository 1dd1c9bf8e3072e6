#include "ZQXJSBinding.h"

#include <js/GlobalObject.h>
#include <js/Object.h>

void zqxJSSetNative(JSObject* obj, void* native) {
    JS_SetReservedSlot(obj, ZQXJS_NATIVE_SLOT,
                       native ? JS::PrivateValue(native) : JS::UndefinedValue());
}

void* zqxJSGetNative(JSObject* obj, const JSClass& clasp) {
    if (!obj || JS::GetClass(obj) != &clasp) return nullptr;
    const JS::Value& v = JS::GetReservedSlot(obj, ZQXJS_NATIVE_SLOT);
    return v.isUndefined() ? nullptr : v.toPrivate();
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
