#include "ZQXJSBinding.h"

#include <js/GlobalObject.h>
#include <js/Object.h>

// Prototypes of the bound classes are kept on a plain object in the global's
// prototype slot, keyed by class name: traced with the global, gone with the
// runtime, and out of reach of scripts (which could overwrite the name on the
// global object).
static JSObject* ProtoTable(JSContext* cx, JS::HandleObject global, bool create) {
    JS::Value v = JS::GetReservedSlot(global, ZQXJS_GLOBAL_PROTOS_SLOT);
    if (v.isObject()) return &v.toObject();
    if (!create) return nullptr;
    JSObject* table = JS_NewPlainObject(cx);
    if (table) JS_SetReservedSlot(global, ZQXJS_GLOBAL_PROTOS_SLOT, JS::ObjectValue(*table));
    return table;
}

// Keeps proto in global's table under the class name (an engine global has
// one; another global keeps nothing).
static bool RememberProto(JSContext* cx, JS::HandleObject global, const JSClass& clasp, JS::HandleObject proto) {
    if (JS::GetClass(global) != &zqxJSGlobalClass) return true;
    JS::RootedObject table(cx, ProtoTable(cx, global, true));
    JS::RootedValue pv(cx, JS::ObjectValue(*proto));
    return table && JS_DefineProperty(cx, table, clasp.name, pv, 0);
}

JSObject* zqxJSInitClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                         JS::HandleObject parentProto, const JSFunctionSpec* fs,
                         const JSFunctionSpec* staticFs) {
    JS::RootedObject proto(
        cx, JS_InitClass(cx, global, parentProto, &clasp, nullptr, 0, nullptr, fs, nullptr, nullptr));
    // Without a constructor the global name is bound to the prototype, and
    // JS_InitClass skips the class functions: they go on the prototype.
    if (!proto || (staticFs && !JS_DefineFunctions(cx, proto, staticFs))) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    if (!RememberProto(cx, global, clasp, proto)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return proto;
}

JSObject* zqxJSInitConstructedClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                                    JSNative construct, const JSFunctionSpec* fs, const JSFunctionSpec* staticFs) {
    // Objects come from `new` (JS_NewObjectForConstructor finds the
    // prototype): the table is for classes the engine makes objects of.
    JS::RootedObject proto(
        cx, JS_InitClass(cx, global, nullptr, &clasp, construct, 0, nullptr, fs, nullptr, staticFs));
    if (!proto) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return proto;
}

JSObject* zqxJSDefineSingleton(JSContext* cx, JS::HandleObject global, const JSClass& clasp, void* native,
                               const JSFunctionSpec* fs, unsigned attrs) {
    JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, &clasp, nullptr));
    if (obj) zqxJSSetNative(obj, native);
    if (!obj || !JS_DefineProperty(cx, global, clasp.name, obj, attrs) || (fs && !JS_DefineFunctions(cx, obj, fs))) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return obj;
}

JSObject* zqxJSGetProto(JSContext* cx, const JSClass& clasp) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global || JS::GetClass(global) != &zqxJSGlobalClass) return nullptr;
    JS::RootedObject table(cx, ProtoTable(cx, global, false));
    if (!table) return nullptr;
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, table, clasp.name, &v)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return v.isObject() ? &v.toObject() : nullptr;
}

JSObject* zqxJSNewObject(JSContext* cx, const JSClass& clasp, void* native) {
    JS::RootedObject proto(cx, zqxJSGetProto(cx, clasp));
    if (!proto) {
        zqxJSReportError(cx, ZQXString("class ") + ZQXString(clasp.name) +
                                 ZQXString(" is not registered in this runtime"));
        return nullptr;
    }
    JSObject* obj = JS_NewObjectWithGivenProto(cx, &clasp, proto);
    if (!obj) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    zqxJSSetNative(obj, native);
    return obj;
}
