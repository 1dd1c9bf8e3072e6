#include <js/Conversions.h>

#include "ZQXJSUIItemNative.h"
#include "ZQXUIValue.h"

// Identity, display, selection, focus, tree navigation and editing, spaces
// and the click handler.

namespace {

bool GetId(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    return zqxSetTextResult(cx, args, item->GetId());
}

bool SetId(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.length() > 0) item->SetId(zqxUIText(cx, args[0]));
    return true;
}

bool GetName(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    return zqxSetTextResult(cx, args, item->GetName());
}

bool SetName(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.length() > 0) item->SetName(zqxUIText(cx, args[0]));
    return true;
}

bool GetDisplay(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    return zqxSetTextResult(cx, args, item->GetDisplayStr());
}

bool SetDisplay(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    JS::HandleValue v = args.get(0);
    int n = 0;
    if (v.isString())
        item->SetDisplay(zqxUIText(cx, v));
    else if (zqxUIInt(cx, v, n))
        item->SetDisplay(n);
    return true;
}

bool GetSelectable(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setInt32(item->IsCanSelect());
    return true;
}

bool SetSelectable(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    item->SetCanSelect(JS::ToBoolean(args.get(0)) ? 1 : 0);
    return true;
}

bool GetFocused(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    args.rval().setInt32(item->GetFocused());
    return true;
}

bool SetFocused(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    item->SetFocused(JS::ToBoolean(args.get(0)) ? 1 : 0);
    return true;
}

// An argument that is not a UI item object is ignored.
bool AppendChild(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    if (ZQXUIItem* child = ZQXJSUIItem::ItemOf(args.get(0))) args.rval().setInt32(item->AppendChild(child));
    return true;
}

bool RemoveChild(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    if (ZQXUIItem* child = ZQXJSUIItem::ItemOf(args.get(0))) args.rval().setInt32(item->RemoveChild(child));
    return true;
}

bool InsertBefore(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    if (ZQXUIItem* child = ZQXJSUIItem::ItemOf(args.get(0)))
        args.rval().setInt32(item->InsertBefore(child, ZQXJSUIItem::ItemOf(args.get(1))));
    return true;
}

bool GetFather(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    zqxSetItemResult(args, item->GetFather());
    return true;
}

bool GetFirstChild(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    zqxSetItemResult(args, item->FirstChild());
    return true;
}

bool GetPre(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    zqxSetItemResult(args, item->GetPreItem());
    return true;
}

bool GetNext(JSContext*, JS::CallArgs& args, ZQXUIItem* item) {
    zqxSetItemResult(args, item->GetNextItem());
    return true;
}

bool GetSpaces(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXRect r;
    item->GetSpaces(r);
    return zqxSetRectResult(cx, args, r);
}

bool SetSpaces(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXRect r;
    if (!zqxReadFourInts(cx, args.get(0), r))
        return zqxJSFail(cx, "setSpaces", "wants an array of four integers");
    item->SetSpaces(r);
    return true;
}

bool GetOutter(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXRect r;
    item->GetOutter(r);
    return zqxSetRectResult(cx, args, r);
}

bool SetOutter(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    ZQXRect r;
    if (!zqxReadFourInts(cx, args.get(0), r))
        return zqxJSFail(cx, "setOutter", "wants an array of four integers");
    item->SetOutter(r);
    return true;
}

bool GetOnClick(JSContext* cx, JS::CallArgs& args, ZQXUIItem*) {
    JS::RootedObject self(cx, &args.thisv().toObject());
    if (!JS_GetProperty(cx, self, "onClick", args.rval())) {
        zqxJSReportPending(cx);
        args.rval().setUndefined();
    }
    return true;
}

bool SetOnClick(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (args.length() < 1) return true;
    JS::RootedObject self(cx, &args.thisv().toObject());
    if (!JS_DefineProperty(cx, self, "onClick", args[0], JSPROP_ENUMERATE | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    const bool isFunction = args[0].isObject() && JS::IsCallable(&args[0].toObject());
    item->SetHasOnClick(isFunction ? 1 : 0);
    return true;
}

} // namespace

namespace zqxjsitem {

ZQX_ITEM_NATIVE(getId, GetId, true)
ZQX_ITEM_NATIVE(setId, SetId, true)
ZQX_ITEM_NATIVE(getName, GetName, true)
ZQX_ITEM_NATIVE(setName, SetName, true)
ZQX_ITEM_NATIVE(getDisplay, GetDisplay, true)
ZQX_ITEM_NATIVE(setDisplay, SetDisplay, true)
ZQX_ITEM_NATIVE(getSelectable, GetSelectable, true)
ZQX_ITEM_NATIVE(setSelectable, SetSelectable, true)
ZQX_ITEM_NATIVE(getFocused, GetFocused, true)
ZQX_ITEM_NATIVE(setFocused, SetFocused, true)
ZQX_ITEM_NATIVE(appendChild, AppendChild, true)
ZQX_ITEM_NATIVE(removeChild, RemoveChild, true)
ZQX_ITEM_NATIVE(getFather, GetFather, true)
ZQX_ITEM_NATIVE(getFirstChild, GetFirstChild, true)
ZQX_ITEM_NATIVE(insertBefore, InsertBefore, true)
ZQX_ITEM_NATIVE(getPre, GetPre, true)
ZQX_ITEM_NATIVE(getNext, GetNext, true)
ZQX_ITEM_NATIVE(getSpaces, GetSpaces, true)
ZQX_ITEM_NATIVE(setSpaces, SetSpaces, true)
ZQX_ITEM_NATIVE(getOutter, GetOutter, true)
ZQX_ITEM_NATIVE(setOutter, SetOutter, true)
ZQX_ITEM_NATIVE(getOnClick, GetOnClick, true)
ZQX_ITEM_NATIVE(setOnClick, SetOnClick, false)

} // namespace zqxjsitem
