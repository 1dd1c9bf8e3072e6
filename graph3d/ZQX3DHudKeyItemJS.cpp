#include "ZQX3DHudJS.h"
#include "ZQX3DHudKeyItem.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudKeyItem": the icon's methods, then the key's.

namespace {

const JSClass kKeyClass = ZQXJS_CLASS("ZQXHudKeyItem");

ZQX3DHudKeyItem* ThisKey(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudKeyItem*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

#define ZQX_KEY_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudKeyItem, ThisKey, name)

ZQX_KEY_METHOD(getEnabled) {
    args.rval().setInt32(item->GetEnabled());
}
ZQX_KEY_METHOD(setEnabled) {
    args.rval().setInt32(item->SetEnabled(zqx3DIntArg(cx, args, 0)));
}
ZQX_KEY_METHOD(getKey) {
    args.rval().setInt32(item->GetKey());
}
ZQX_KEY_METHOD(setKey) {
    item->SetKey(zqx3DIntArg(cx, args, 0));
}
ZQX_KEY_METHOD(isChecked) {
    args.rval().setInt32(item->IsChecked());
}
ZQX_KEY_METHOD(setChecked) {
    item->SetChecked(zqx3DIntArg(cx, args, 0));
}
ZQX_KEY_METHOD(setStateStyle) {
    JS::RootedObject style(cx, args.length() > 1 && args[1].isObject() ? &args[1].toObject() : nullptr);
    item->SetStateStyle(cx, zqx3DIntArg(cx, args, 0), style);
}

#undef ZQX_KEY_METHOD

const JSFunctionSpec kKeyFS[] = {
    JS_FN("getEnabled", getEnabled, 0, 0), JS_FN("setEnabled", setEnabled, 1, 0),
    JS_FN("getKey", getKey, 0, 0),         JS_FN("setKey", setKey, 1, 0),
    JS_FN("isChecked", isChecked, 0, 0),   JS_FN("setChecked", setChecked, 1, 0),
    JS_FN("setStateStyle", setStateStyle, 2, 0), JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudKeyItem::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kKeyClass, &ZQX3DHudKeyItem::InitClass);
}

JSObject* ZQX3DHudKeyItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kKeyClass);
    return zqxJSInitDynaClass<ZQX3DHudKeyItem>(cx, global, kKeyClass);
}

int ZQX3DHudKeyItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kKeyFS);
}
