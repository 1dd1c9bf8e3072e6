// Script class "ZQXSGTowerUnit": the sub-node unit's methods, then the
// rotation, synchronisation, arms and target methods. Number setters take
// script numbers to 16.16 and their "raw" getters give the stored 16.16
// integer back. An argument that is missing or cannot be converted (a
// number that is NaN, an object where a unit is expected) changes nothing.
// `this` must be a live tower.
#include <cmath>

#include "ZQX3DJSHandler.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameTowerUnit.h"

ZQXJS_TRAITS(ZQXSGameTowerUnit, ZQXJSDerivedTraits<ZQXSGameTowerUnit, ZQX3DGameUnit>);

namespace {

using T = ZQXSGameTowerUnit;

// The tower's numbers keep their field unless given a number (NaN too:
// undefined, text that is no number, an object), where the other units read
// NaN as 0 (zqxJSArgFixedIf).

ZQXJS_METHOD(T, setDCSyncRot) {
    int on, frames, gap;
    if (zqxJSArgIntIf(cx, args, 0, on) && zqxJSArgIntIf(cx, args, 1, frames) && zqxJSArgNumberFixedIf(cx, args, 2, gap))
        self->SetDCSyncRot(on, frames, gap);
}

ZQXJS_METHOD(T, getTarget) {
    zqxJSPutObject(args, self->GetTarget());
}

ZQXJS_METHOD(T, lockTgt) {
    int mask;
    zqxJSPutObject(args, zqxJSArgIntIf(cx, args, 0, mask) ? self->LockTgt(mask) : nullptr);
}

// null or undefined: locked with no target (0); anything but a game unit
// otherwise: -1, nothing changed.
ZQXJS_METHOD(T, lockOnTgt) {
    ZQXSGameUnit* unit = zqxJSNativeArg<ZQXSGameUnit>(args, 0);
    args.rval().setInt32(unit || zqxJSArgValue(args, 0).isNullOrUndefined() ? self->LockOnTgt(unit) : -1);
}

const JSFunctionSpec kTowerFS[] = {
    ZQXJS_SET_IF("setRotMode", T, SetRotMode, zqxJSArgIntIf),
    ZQXJS_GET("getRotMode", T, GetRotMode),
    ZQXJS_SET_IF("setAimedAngle", T, SetAimedAngle, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getAimedAngle", T, GetAimedAngle),
    ZQXJS_SET_IF("setLockRange", T, SetLockRange, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getLockRange", T, GetLockRange),
    ZQXJS_SET_IF("setCurAngle", T, SetCurAngle, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getCurAngle", T, GetCurAngle),
    ZQXJS_SET_IF("setMaxRotSpeed", T, SetMaxRotSpeed, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getMaxRotSpeed", T, GetMaxRotSpeed),
    ZQXJS_SET_IF("setAccRotSpeed", T, SetAccRotSpeed, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getAccRotSpeed", T, GetAccRotSpeed),
    ZQXJS_SET_IF("setTgtRotSpeed", T, SetTgtRotSpeed, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getTgtRotSpeed", T, GetTgtRotSpeed),
    ZQXJS_SET_IF("setCurRotSpeed", T, SetCurRotSpeed, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getCurRotSpeed", T, GetCurRotSpeed),
    ZQXJS_SET_IF("setTgtRotAng", T, SetTgtRotAng, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getTgtRotAng", T, GetTgtRotAng, ZQXJSHudFixed),
    ZQXJS_SET_IF("setTgtAngle", T, SetTgtAngle, zqxJSArgNumberFixedIf),
    ZQXJS_GET("getTgtAngle", T, GetTgtAngle, ZQXJSHudFixed),
    ZQXJS_FN("setDCSyncRot", setDCSyncRot),
    ZQXJS_GET("isDCSyncRot", T, IsDCSyncRot),
    ZQXJS_GET("getDCSyncRotFrame", T, GetDCSyncRotFrame),
    ZQXJS_GET("getDCSyncRotGap", T, GetDCSyncRotGap),
    ZQX_WARMAC_ARMS_FS(T),
    ZQXJS_FN("getTarget", getTarget),
    ZQXJS_FN("lockTgt", lockTgt),
    ZQXJS_FN("lockOnTgt", lockOnTgt),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameTowerUnit::kClass = ZQXJS_CLASS("ZQXSGTowerUnit");

int ZQXSGameTowerUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // "applyFrom" is the sub-node unit's: it runs the tower's ApplyFrom.
    ZQXSGameSubNodeUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTowerFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameTowerUnit, &InitStaticJSValues)
ZQXJS_BOUND_CLASS(ZQXSGameTowerUnit, ZQXSGameTowerUnit::kClass);
