#include "ZQX3DJSHandler.h"

#include "ZQX3DEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXUIEnv.h"

JSContext* zqx3DJSCX(ZQX3DEnv* env) {
    return env && env->lpUIEnv ? env->lpUIEnv->GetJSCX() : nullptr;
}

int zqx3DCallHandler(JSContext* cx, JS::HandleObject obj, const char* name, const JS::HandleValueArray& args) {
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
