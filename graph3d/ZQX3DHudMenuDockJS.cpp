#include "ZQX3DHudJS.h"
#include "ZQX3DHudMenuDock.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudMenuDock": the icon's methods, then the dock's.
// Indexes and flags in and out as integers.

namespace {

const JSClass kMenuDockClass = ZQXJS_CLASS("ZQXHudMenuDock");

ZQX3DHudMenuDock* ThisDock(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudMenuDock*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

#define ZQX_DOCK_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudMenuDock, ThisDock, name)
// A method of one index (and a flag) answering an integer.
#define ZQX_DOCK_INDEX_METHOD(name, call)                                                                     \
    ZQX_DOCK_METHOD(name) {                                                                                   \
        args.rval().setInt32(item->call(zqx3DIntArg(cx, args, 0)));                                           \
    }
#define ZQX_DOCK_FLAG_METHOD(name, call)                                                                      \
    ZQX_DOCK_METHOD(name) {                                                                                   \
        args.rval().setInt32(item->call(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1)));                 \
    }

ZQX_DOCK_METHOD(indexOf) {
    ZQXString id;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], id);
    args.rval().setInt32(item->IndexOf(id));
}
ZQX_DOCK_METHOD(addItem) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->AddItem(cx, desc));
}
ZQX_DOCK_METHOD(insertItemAt) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    args.rval().setInt32(item->InsertItemAt(cx, desc, zqx3DIntArg(cx, args, 1)));
}
ZQX_DOCK_METHOD(getShowPos) {
    args.rval().setInt32(item->GetShowPos());
}
ZQX_DOCK_INDEX_METHOD(removeItem, RemoveItem)
ZQX_DOCK_INDEX_METHOD(isItemChecked, IsItemChecked)
ZQX_DOCK_INDEX_METHOD(isItemDimmed, IsItemDimmed)
ZQX_DOCK_INDEX_METHOD(isItemVisible, IsItemVisible)
ZQX_DOCK_INDEX_METHOD(setShowPos, SetShowPos)
ZQX_DOCK_INDEX_METHOD(isItemShowed, IsItemShowed)
ZQX_DOCK_INDEX_METHOD(showItem, ShowItem)
ZQX_DOCK_FLAG_METHOD(setItemChecked, SetItemChecked)
ZQX_DOCK_FLAG_METHOD(setItemDimmed, SetItemDimmed)
ZQX_DOCK_FLAG_METHOD(setItemVisible, SetItemVisible)

#undef ZQX_DOCK_FLAG_METHOD
#undef ZQX_DOCK_INDEX_METHOD
#undef ZQX_DOCK_METHOD

const JSFunctionSpec kMenuDockFS[] = {
    JS_FN("indexOf", indexOf, 1, 0),
    JS_FN("addItem", addItem, 1, 0),
    JS_FN("insertItemAt", insertItemAt, 2, 0),
    JS_FN("removeItem", removeItem, 1, 0),
    JS_FN("isItemChecked", isItemChecked, 1, 0),
    JS_FN("setItemChecked", setItemChecked, 2, 0),
    JS_FN("isItemDimmed", isItemDimmed, 1, 0),
    JS_FN("setItemDimmed", setItemDimmed, 2, 0),
    JS_FN("isItemVisible", isItemVisible, 1, 0),
    JS_FN("setItemVisible", setItemVisible, 2, 0),
    JS_FN("getShowPos", getShowPos, 0, 0),
    JS_FN("setShowPos", setShowPos, 1, 0),
    JS_FN("isItemShowed", isItemShowed, 1, 0),
    JS_FN("showItem", showItem, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudMenuDock::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kMenuDockClass, &ZQX3DHudMenuDock::InitClass);
}

JSObject* ZQX3DHudMenuDock::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kMenuDockClass);
    return zqxJSInitDynaClass<ZQX3DHudMenuDock>(cx, global, kMenuDockClass);
}

int ZQX3DHudMenuDock::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kMenuDockFS);
}
