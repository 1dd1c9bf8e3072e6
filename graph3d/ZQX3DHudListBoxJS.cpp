/*
 * Binds the list box to script: each wrapper converts the script arguments, calls the native
 * method on self and stores the result in args.rval(). The function table gives script names to
 * the wrappers and to methods that can be bound directly, and SetupDynaPSandFS adds it after the
 * icon's functions. Converting an argument can itself run script, so objects are rooted first and
 * raw item pointers are fetched last.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudListBox.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudListBox": the icon's methods, then the list box's.
// Indexes and flags are integers; sizes and alphas are numbers (1.0 is
// 65536 in 16.16).

ZQXJS_TRAITS(ZQX3DHudListBox, ZQXJSDerivedTraits<ZQX3DHudListBox, ZQX3DHudItem>);

namespace {

// The engine keeps pointing at the class description while objects of the class live, hence the
// static storage.
const JSClass kListBoxClass = ZQXJS_CLASS("ZQXHudListBox");

ZQXJS_METHOD(ZQX3DHudListBox, addItem) {
    // Rooted because building the entry allocates and may run script, and a collection could then
    // move or free the object.
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->AddItem(cx, desc));
}
ZQXJS_METHOD(ZQX3DHudListBox, insertItemAt) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    // The result is the index where the entry really landed, which may be lower than the one asked
    // for, or -1 if nothing was inserted.
    args.rval().setInt32(self->InsertItemAt(cx, desc, zqxJSArgInt(cx, args, 1)));
}
ZQXJS_METHOD(ZQX3DHudListBox, addItems) {
    JS::RootedObject list(cx, zqxJSArgObject(args, 0));
    // Returns 0 for any array, even if some descriptions gave no entry, and -1 for anything else.
    args.rval().setInt32(self->AddItems(cx, list));
}
ZQXJS_METHOD(ZQX3DHudListBox, insertItemsAt) {
    JS::RootedObject list(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->InsertItemsAt(cx, list, zqxJSArgInt(cx, args, 1)));
}
// The list's scroll position (the item's vector form is hidden here).
ZQXJS_METHOD(ZQX3DHudListBox, hudListBoxGetShowPos) {
    args.rval().setInt32(self->GetShowPos());
}
ZQXJS_METHOD(ZQX3DHudListBox, hudListBoxSetShowPos) {
    args.rval().setInt32(self->SetShowPos(zqxJSArgFixed(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudListBox, indexOf) {
    ZQXString id;
    id = zqxJSArgText(cx, args, 0);
    zqxJSPutObject(args, self->IndexOf(id));
}
ZQXJS_METHOD(ZQX3DHudListBox, itemAt) {
    zqxJSPutObject(args, self->ItemAt(zqxJSArgInt(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudListBox, setSideIcon) {
    // The index first: its valueOf may remove the icon.
    const int index = zqxJSArgInt(cx, args, 0);
    args.rval().setInt32(self->SetSideIcon(index, zqxJSNativeArg<ZQX3DHudItem>(args, 1)));
}
ZQXJS_METHOD(ZQX3DHudListBox, getSideIcon) {
    // An index other than 0 or 1 yields a null icon.
    zqxJSPutObject(args, self->GetSideIcon(zqxJSArgInt(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudListBox, getItemStateSize) {
    args.rval().setNumber(
        zqxJSHudNumber(self->GetItemStateSize(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1))));
}
ZQXJS_METHOD(ZQX3DHudListBox, setItemStateSize) {
    // The value is converted to 16.16, so 0.5 is stored as 32768. An unknown entry or state is
    // ignored, and script gets 0 all the same.
    self->SetItemStateSize(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1), zqxJSArgFixed(cx, args, 2));
    args.rval().setInt32(0);
}
ZQXJS_METHOD(ZQX3DHudListBox, getItemStateAlpha) {
    args.rval().setNumber(
        zqxJSHudNumber(self->GetItemStateAlpha(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1))));
}
ZQXJS_METHOD(ZQX3DHudListBox, setItemStateAlpha) {
    self->SetItemStateAlpha(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1), zqxJSArgFixed(cx, args, 2));
    args.rval().setInt32(0);
}

// JS_FS_END must stay last, since it is what ends the walk over the table. ZQXJS_FN rows name a
// wrapper above; the other rows name the C++ method itself.
const JSFunctionSpec kListBoxFS[] = {
    ZQXJS_FN("addItem", addItem),
    ZQXJS_FN("insertItemAt", insertItemAt),
    ZQXJS_CALL("removeItem", ZQX3DHudListBox, RemoveItem),
    ZQXJS_FN("addItems", addItems),
    ZQXJS_FN("insertItemsAt", insertItemsAt),
    ZQXJS_CALL("clearItems", ZQX3DHudListBox, ClearItems),
    ZQXJS_FN("getShowPos", hudListBoxGetShowPos),
    ZQXJS_FN("setShowPos", hudListBoxSetShowPos),
    ZQXJS_CALL("isItemShowed", ZQX3DHudListBox, IsItemShowed),
    ZQXJS_CALL("showItem", ZQX3DHudListBox, ShowItem),
    ZQXJS_CALL("showItems", ZQX3DHudListBox, ShowItems),
    ZQXJS_FN("indexOf", indexOf),
    ZQXJS_FN("itemAt", itemAt),
    ZQXJS_GET("getDownItemId", ZQX3DHudListBox, GetDownItemId),
    ZQXJS_GET("getCheckItemId", ZQX3DHudListBox, GetCheckItemId),
    ZQXJS_CALL_SET("setCheckItemId", ZQX3DHudListBox, SetCheckItemId),
    ZQXJS_FN("setSideIcon", setSideIcon),
    ZQXJS_FN("getSideIcon", getSideIcon),
    ZQXJS_CALL("isItemEnable", ZQX3DHudListBox, IsItemEnable),
    ZQXJS_CALL_SET("setItemEnable", ZQX3DHudListBox, SetItemEnable),
    ZQXJS_FN("getItemStateSize", getItemStateSize),
    ZQXJS_FN("setItemStateSize", setItemStateSize),
    ZQXJS_FN("getItemStateAlpha", getItemStateAlpha),
    ZQXJS_FN("setItemStateAlpha", setItemStateAlpha),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudListBox, kListBoxClass);

int ZQX3DHudListBox::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base goes first, so the list's getShowPos and setShowPos come after the item's functions
    // that they hide.
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kListBoxFS);
}
