/*
 * Exposes the value bar to scripts. Setters take their number through HudValueBarSetBody, which
 * converts it to fixed point before calling the C++ setter, and the value getters convert back
 * through ZQXJSHudFixed, so scripts do not handle raw 16.16 numbers.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DHudValueBar.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudVBarItem": the icon's methods, then the bar's.

ZQXJS_TRAITS(ZQX3DHudValueBar, ZQXJSDerivedTraits<ZQX3DHudValueBar, ZQX3DHudItem>);

namespace {

const JSClass kBarClass = ZQXJS_CLASS("ZQXHudVBarItem");

// The setter's result, or -1 (nothing changed) for a bad argument.
template <int (ZQX3DHudValueBar::*Set)(int)>
void HudValueBarSetBody(JSContext* cx, const JS::CallArgs& args, ZQX3DHudValueBar* self) {
    // Read only after a successful conversion. A result of -1 can also come from the setter
    // itself, when the bar is bound to a source and refuses its own value, full value or speed.
    int v;
    args.rval().setInt32(zqxJSArgHudFixed(cx, args, 0, v) ? (self->*Set)(v) : -1);
}
ZQXJS_METHOD(ZQX3DHudValueBar, setValueFactor) {
    HudValueBarSetBody<&ZQX3DHudValueBar::SetValueFactor>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudValueBar, setValueSpeed) {
    HudValueBarSetBody<&ZQX3DHudValueBar::SetValueSpeed>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudValueBar, setValue) {
    HudValueBarSetBody<&ZQX3DHudValueBar::SetValue>(cx, args, self);
}
ZQXJS_METHOD(ZQX3DHudValueBar, setFullValue) {
    HudValueBarSetBody<&ZQX3DHudValueBar::SetFullValue>(cx, args, self);
}

// The value and full value getters answer from the bound source if there is one, so they may
// differ from what was last set.
const JSFunctionSpec kBarFS[] = {
    ZQXJS_CALL("unbindValue", ZQX3DHudValueBar, UnbindValue),
    ZQXJS_CALL("getMode", ZQX3DHudValueBar, GetMode),
    ZQXJS_FN("setValueFactor", setValueFactor),
    ZQXJS_FN("setValueSpeed", setValueSpeed),
    ZQXJS_FN("setValue", setValue),
    ZQXJS_FN("setFullValue", setFullValue),
    ZQXJS_GET("getValueFactor", ZQX3DHudValueBar, GetValueFactor, ZQXJSHudFixed),
    ZQXJS_GET("getValueSpeed", ZQX3DHudValueBar, GetValueSpeed, ZQXJSHudFixed),
    ZQXJS_GET("getValue", ZQX3DHudValueBar, GetValue, ZQXJSHudFixed),
    ZQXJS_GET("getFullValue", ZQX3DHudValueBar, GetFullValue, ZQXJSHudFixed),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudValueBar, kBarClass);

int ZQX3DHudValueBar::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The icon's tables are added before the bar's.
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kBarFS);
}
