/*
 * Lets scripts read and write the four border sizes of a nine-part panel. Both methods work on an
 * array supplied by the caller: the setter reads four items from it, and the getter fills it in
 * place instead of returning a new one.
 */
#include "ZQX3DHud3x3Item.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHud3x3": the icon's methods, then the panel's borders.

ZQXJS_TRAITS(ZQX3DHud3x3Item, ZQXJSDerivedTraits<ZQX3DHud3x3Item, ZQX3DHudItem>);

namespace {

const JSClass k3x3Class = ZQXJS_CLASS("ZQXHud3x3");

// An argument that is no array changes nothing.
ZQXJS_METHOD(ZQX3DHud3x3Item, set3x3Size) {
    JS::RootedObject arr(cx, zqxJSArgObject(args, 0));
    if (!arr) return;
    int four[4];
    zqxGetFixedArrayItems(cx, arr, 0, 4, four);
    self->Set3x3Size(four);
}
ZQXJS_METHOD(ZQX3DHud3x3Item, get3x3Size) {
    JS::RootedObject arr(cx, zqxJSArgObject(args, 0));
    if (!arr) return;
    int four[4];
    self->Get3x3Size(four);
    for (int i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, uint32_t(i), zqxJSHudNumber(four[i]))) {
            // Stops at the first failed element, so those already written stay in the caller's
            // array.
            zqxJSReportPending(cx);
            return;
        }
}

const JSFunctionSpec k3x3FS[] = {
    ZQXJS_FN("set3x3Size", set3x3Size),
    ZQXJS_FN("get3x3Size", get3x3Size),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHud3x3Item, k3x3Class);

int ZQX3DHud3x3Item::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base adds its functions first, then the panel's are appended to the same instance set.
    ZQX3DHudIconItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(k3x3FS);
}
