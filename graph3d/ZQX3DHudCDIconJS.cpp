/*
 * Gives scripts access to the charge values of the cool-down icon. Setters convert one number to
 * fixed point and store it through the item, and the matching getters convert back. The next
 * Update works from whatever was stored.
 */
#include "ZQX3DHudCDIcon.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudValueKit.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudCDIcon": the icon's methods, then the cool-down's.

ZQXJS_TRAITS(ZQX3DHudCDIcon, ZQXJSDerivedTraits<ZQX3DHudCDIcon, ZQX3DHudItem>);

namespace {

const JSClass kCDIconClass = ZQXJS_CLASS("ZQXHudCDIcon");

// A bad argument changes nothing.
ZQXJS_METHOD(ZQX3DHudCDIcon, setCurVal) {
    int v;
    // v has no value until the conversion succeeds, so the setter must stay behind this check.
    // While a source is bound, the next Update replaces the value set here.
    if (zqxJSArgHudFixed(cx, args, 0, v)) self->SetCurVal(v);
}
ZQXJS_METHOD(ZQX3DHudCDIcon, setValSpeed) {
    int v;
    // The speed is the amount added per Update call, not per second, and has no effect while a
    // source is bound.
    if (zqxJSArgHudFixed(cx, args, 0, v)) self->SetValSpeed(v);
}
ZQXJS_METHOD(ZQX3DHudCDIcon, setFullVal) {
    int v;
    if (zqxJSArgHudFixed(cx, args, 0, v)) self->SetFullVal(v);
}

const JSFunctionSpec kCDIconFS[] = {
    ZQXJS_GET("isFull", ZQX3DHudCDIcon, IsFull),
    ZQXJS_GET("getMode", ZQX3DHudCDIcon, GetMode),
    ZQXJS_FN("setCurVal", setCurVal),
    ZQXJS_FN("setValSpeed", setValSpeed),
    ZQXJS_FN("setFullVal", setFullVal),
    ZQXJS_GET("getCurVal", ZQX3DHudCDIcon, GetCurVal, ZQXJSHudFixed),
    ZQXJS_GET("getValSpeed", ZQX3DHudCDIcon, GetValSpeed, ZQXJSHudFixed),
    ZQXJS_GET("getFullVal", ZQX3DHudCDIcon, GetFullVal, ZQXJSHudFixed),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudCDIcon, kCDIconClass);

int ZQX3DHudCDIcon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kCDIconFS);
}
