/*
 * Holds what the UI item bindings share: a registry of their class records, and helpers that pass
 * items and rectangles between native code and scripts. A binding has to register its class record
 * before ItemOf or IsFreedItem can recognise its objects. The method tables themselves are defined
 * elsewhere and joined here into one set.
 */
#include "ZQXJSUIItem.h"

#include <js/Array.h>
#include <js/Object.h>

#include "ZQXJSConvert.h"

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
    // Repeated registration changes nothing. Raise kMaxItemClasses before binding a seventeenth
    // class, since its record would not be kept and its objects would count as no item.
    if (IsItemClass(clasp) || gItemClassNum >= kMaxItemClasses) return;
    gItemClasses[gItemClassNum++] = clasp;
}

ZQXUIItem* ZQXJSUIItem::ItemOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    // The object's own class record goes into the lookup, so an object of an unregistered class
    // gets null without being looked up.
    return IsItemClass(clasp) ? ZQXJSLookup<ZQXJSUIItem>::Of<ZQXUIItem>(obj, *clasp) : nullptr;
}

bool ZQXJSUIItem::IsFreedItem(JSContext* cx, JSObject& obj) {
    const JSClass* clasp = JS::GetClass(&obj);
    return IsItemClass(clasp) && zqxJSIsFreedObject(cx, obj, *clasp);
}

JSObject* ZQXJSUIItem::NewItemObject(JSContext* cx, const JSClass& clasp, ZQXUIItem* item) {
    JS::RootedObject obj(cx, zqxJSNewObject(cx, clasp, item));
    if (!obj) return nullptr;
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    // The current global is attached to the new object as "zqx". A failure here is only reported,
    // and the object is still returned.
    if (!global || !JS_DefineProperty(cx, obj, "zqx", global, JSPROP_ENUMERATE | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    return obj;
}

int ZQXJSUIItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    instance.AddFS(zqxjsitem::kSizeFS);
    instance.AddFS(zqxjsitem::kTreeFS);
    instance.AddFS(zqxjsitem::kClientFS);
    return instance.AddFS(zqxjsitem::kPlaceFS);
}

void ZQXJSUIItem::PutItem(const JS::CallArgs& args, ZQXUIItem* item) {
    JSObject* obj = item ? item->GetJSObject(1) : nullptr;
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

void ZQXJSUIItem::PutRect(JSContext* cx, const JS::CallArgs& args, const ZQXRect& r) {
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
}

bool ZQXJSUIItem::ArgRect(JSContext* cx, const JS::CallArgs& args, unsigned i, ZQXRect& out) {
    JS::RootedObject arr(cx, zqxJSArgArray(cx, args, i));
    if (!arr) return false;
    uint32_t n = 0;
    // Longer arrays pass too: [1, 2, 3, 4, 9] gives 1, 2, 3, 4.
    if (!zqxJSListLength(cx, arr, n) || n < 4) return false;
    int four[4];
    JS::RootedValue e(cx);
    for (int k = 0; k < 4; ++k) {
        if (!JS_GetElement(cx, arr, k, &e)) {
            zqxJSReportPending(cx);
            return false;
        }
        if (zqxJSToInt32(cx, e, four[k]) != 0) return false;
    }
    // Written only once all four elements have converted, so a failed call leaves the caller's
    // rectangle as it was.
    out = ZQXRect(four[0], four[1], four[2], four[3]);
    return true;
}
