#include "ZQX3DJSHandler.h"

#include <js/Array.h>

#include "ZQX3DEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXUIEnv.h"

JSContext* zqx3DJSCX(ZQX3DEnv* env) {
    return env && env->lpUIEnv ? env->lpUIEnv->GetJSCX() : nullptr;
}

int zqx3DCallHandler(JSContext* cx, JS::HandleObject obj, const char* name,
                     const JS::HandleValueArray& args) {
    if (!cx || !obj) return -1;
    JS::RootedValue f(cx);
    if (!JS_GetProperty(cx, obj, name, &f)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (!f.isObject() || !JS::IsCallable(&f.toObject())) return -1;
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, obj, f, args, &ignored);
    return 0;
}

JSObject* zqx3DNewJSObject(JSContext* cx, const JSClass& clasp, void* native,
                           JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    if (!zqxJSGetProto(cx, clasp)) {
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!global || !initClass(cx, global)) return nullptr;
    }
    return zqxJSNewObject(cx, clasp, native);
}

int zqx3DForEachObject(JSContext* cx, JS::HandleObject array,
                       const std::function<void(JS::HandleObject)>& f) {
    bool isArray = false;
    uint32_t length = 0;
    if (!cx || !array) return -1;
    if (!JS::IsArrayObject(cx, array, &isArray) || (isArray && !JS::GetArrayLength(cx, array, &length))) {
        zqxJSReportPending(cx);
        return -1;
    }
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue v(cx);
        if (!JS_GetElement(cx, array, i, &v)) {
            zqxJSReportPending(cx);
            continue;
        }
        if (!v.isObject()) continue;
        JS::RootedObject element(cx, &v.toObject());
        f(element);
    }
    return 0;
}
