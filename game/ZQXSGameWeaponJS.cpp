// Script class "ZQXWeapon": fire switch, tags, callback flags, reload and
// shot, HUD binding, and the FLAG_ and EVENT_ constants. A weapon that has
// been deleted leaves an object whose methods do nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameValueSourceJS.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameWeapon.h"
#include "ZQXWarMac.h"

namespace {

// Firing runs the weapon's events and its bullets' hits, which may drop
// the armed unit and so the weapon: the unit is held.
ZQX3DGameUnit* SGameWeaponOwner(ZQXSGameWeapon* weapon) {
    return weapon->lpWarMac ? weapon->lpWarMac->GetWarMacOwnerUnit() : nullptr;
}

} // namespace

ZQXJS_TRAITS(ZQXSGameWeapon, ZQXJSSlotTraits<ZQXSGameWeapon, ZQXSGameWeapon::kClass,
                                             ZQXGameOwnedHold<ZQXSGameWeapon, &SGameWeaponOwner>>);

namespace {

using W = ZQXSGameWeapon;

// No tag is tag 0; a tag that cannot be read switches nothing.
ZQXJS_METHOD(W, fireOn) {
    int tag = 0;
    if (!zqxJSArgValue(args, 0).isUndefined() && !zqxJSArgIntIf(cx, args, 0, tag)) return;
    args.rval().setInt32(self->FireOn(tag));
}

const JSFunctionSpec kWeaponFS[] = {
    ZQXJS_FN("fireOn", fireOn),
    ZQXJS_CALL("fireOff", W, FireOff),
    ZQXJS_GET("getTag", W, GetTag),
    ZQXJS_SET_IF("setTag", W, SetTag, zqxJSArgIntIf),
    ZQXJS_GET("getFireTag", W, GetFireTag),
    ZQXJS_SET_IF("setFireTag", W, SetFireTag, zqxJSArgIntIf),
    ZQXJS_GET("getCallbacks", W, GetCallbacks),
    ZQXJS_SET_IF("setCallbacks", W, SetCallbacks, zqxJSArgIntIf),
    ZQXJS_CALL("isCanFire", W, IsCanFire),
    ZQXJS_CALL("reloadClip", W, ReloadClip),
    ZQXJS_CALL("shoot", W, Shoot),
    ZQXJS_FN("bindToHud", zqxJSBindToHud<W>),
    ZQXJS_FN("unbindFmHud", zqxJSUnbindFmHud<W>),
    JS_FS_END};

const ZQXJSIntConstant kWeaponConstants[] = {
    {"FLAG_LASTBURST", W::FLAG_LASTBURST}, {"FLAG_SHOOT", W::FLAG_SHOOT},
    {"FLAG_NOAMMO", W::FLAG_NOAMMO},       {"FLAG_RELOAD", W::FLAG_RELOAD},
    {"FLAG_CANTFIRE", W::FLAG_CANTFIRE},   {"EVENT_LASTBURST", W::EVENT_LASTBURST},
    {"EVENT_SHOOT", W::EVENT_SHOOT},       {"EVENT_NOAMMO", W::EVENT_NOAMMO},
    {"EVENT_RELOAD", W::EVENT_RELOAD},     {"EVENT_NOTARGET", W::EVENT_NOTARGET},
    {"EVENT_TOOFAR", W::EVENT_TOOFAR},     {"EVENT_TOONEAR", W::EVENT_TOONEAR},
    {"EVENT_NOANGLE", W::EVENT_NOANGLE},   {"EVENT_FIREOFF", W::EVENT_FIREOFF},
};

} // namespace

const JSClass ZQXSGameWeapon::kClass = ZQXJS_CLASS("ZQXWeapon");

int ZQXSGameWeapon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kWeaponFS);
}

int ZQXSGameWeapon::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    return zqxJSDefineConstants(cx, proto, kWeaponConstants);
}

JSObject* ZQXSGameWeapon::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameWeapon>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

ZQXJS_DEFINE_CREATE(ZQXSGameWeapon, kClass)
ZQXJS_DEFINE_GET(ZQXSGameWeapon, zqx3DJSCX(lpEnv ? lpEnv->lp3DEnv : nullptr))
ZQXJS_BOUND_CLASS(ZQXSGameWeapon, ZQXSGameWeapon::kClass);
