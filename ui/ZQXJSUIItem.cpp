#include <js/Array.h>
#include <js/Object.h>

#include "ZQXJSUIItem.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUIValue.h"

namespace {

// Class records of the UI item bindings; a handful, fixed at start-up.
const int kMaxItemClasses = 16;
const JSClass* gItemClasses[kMaxItemClasses];
int gItemClassNum = 0;

bool IsItemClass(const JSClass* clasp) {
    for (int i = 0; i < gItemClassNum; ++i)
        if (gItemClasses[i] == clasp) return true;
    return false;
}

} // namespace

void ZQXJSUIItem::RegisterClass(const JSClass* clasp) {
    if (IsItemClass(clasp) || gItemClassNum >= kMaxItemClasses) return;
    gItemClasses[gItemClassNum++] = clasp;
}

ZQXUIItem* ZQXJSUIItem::ItemOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    return IsItemClass(clasp) ? zqxJSNative<ZQXUIItem>(obj, *clasp) : nullptr;
}

ZQXUIItem* ZQXJSUIItem::ItemOf(JS::HandleValue v) {
    return v.isObject() ? ItemOf(&v.toObject()) : nullptr;
}

ZQXJSUIItem::ThisKind ZQXJSUIItem::ThisItem(JSContext* cx, const JS::CallArgs& args, ZQXUIItem*& item) {
    item = nullptr;
    if (!args.thisv().isObject()) return kForeign;
    JSObject* obj = &args.thisv().toObject();
    const JSClass* clasp = JS::GetClass(obj);
    if (!IsItemClass(clasp)) return kForeign;
    item = zqxJSNative<ZQXUIItem>(obj, *clasp);
    if (item) return kItem;
    // The prototype carries the class too, but never had an item.
    return zqxJSGetProto(cx, *clasp) == obj ? kForeign : kFreed;
}

JSObject* ZQXJSUIItem::NewItemObject(JSContext* cx, const JSClass& clasp, ZQXUIItem* item) {
    JS::RootedObject obj(cx, zqxJSNewObject(cx, clasp, item));
    if (!obj) return nullptr;
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global || !JS_DefineProperty(cx, obj, "zqx", global, JSPROP_ENUMERATE | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    return obj;
}

int ZQXJSUIItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    static const JSFunctionSpec kFS[] = {
#define ZQX_ITEM_FS(name) JS_FN(#name, zqxjsitem::name, 0, 0),
        ZQX_UI_ITEM_METHODS(ZQX_ITEM_FS)
#undef ZQX_ITEM_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

void zqxSetItemResult(JS::CallArgs& args, ZQXUIItem* item) {
    JSObject* obj = item ? item->GetJSObject(1) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

bool zqxSetTextResult(JSContext* cx, JS::CallArgs& args, const ZQXString& text) {
    JSString* s = zqxJSNewString(cx, text);
    if (s) args.rval().setString(s);
    return true;
}

bool zqxSetRectResult(JSContext* cx, JS::CallArgs& args, const ZQXRect& r) {
    JS::RootedValueArray<4> v(cx);
    v[0].setInt32(r.left);
    v[1].setInt32(r.top);
    v[2].setInt32(r.right);
    v[3].setInt32(r.bottom);
    JSObject* arr = JS::NewArrayObject(cx, v);
    if (arr)
        args.rval().setObject(*arr);
    else
        zqxJSReportPending(cx);
    return true;
}

bool zqxIsArray(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject out) {
    if (!v.isObject()) return false;
    out.set(&v.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, out, &isArray)) {
        zqxJSReportPending(cx);
        return false;
    }
    return isArray;
}

bool zqxReadFourInts(JSContext* cx, JS::HandleValue v, ZQXRect& out) {
    JS::RootedObject arr(cx);
    if (!zqxIsArray(cx, v, &arr)) return false;
    uint32_t n = 0;
    if (!JS::GetArrayLength(cx, arr, &n)) {
        zqxJSReportPending(cx);
        return false;
    }
    if (n < 4) return false;
    int four[4];
    JS::RootedValue e(cx);
    for (int i = 0; i < 4; ++i) {
        if (!JS_GetElement(cx, arr, i, &e)) {
            zqxJSReportPending(cx);
            return false;
        }
        if (!zqxUIInt(cx, e, four[i])) return false;
    }
    out = ZQXRect(four[0], four[1], four[2], four[3]);
    return true;
}

int zqxArgInt(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    int n = def;
    if (args.length() > i && !zqxUIInt(cx, args[i], n)) n = def;
    return n;
}
