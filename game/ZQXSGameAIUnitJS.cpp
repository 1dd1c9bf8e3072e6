// Script class "ZQXSGAIUnit": the user unit's methods, then the AI
// commands, the flags and the settings, and the event constants. A number
// that cannot be read sets nothing; an object that is no unit goes nowhere.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameAIUnit.h"

// Stands outside the unnamed namespace and ahead of the methods, which reach their unit through
// these traits.
ZQXJS_TRAITS(ZQXSGameAIUnit, ZQXJSDerivedTraits<ZQXSGameAIUnit, ZQX3DGameUnit>);

namespace {

using SGameAIUnitU = ZQXSGameAIUnit;

// AimPos copies the point, switches to MODE_AIMPOS and clears both aim flags, so isAimed and
// isTargetInRange answer 0 right after this call.
ZQXJS_METHOD(SGameAIUnitU, aimPos) {
    args.rval().setInt32(self->AimPos(zqxJSArgPoint(cx, args, 0)));
}

// Without a readable distance the unit's own goto distance.
ZQXJS_METHOD(SGameAIUnitU, gotoPoint) {
    // This is the distance of the last goto, since GotoPoint and GotoUnit store theirs: after
    // gotoPoint(p, 3), a plain gotoPoint(q) also stops at 3. A position message leaves iNetRange
    // here in the same way.
    int distance = self->iGotoDist;
    zqxJSArgFixedIf(cx, args, 1, distance);
    args.rval().setInt32(self->GotoPoint(zqxJSArgPoint(cx, args, 0), distance));
}

ZQXJS_METHOD(SGameAIUnitU, gotoUnit) {
    // The result is set first, so a call without a usable unit also returns 0; a script cannot
    // tell from it whether the order was taken.
    args.rval().setInt32(0);
    auto unit = zqxJSNativeArg<ZQXSGameUnit>(args, 0); // held: the distance's valueOf may remove it
    if (!unit) return;
    int distance = self->iGotoDist;
    zqxJSArgFixedIf(cx, args, 1, distance);
    self->GotoUnit(unit, distance);
}

// A setting's getter and setter must agree on the number form: ZQXJSHudFixed goes with
// zqxJSArgFixedIf for fractions, while the aim range is a plain integer both ways. A mismatched
// pair would hand a script a value it could not set back.
const JSFunctionSpec kAIUnitFS[] = {
    ZQXJS_CALL("stopMove", SGameAIUnitU, StopMove),
    ZQXJS_CALL("aimTarget", SGameAIUnitU, AimTarget),
    ZQXJS_FN("aimPos", aimPos),
    ZQXJS_FN("gotoPoint", gotoPoint),
    ZQXJS_FN("gotoUnit", gotoUnit),
    ZQXJS_GET("isAimed", SGameAIUnitU, IsAimed),
    ZQXJS_GET("isTargetInRange", SGameAIUnitU, IsTargetInRange),
    ZQXJS_GET("getAutoAim", SGameAIUnitU, GetAutoAim, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAutoAim", SGameAIUnitU, SetAutoAim, zqxJSArgFixedIf),
    ZQXJS_GET("getAimAngle", SGameAIUnitU, GetAimAngle, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAimAngle", SGameAIUnitU, SetAimAngle, zqxJSArgFixedIf),
    ZQXJS_GET("getAimRange", SGameAIUnitU, GetAimRange),
    ZQXJS_SET_IF("setAimRange", SGameAIUnitU, SetAimRange, zqxJSArgIntIf),
    ZQXJS_GET("getAAGap", SGameAIUnitU, GetAAGap, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAAGap", SGameAIUnitU, SetAAGap, zqxJSArgFixedIf),
    ZQXJS_GET("getAARotSpeed", SGameAIUnitU, GetAARotSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAARotSpeed", SGameAIUnitU, SetAARotSpeed, zqxJSArgFixedIf),
    ZQXJS_GET("getAARotAcc", SGameAIUnitU, GetAARotAcc, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAARotAcc", SGameAIUnitU, SetAARotAcc, zqxJSArgFixedIf),
    ZQXJS_GET("getRotEP", SGameAIUnitU, GetRotEP, ZQXJSHudFixed),
    ZQXJS_SET_IF("setRotEP", SGameAIUnitU, SetRotEP, zqxJSArgFixedIf),
    ZQXJS_GET("getMoveEP", SGameAIUnitU, GetMoveEP, ZQXJSHudFixed),
    ZQXJS_SET_IF("setMoveEP", SGameAIUnitU, SetMoveEP, zqxJSArgFixedIf),
    ZQXJS_GET("getMoveFrcn", SGameAIUnitU, GetMoveFrcn, ZQXJSHudFixed),
    ZQXJS_SET_IF("setMoveFrcn", SGameAIUnitU, SetMoveFrcn, zqxJSArgFixedIf),
    ZQXJS_GET("getStopFrcn", SGameAIUnitU, GetStopFrcn, ZQXJSHudFixed),
    ZQXJS_SET_IF("setStopFrcn", SGameAIUnitU, SetStopFrcn, zqxJSArgFixedIf),
    JS_FS_END};

// There is no 32.
const ZQXJSIntConstant kAIUnitConstants[] = {
    {"WPARRIVED", SGameAIUnitU::WPARRIVED},
    {"BEENLOCKED", SGameAIUnitU::BEENLOCKED},
    {"WPLOST", SGameAIUnitU::WPLOST},
    {"AIMEDON", SGameAIUnitU::AIMEDON},
    {"AIMEDOFF", SGameAIUnitU::AIMEDOFF},
    {"TARGETINRANGE", SGameAIUnitU::TARGETINRANGE},
    {"TARGETOUTRANGE", SGameAIUnitU::TARGETOUTRANGE},
    {"TARGETLOST", SGameAIUnitU::TARGETLOST},
    {"TARGETDOWN", SGameAIUnitU::TARGETDOWN},
};

// The stone unit's constants, then the events.
int AIStatics(JSContext* cx, JS::HandleObject proto) {
    // If the inherited constants fail, -1 is returned before any event constant is defined.
    if (ZQXSGameStoneUnit::InitStaticJSValues(cx, proto) != 0) return -1;
    return zqxJSDefineConstants(cx, proto, kAIUnitConstants);
}

} // namespace

const JSClass ZQXSGameAIUnit::kClass = ZQXJS_CLASS("ZQXSGAIUnit");

int ZQXSGameAIUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The user unit's functions are added first, then the AI table. Nothing of the AI unit's own
    // goes into statics, because the event constants are defined by AIStatics.
    ZQXSGameUserUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kAIUnitFS);
}

// AIStatics is passed in here; without it scripts would lack the names of the event numbers that
// "onAIEvent" receives.
ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameAIUnit, &AIStatics)
ZQXJS_BOUND_CLASS(ZQXSGameAIUnit, ZQXSGameAIUnit::kClass);
