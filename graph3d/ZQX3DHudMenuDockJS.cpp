/*
 * Exposes the menu dock to scripts by listing its methods in a table that is added on top of the
 * icon item's. Methods taking text or an object have small wrappers that convert the arguments,
 * and simple integer ones are bound directly. The dock's results pass through unchanged, so a
 * script sees the same -1 for a bad index or a refused entry.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudMenuDock.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudMenuDock": the icon's methods, then the dock's.
// Indexes and flags in and out as integers.

ZQXJS_TRAITS(ZQX3DHudMenuDock, ZQXJSDerivedTraits<ZQX3DHudMenuDock, ZQX3DHudItem>);

namespace {

const JSClass kMenuDockClass = ZQXJS_CLASS("ZQXHudMenuDock");

ZQXJS_METHOD(ZQX3DHudMenuDock, hudMenuDockIndexOf) {
    // With duplicate ids the first entry wins, and -1 means that none matched.
    args.rval().setInt32(self->IndexOf(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudMenuDock, hudMenuDockAddItem) {
    // Rooted because building the entry runs script getters, and a collection during them could
    // otherwise free or move the object.
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->AddItem(cx, desc));
}
ZQXJS_METHOD(ZQX3DHudMenuDock, hudMenuDockInsertItemAt) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->InsertItemAt(cx, desc, zqxJSArgInt(cx, args, 1)));
}

// The dock's scroll position (the item's vector form is hidden here).
ZQXJS_METHOD(ZQX3DHudMenuDock, hudMenuDockGetShowPos) {
    args.rval().setInt32(self->GetShowPos());
}
ZQXJS_METHOD(ZQX3DHudMenuDock, hudMenuDockSetShowPos) {
    args.rval().setInt32(self->SetShowPos(zqxJSArgInt(cx, args, 0)));
}

const JSFunctionSpec kMenuDockFS[] = {
    ZQXJS_FN("indexOf", hudMenuDockIndexOf),
    ZQXJS_FN("addItem", hudMenuDockAddItem),
    ZQXJS_FN("insertItemAt", hudMenuDockInsertItemAt),
    ZQXJS_CALL("removeItem", ZQX3DHudMenuDock, RemoveItem),
    ZQXJS_CALL("isItemChecked", ZQX3DHudMenuDock, IsItemChecked),
    ZQXJS_CALL_SET("setItemChecked", ZQX3DHudMenuDock, SetItemChecked),
    ZQXJS_CALL("isItemDimmed", ZQX3DHudMenuDock, IsItemDimmed),
    ZQXJS_CALL_SET("setItemDimmed", ZQX3DHudMenuDock, SetItemDimmed),
    ZQXJS_CALL("isItemVisible", ZQX3DHudMenuDock, IsItemVisible),
    ZQXJS_CALL_SET("setItemVisible", ZQX3DHudMenuDock, SetItemVisible),
    ZQXJS_FN("getShowPos", hudMenuDockGetShowPos),
    ZQXJS_FN("setShowPos", hudMenuDockSetShowPos),
    ZQXJS_CALL("isItemShowed", ZQX3DHudMenuDock, IsItemShowed),
    ZQXJS_CALL("showItem", ZQX3DHudMenuDock, ShowItem),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudMenuDock, kMenuDockClass);

int ZQX3DHudMenuDock::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base's methods go in first, so that the dock's getShowPos and setShowPos come after the
    // item's and hide them.
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kMenuDockFS);
}
