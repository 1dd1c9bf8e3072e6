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
    zqxJSCall(cx, obj, f, args, &ignored);
    return 0;
}

uint32_t zqx3DListLength(JSContext* cx, JS::HandleObject array, const char* key) {
    bool isArray = false;
    uint32_t length = 0;
    if (!cx || !array) return 0;
    if (!JS::IsArrayObject(cx, array, &isArray) || (isArray && !JS::GetArrayLength(cx, array, &length))) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (length > kZQX3DMaxListLength) {
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: %u elements, only the first %u are read%s", key, length,
                kZQX3DMaxListLength, ZQXScriptPlace::Suffix("").c_str());
        length = kZQX3DMaxListLength;
    }
    return length;
}

int zqx3DForEachObject(JSContext* cx, JS::HandleObject array, const std::function<void(JS::HandleObject)>& f,
                       const char* key) {
    if (!cx || !array) return -1;
    const uint32_t length = zqx3DListLength(cx, array, key);
    for (uint32_t i = 0; i < length; ++i) {
        if (zqxJSReadStopped(cx)) break; // the script run that asked was stopped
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

void zqx3DDeleteKey(JSContext* cx, JS::HandleObject obj, const char* name) {
    JS::ObjectOpResult ignored;
    if (!JS_DeleteProperty(cx, obj, name, ignored)) zqxJSReportPending(cx);
}

bool zqx3DHasOwnKeys(JSContext* cx, JS::HandleObject obj) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, obj, &ids)) {
        zqxJSReportPending(cx);
        return false;
    }
    return ids.length() > 0;
}

