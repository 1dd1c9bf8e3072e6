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
    JS::RootedObject table(cx, ProtoTable(cx, global, true));
    JS::RootedValue pv(cx, JS::ObjectValue(*proto));
    if (!table || !JS_DefineProperty(cx, table, clasp.name, pv, 0)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return proto;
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
