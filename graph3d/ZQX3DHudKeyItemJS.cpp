/*
 * Gives script access to the key item's enabled, key, checked and style settings. The traits line
 * derives the key's `this` handling from ZQX3DHudItem, the type its script objects are made with.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudKeyItem.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudKeyItem": the icon's methods, then the key's.

ZQXJS_TRAITS(ZQX3DHudKeyItem, ZQXJSDerivedTraits<ZQX3DHudKeyItem, ZQX3DHudItem>);

namespace {

const JSClass kKeyClass = ZQXJS_CLASS("ZQXHudKeyItem");

ZQXJS_METHOD(ZQX3DHudKeyItem, setStateStyle) {
    // Without a style object SetStateStyle changes no style and just applies the current state
    // again.
    JS::RootedObject style(cx, zqxJSArgObject(args, 1));
    self->SetStateStyle(cx, zqxJSArgInt(cx, args, 0), style);
}

const JSFunctionSpec kKeyFS[] = {
    ZQXJS_GET("getEnabled", ZQX3DHudKeyItem, GetEnabled),
    ZQXJS_CALL_SET("setEnabled", ZQX3DHudKeyItem, SetEnabled),
    ZQXJS_GET("getKey", ZQX3DHudKeyItem, GetKey),
    ZQXJS_SET("setKey", ZQX3DHudKeyItem, SetKey),
    ZQXJS_GET("isChecked", ZQX3DHudKeyItem, IsChecked),
    ZQXJS_SET("setChecked", ZQX3DHudKeyItem, SetChecked),
    ZQXJS_FN("setStateStyle", setStateStyle),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudKeyItem, kKeyClass);

int ZQX3DHudKeyItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base call fills the same instance table first; only the result of adding the key's own
    // methods is returned.
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kKeyFS);
}
