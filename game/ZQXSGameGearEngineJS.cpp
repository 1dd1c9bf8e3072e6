// Script class "ZQXGearEngine": a driven unit's engine and gearbox. An
// object whose engine has gone does nothing and returns nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameValueSourceJS.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameGearEngine.h"
#include "ZQXSGameUnit.h"

namespace {

// A description's getters run script that may drop the unit the engine is
// part of: the unit is held.
ZQX3DGameUnit* SGameGearEngineOwner(ZQXSGameGearEngine* engine) {
    return engine->lpOwner;
}

} // namespace

ZQXJS_TRAITS(ZQXSGameGearEngine,
             ZQXJSSlotTraits<ZQXSGameGearEngine, ZQXSGameGearEngine::kClass,
                             ZQXGameOwnedHold<ZQXSGameGearEngine, &SGameGearEngineOwner>>);

namespace {

using E = ZQXSGameGearEngine;

// A throttle that is no number changes nothing (logged).
ZQXJS_METHOD(E, setPowerLevel) {
    args.rval().setInt32(0);
    if (zqxJSArgValue(args, 0).isNumber())
        args.rval().setInt32(self->SetPowerLevel(zqxJSArgFixed(cx, args, 0)));
    else
        zqxJSReportArgValue(cx, zqxJSArgValue(args, 0), "a number (only a number counts)", "nothing changed");
}

// A gear that is no whole number changes nothing (logged).
ZQXJS_METHOD(E, shiftTo) {
    int gear = -1;
    if (!zqxJSIsScriptInt(zqxJSArgValue(args, 0), gear))
        zqxJSReportArgValue(cx, zqxJSArgValue(args, 0), "a whole gear number", "nothing changed");
    args.rval().setInt32(self->ShiftTo(gear));
}

// No script object stands for a 3D environment, so whatever is passed the
// engine keeps the one it has.
ZQXJS_METHOD(E, reset) {
    args.rval().setInt32(self->Reset(self->lpEnv));
}

// Without a description nothing changes (ApplyFrom would reset).
ZQXJS_METHOD(E, sGameGearEngineApplyFrom) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : 0);
}

const JSFunctionSpec kEngineFS[] = {ZQXJS_FN("applyFrom", sGameGearEngineApplyFrom),
                                    ZQXJS_FN("reset", reset),
                                    ZQXJS_FN("setPowerLevel", setPowerLevel),
                                    ZQXJS_GET("getPowerLevel", E, GetPowerLevel, ZQXJSHudFixed),
                                    ZQXJS_FN("shiftTo", shiftTo),
                                    ZQXJS_CALL("gearUp", E, GearUp),
                                    ZQXJS_CALL("gearDown", E, GearDown),
                                    ZQXJS_GET("getCurPower", E, GetCurPower, ZQXJSHudFixed),
                                    ZQXJS_GET("getCurGear", E, GetCurGear),
                                    ZQXJS_GET("getCurRPM", E, GetCurRPM, ZQXJSHudFixed),
                                    ZQXJS_FN("bindToHud", zqxJSBindToHud<E>),
                                    ZQXJS_FN("unbindFmHud", zqxJSUnbindFmHud<E>),
                                    JS_FS_END};

} // namespace

const JSClass ZQXSGameGearEngine::kClass = ZQXJS_CLASS("ZQXGearEngine");

int ZQXSGameGearEngine::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kEngineFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXSGameGearEngine, kClass)
ZQXJS_DEFINE_CREATE(ZQXSGameGearEngine, kClass)
ZQXJS_DEFINE_GET(ZQXSGameGearEngine, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQXSGameGearEngine, ZQXSGameGearEngine::kClass);
