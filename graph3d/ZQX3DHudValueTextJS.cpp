/*
 * Gives scripts getValue and setValue on top of the functions of the textured base item, both
 * passing the value through the HUD fixed-point conversion.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DHudValueText.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudValue": the textured item's methods, then the value's.

ZQXJS_TRAITS(ZQX3DHudValueText, ZQXJSDerivedTraits<ZQX3DHudValueText, ZQX3DHudItem>);

namespace {

const JSClass kValueClass = ZQXJS_CLASS("ZQXHudValue");

ZQXJS_METHOD(ZQX3DHudValueText, hudValueTextSetValue) {
    int v;
    if (zqxJSArgHudFixed(cx, args, 0, v)) self->SetValue(v); // a bad argument changes nothing
}

const JSFunctionSpec kValueFS[] = {
    ZQXJS_GET("getValue", ZQX3DHudValueText, GetValue, ZQXJSHudFixed),
    ZQXJS_FN("setValue", hudValueTextSetValue),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudValueText, kValueClass);

int ZQX3DHudValueText::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base adds its functions first, then this class its own; the result tells only how the
    // last AddFS went.
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kValueFS);
}
