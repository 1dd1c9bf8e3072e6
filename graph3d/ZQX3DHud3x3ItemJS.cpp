#include "ZQX3DHud3x3Item.h"
#include "ZQX3DHudJS.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHud3x3": the icon's methods, then the panel's borders.

namespace {

const JSClass k3x3Class = ZQXJS_CLASS("ZQXHud3x3");

ZQX3DHud3x3Item* This3x3(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHud3x3Item*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_3X3_METHOD(name) ZQX_HUD_METHOD(ZQX3DHud3x3Item, This3x3, name)

// An argument that is no array changes nothing.
ZQX_3X3_METHOD(set3x3Size) {
    if (args.length() < 1 || !args[0].isObject()) return;
    JS::RootedObject arr(cx, &args[0].toObject());
    int four[4];
    zqxGetFixedArrayItems(cx, arr, 0, 4, four);
    item->Set3x3Size(four);
}
ZQX_3X3_METHOD(get3x3Size) {
    if (args.length() < 1 || !args[0].isObject()) return;
    JS::RootedObject arr(cx, &args[0].toObject());
    int four[4];
    item->Get3x3Size(four);
    for (int i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, uint32_t(i), zqxHudNumber(four[i]))) {
            zqxJSReportPending(cx);
            return;
        }
}

#undef ZQX_3X3_METHOD

const JSFunctionSpec k3x3FS[] = {
    JS_FN("set3x3Size", set3x3Size, 1, 0),
    JS_FN("get3x3Size", get3x3Size, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHud3x3Item::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, k3x3Class, &ZQX3DHud3x3Item::InitClass);
}

JSObject* ZQX3DHud3x3Item::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&k3x3Class);
    return zqxJSInitDynaClass<ZQX3DHud3x3Item>(cx, global, k3x3Class);
}

int ZQX3DHud3x3Item::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(k3x3FS);
}
