#include <js/Object.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kAdjusterClass = ZQXJS_CLASS("ZQXTMAdjuster");
const JSClass kMoverClass = ZQXJS_CLASS("ZQXTMMover");

} // namespace

// Both store the adjuster part as their native (a mover's is its first base).
JSObject* ZQX3DTMAdjuster::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kAdjusterClass, static_cast<ZQX3DTMAdjuster*>(this), &ZQX3DTMAdjuster::InitClass);
}

JSObject* ZQX3DTMMover::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kMoverClass, static_cast<ZQX3DTMAdjuster*>(this), &ZQX3DTMMover::InitClass);
}

JSObject* ZQX3DTMAdjuster::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMAdjuster>(cx, global, kAdjusterClass);
}

JSObject* ZQX3DTMMover::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DTMMover>(cx, global, kMoverClass);
}

// Both classes carry adjuster natives: a mover is an adjuster.
ZQX3DTMAdjuster* ZQX3DTMAdjuster::AdjusterOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    if (clasp == &kAdjusterClass) return zqxJSNative<ZQX3DTMAdjuster>(obj, kAdjusterClass);
    // The mover's native is stored as its adjuster part.
    if (clasp == &kMoverClass) return zqxJSNative<ZQX3DTMAdjuster>(obj, kMoverClass);
    return nullptr;
}

ZQX3DTMAdjuster* ZQX3DTMAdjuster::AdjusterOf(JS::HandleValue v) {
    return v.isObject() ? AdjusterOf(&v.toObject()) : nullptr;
}

// No script methods yet: adjuster and mover objects carry handlers
// ("onAniDone") only.
int ZQX3DTMAdjuster::SetupDynaPSandFS(ZQXJSDynaPSandFS&, ZQXJSDynaPSandFS&) {
    return 0;
}

int ZQX3DTMMover::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    return ZQX3DTMAdjuster::SetupDynaPSandFS(instance, statics);
}
