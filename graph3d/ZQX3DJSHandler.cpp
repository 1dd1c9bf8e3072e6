/*
 * Connects the 3D layer to the script engine: it finds the context, calls handlers, walks arrays
 * and deletes or looks for keys. Failed property operations are reported on the spot, so callers
 * get a plain result and need not deal with a pending exception.
 */
#include "ZQX3DJSHandler.h"

#include <js/Array.h>

#include "ZQX3DEnv.h"
#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXScriptPlace.h"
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
    // The handler's own result is dropped, and the 0 below says that it was called, not that it
    // succeeded.
    zqxJSCall(cx, obj, f, args, &ignored);
    return 0;
}

int zqx3DForEachObject(JSContext* cx, JS::HandleObject array, const std::function<void(JS::HandleObject)>& f,
                       const char* key) {
    if (!cx || !array) return -1;
    JS::RootedObject element(cx);
    zqxJSEachElement(cx, array, {key, kZQX3DMaxListLength}, [&](uint32_t, JS::HandleValue v) {
        if (!v.isObject()) return true;
        // One root outside the loop is reused, so the current element stays alive while f works on
        // it.
        element = &v.toObject();
        f(element);
        return true;
    });
    return 0;
}

void zqx3DDeleteKey(JSContext* cx, JS::HandleObject obj, const char* name) {
    // A deletion the object merely refuses, as for a non-configurable property, ends up in this
    // result and is not reported; only an exception is.
    JS::ObjectOpResult ignored;
    if (!JS_DeleteProperty(cx, obj, name, ignored)) zqxJSReportPending(cx);
}

bool zqx3DHasOwnKeys(JSContext* cx, JS::HandleObject obj) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    // JS_Enumerate lists own enumerable string keys, so inherited, hidden and symbol keys do not
    // count. A failure gives the same answer as an object without keys.
    if (!JS_Enumerate(cx, obj, &ids)) {
        zqxJSReportPending(cx);
        return false;
    }
    return ids.length() > 0;
}

