#include "ZQX3DHudJS.h"
#include "ZQX3DHudListBox.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudListBox": the icon's methods, then the list box's.
// Indexes and flags are integers; sizes and alphas are numbers (1.0 is
// 65536 in 16.16).

namespace {

const JSClass kListBoxClass = ZQXJS_CLASS("ZQXHudListBox");

ZQX3DHudListBox* ThisListBox(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudListBox*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

void SetItemResult(const JS::CallArgs& args, ZQX3DHudItem* item) {
    zqx3DSetObjectResult(args, item ? item->GetJSObject(1) : nullptr);
}

#define ZQX_LIST_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudListBox, ThisListBox, name)

ZQX_LIST_METHOD(addItem) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->AddItem(cx, desc));
}
ZQX_LIST_METHOD(insertItemAt) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->InsertItemAt(cx, desc, zqx3DIntArg(cx, args, 1)));
}
ZQX_LIST_METHOD(removeItem) {
    args.rval().setInt32(item->RemoveItem(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(addItems) {
    JS::RootedObject list(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->AddItems(cx, list));
}
ZQX_LIST_METHOD(insertItemsAt) {
    JS::RootedObject list(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->InsertItemsAt(cx, list, zqx3DIntArg(cx, args, 1)));
}
ZQX_LIST_METHOD(clearItems) {
    args.rval().setInt32(item->ClearItems());
}
ZQX_LIST_METHOD(getShowPos) {
    args.rval().setInt32(item->GetShowPos());
}
ZQX_LIST_METHOD(setShowPos) {
    args.rval().setInt32(item->SetShowPos(zqx3DFixedArg(cx, args, 0)));
}
ZQX_LIST_METHOD(isItemShowed) {
    args.rval().setInt32(item->IsItemShowed(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(showItem) {
    args.rval().setInt32(item->ShowItem(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(showItems) {
    args.rval().setInt32(item->ShowItems(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1)));
}
ZQX_LIST_METHOD(indexOf) {
    ZQXString id;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], id);
    SetItemResult(args, item->IndexOf(id));
}
ZQX_LIST_METHOD(itemAt) {
    SetItemResult(args, item->ItemAt(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(getDownItemId) {
    args.rval().setInt32(item->GetDownItemId());
}
ZQX_LIST_METHOD(getCheckItemId) {
    args.rval().setInt32(item->GetCheckItemId());
}
ZQX_LIST_METHOD(setCheckItemId) {
    args.rval().setInt32(item->SetCheckItemId(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(setSideIcon) {
    JSObject* obj = ObjectArg(args, 1);
    args.rval().setInt32(item->SetSideIcon(zqx3DIntArg(cx, args, 0), obj ? ZQX3DHudItem::ItemOf(obj) : nullptr));
}
ZQX_LIST_METHOD(getSideIcon) {
    SetItemResult(args, item->GetSideIcon(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(isItemEnable) {
    args.rval().setInt32(item->IsItemEnable(zqx3DIntArg(cx, args, 0)));
}
ZQX_LIST_METHOD(setItemEnable) {
    args.rval().setInt32(item->SetItemEnable(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1)));
}
ZQX_LIST_METHOD(getItemStateSize) {
    args.rval().setNumber(zqxHudNumber(item->GetItemStateSize(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1))));
}
ZQX_LIST_METHOD(setItemStateSize) {
    item->SetItemStateSize(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DFixedArg(cx, args, 2));
    args.rval().setInt32(0);
}
ZQX_LIST_METHOD(getItemStateAlpha) {
    args.rval().setNumber(zqxHudNumber(item->GetItemStateAlpha(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1))));
}
ZQX_LIST_METHOD(setItemStateAlpha) {
    item->SetItemStateAlpha(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DFixedArg(cx, args, 2));
    args.rval().setInt32(0);
}

#undef ZQX_LIST_METHOD

const JSFunctionSpec kListBoxFS[] = {
    JS_FN("addItem", addItem, 1, 0),
    JS_FN("insertItemAt", insertItemAt, 2, 0),
    JS_FN("removeItem", removeItem, 1, 0),
    JS_FN("addItems", addItems, 1, 0),
    JS_FN("insertItemsAt", insertItemsAt, 2, 0),
    JS_FN("clearItems", clearItems, 0, 0),
    JS_FN("getShowPos", getShowPos, 0, 0),
    JS_FN("setShowPos", setShowPos, 1, 0),
    JS_FN("isItemShowed", isItemShowed, 1, 0),
    JS_FN("showItem", showItem, 1, 0),
    JS_FN("showItems", showItems, 2, 0),
    JS_FN("indexOf", indexOf, 1, 0),
    JS_FN("itemAt", itemAt, 1, 0),
    JS_FN("getDownItemId", getDownItemId, 0, 0),
    JS_FN("getCheckItemId", getCheckItemId, 0, 0),
    JS_FN("setCheckItemId", setCheckItemId, 1, 0),
    JS_FN("setSideIcon", setSideIcon, 2, 0),
    JS_FN("getSideIcon", getSideIcon, 1, 0),
    JS_FN("isItemEnable", isItemEnable, 1, 0),
    JS_FN("setItemEnable", setItemEnable, 2, 0),
    JS_FN("getItemStateSize", getItemStateSize, 2, 0),
    JS_FN("setItemStateSize", setItemStateSize, 3, 0),
    JS_FN("getItemStateAlpha", getItemStateAlpha, 2, 0),
    JS_FN("setItemStateAlpha", setItemStateAlpha, 3, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudListBox::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kListBoxClass, &ZQX3DHudListBox::InitClass);
}

JSObject* ZQX3DHudListBox::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kListBoxClass);
    return zqxJSInitDynaClass<ZQX3DHudListBox>(cx, global, kListBoxClass);
}

int ZQX3DHudListBox::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kListBoxFS);
}
