// Script class "ZQXAmmo": configuration, count, charging, marks and HUD
// binding of an ammunition store. A store that has been deleted leaves an
// object whose methods do nothing; an argument that is missing or cannot
// be read changes nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameValueSourceJS.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameUnit.h"
#include "ZQXWarMac.h"

namespace {

// Counting and marks fire the store's callbacks, which may drop the armed
// unit and so the store: the unit is held.
ZQX3DGameUnit* Owner(ZQXSGameAmmo* ammo) {
    return ammo->lpWarMac ? ammo->lpWarMac->GetWarMacOwnerUnit() : nullptr;
}

} // namespace

ZQXJS_TRAITS(ZQXSGameAmmo, ZQXJSSlotTraits<ZQXSGameAmmo, ZQXSGameAmmo::kClass, ZQXGameOwnedHold<ZQXSGameAmmo, &Owner>>);

namespace {

using A = ZQXSGameAmmo;

// Set's result for argument 0 read by Read; 0 (nothing done) without a
// readable value.
template <int (A::*Set)(int), bool (*Read)(JSContext*, const JS::CallArgs&, unsigned, int&)>
bool CallIf(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<A>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, A* self) {
        int v;
        args.rval().setInt32(Read(cx, args, 0, v) ? (self->*Set)(v) : 0);
    });
}

ZQXJS_METHOD(A, applyFrom) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}

ZQXJS_METHOD(A, setMark) {
    int index, value;
    if (zqxJSArgIntIf(cx, args, 0, index) && zqxJSArgFixedIf(cx, args, 1, value)) self->SetMark(index, value);
}

const JSFunctionSpec kAmmoFS[] = {
    ZQXJS_FN("applyFrom", applyFrom),
    ZQXJS_FN("setAmmo", (CallIf<&A::SetAmmo, zqxJSArgIntIf>)),
    ZQXJS_FN("useAmmo", (CallIf<&A::UseAmmo, zqxJSArgFixedIf>)),
    ZQXJS_GET("getNum", A, GetNum, ZQXJSHudFixed),
    ZQXJS_GET("getIntNum", A, GetIntNum),
    ZQXJS_FN("reload", (CallIf<&A::Reload, zqxJSArgFixedIf>)),
    ZQXJS_FN("reloadTo", (CallIf<&A::ReloadTo, zqxJSArgFixedIf>)),
    ZQXJS_GET("isCharging", A, IsCharging),
    ZQXJS_SET_IF("setCharging", A, SetCharging, zqxJSArgIntIf),
    ZQXJS_GET("getChargeSpeed", A, GetChargeSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setChargeSpeed", A, SetChargeSpeed, zqxJSArgFixedIf),
    ZQXJS_FN("setMark", setMark),
    ZQXJS_SET_IF("removeMark", A, RemoveMark, zqxJSArgIntIf),
    ZQXJS_FN("bindToHud", zqxJSBindToHud<A>),
    ZQXJS_FN("unbindFmHud", zqxJSUnbindFmHud<A>),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameAmmo::kClass = ZQXJS_CLASS("ZQXAmmo");

int ZQXSGameAmmo::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kAmmoFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXSGameAmmo, kClass)
ZQXJS_DEFINE_CREATE(ZQXSGameAmmo, kClass)
ZQXJS_DEFINE_GET(ZQXSGameAmmo, zqx3DJSCX(Env()))
ZQXJS_BOUND_CLASS(ZQXSGameAmmo, ZQXSGameAmmo::kClass);
