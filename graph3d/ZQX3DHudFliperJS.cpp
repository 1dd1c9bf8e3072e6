#include "ZQX3DHudFliper.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudFliper": the key's methods, then the fliper's.

ZQXJS_TRAITS(ZQX3DHudFliper, ZQXJSDerivedTraits<ZQX3DHudFliper, ZQX3DHudItem>);

namespace {

const JSClass kFliperClass = ZQXJS_CLASS("ZQXHudFliper");

ZQXJS_METHOD(ZQX3DHudFliper, setSubKeyItem) {
    // The index first: its valueOf may remove the key item.
    const int index = zqxJSArgInt(cx, args, 0);
    auto key = zqxJSNativeArg<ZQX3DHudItem>(args, 1);
    // Only key items are driven as keys.
    self->SetSubKeyItem(index, dynamic_cast<ZQX3DHudKeyItem*>(static_cast<ZQX3DHudItem*>(key)));
    args.rval().setNull();
}
ZQXJS_METHOD(ZQX3DHudFliper, gSubKeyItem) {
    ZQX3DHudKeyItem* key = self->GSubKeyItem(zqxJSArgInt(cx, args, 0));
    args.rval().setObjectOrNull(key ? key->GetJSObject(1) : nullptr);
}

const JSFunctionSpec kFliperFS[] = {
    ZQXJS_FN("setSubKeyItem", setSubKeyItem),
    ZQXJS_FN("gSubKeyItem", gSubKeyItem),
    ZQXJS_SET("setMinDelta", ZQX3DHudFliper, SetMinDelta),
    ZQXJS_GET("getMinDelta", ZQX3DHudFliper, GetMinDelta),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudFliper, kFliperClass);

int ZQX3DHudFliper::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudKeyItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kFliperFS);
}
