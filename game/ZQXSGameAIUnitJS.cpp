// Script class "ZQXSGAIUnit": the user unit's methods, then the AI
// commands, the flags and the settings, and the event constants. A number
// that cannot be read sets nothing; an object that is no unit goes nowhere.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameAIUnit.h"

ZQXJS_TRAITS(ZQXSGameAIUnit, ZQXJSDerivedTraits<ZQXSGameAIUnit, ZQX3DGameUnit>);

namespace {

using U = ZQXSGameAIUnit;

ZQXJS_METHOD(U, aimPos) {
    args.rval().setInt32(self->AimPos(zqxGamePositionArg(cx, args, 0)));
}

// Without a readable distance the unit's own goto distance.
ZQXJS_METHOD(U, gotoPoint) {
    int distance = self->iGotoDist;
    zqxJSArgFixedIf(cx, args, 1, distance);
    args.rval().setInt32(self->GotoPoint(zqxGamePositionArg(cx, args, 0), distance));
}

ZQXJS_METHOD(U, gotoUnit) {
    args.rval().setInt32(0);
    ZQXSGameUnit* unit = zqxJSNativeArg<ZQXSGameUnit>(args, 0);
    if (!unit) return;
    int distance = self->iGotoDist;
    zqxJSArgFixedIf(cx, args, 1, distance);
    self->GotoUnit(unit, distance);
}

const JSFunctionSpec kAIUnitFS[] = {
    ZQXJS_CALL("stopMove", U, StopMove, 0),
    ZQXJS_CALL("aimTarget", U, AimTarget, 0),
    JS_FN("aimPos", aimPos, 1, 0),
    JS_FN("gotoPoint", gotoPoint, 2, 0),
    JS_FN("gotoUnit", gotoUnit, 2, 0),
    ZQXJS_GET("isAimed", U, IsAimed),
    ZQXJS_GET("isTargetInRange", U, IsTargetInRange),
    ZQXJS_GET("getAutoAim", U, GetAutoAim, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAutoAim", U, SetAutoAim, zqxJSArgFixedIf),
    ZQXJS_GET("getAimAngle", U, GetAimAngle, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAimAngle", U, SetAimAngle, zqxJSArgFixedIf),
    ZQXJS_GET("getAimRange", U, GetAimRange),
    ZQXJS_SET_IF("setAimRange", U, SetAimRange, zqxJSArgIntIf),
    ZQXJS_GET("getAAGap", U, GetAAGap, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAAGap", U, SetAAGap, zqxJSArgFixedIf),
    ZQXJS_GET("getAARotSpeed", U, GetAARotSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAARotSpeed", U, SetAARotSpeed, zqxJSArgFixedIf),
    ZQXJS_GET("getAARotAcc", U, GetAARotAcc, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAARotAcc", U, SetAARotAcc, zqxJSArgFixedIf),
    ZQXJS_GET("getRotEP", U, GetRotEP, ZQXJSHudFixed),
    ZQXJS_SET_IF("setRotEP", U, SetRotEP, zqxJSArgFixedIf),
    ZQXJS_GET("getMoveEP", U, GetMoveEP, ZQXJSHudFixed),
    ZQXJS_SET_IF("setMoveEP", U, SetMoveEP, zqxJSArgFixedIf),
    ZQXJS_GET("getMoveFrcn", U, GetMoveFrcn, ZQXJSHudFixed),
    ZQXJS_SET_IF("setMoveFrcn", U, SetMoveFrcn, zqxJSArgFixedIf),
    ZQXJS_GET("getStopFrcn", U, GetStopFrcn, ZQXJSHudFixed),
    ZQXJS_SET_IF("setStopFrcn", U, SetStopFrcn, zqxJSArgFixedIf),
    JS_FS_END};

// There is no 32.
const ZQXJSIntConstant kAIUnitConstants[] = {
    {"WPARRIVED", U::WPARRIVED},         {"BEENLOCKED", U::BEENLOCKED},         {"WPLOST", U::WPLOST},
    {"AIMEDON", U::AIMEDON},             {"AIMEDOFF", U::AIMEDOFF},             {"TARGETINRANGE", U::TARGETINRANGE},
    {"TARGETOUTRANGE", U::TARGETOUTRANGE}, {"TARGETLOST", U::TARGETLOST}, {"TARGETDOWN", U::TARGETDOWN},
};

// The stone unit's constants, then the events.
int AIStatics(JSContext* cx, JS::HandleObject proto) {
    if (ZQXSGameStoneUnit::InitStaticJSValues(cx, proto) != 0) return -1;
    return zqxJSDefineConstants(cx, proto, kAIUnitConstants);
}

} // namespace

const JSClass ZQXSGameAIUnit::kClass = ZQXJS_CLASS("ZQXSGAIUnit");

int ZQXSGameAIUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameUserUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kAIUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameAIUnit, &AIStatics)
ZQXJS_BOUND_CLASS(ZQXSGameAIUnit, ZQXSGameAIUnit::kClass);
