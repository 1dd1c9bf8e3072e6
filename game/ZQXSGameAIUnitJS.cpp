// Script class "ZQXSGAIUnit": the user unit's methods, then the AI
// commands, the flags and the settings, and the event constants. A number
// that cannot be read sets nothing; an object that is no unit goes nowhere.
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameAIUnit.h"
#include "ZQXSGameUnitJSCall.h"

namespace {

using U = ZQXSGameAIUnit;

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    return zqxWithGameUnit<U>(argc, vp, body);
}

bool StopMove(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](U& u, JS::CallArgs& args) { args.rval().setInt32(u.StopMove()); });
}

bool AimTarget(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](U& u, JS::CallArgs& args) { args.rval().setInt32(u.AimTarget()); });
}

bool AimPos(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setInt32(u.AimPos(zqxGamePositionArg(cx, args, 0)));
    });
}

bool GotoPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        int distance = u.iGotoDist;
        zqxGameFixedArgOf(cx, args, 1, distance);
        args.rval().setInt32(u.GotoPoint(zqxGamePositionArg(cx, args, 0), distance));
    });
}

bool GotoUnit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setInt32(0);
        ZQXSGameUnit* unit = args.get(0).isObject() ? ZQXSGameUnit::GameUnitOf(&args[0].toObject()) : nullptr;
        if (!unit) return;
        int distance = u.iGotoDist;
        zqxGameFixedArgOf(cx, args, 1, distance);
        u.GotoUnit(unit, distance);
    });
}

const JSFunctionSpec kAIUnitFS[] = {
    JS_FN("stopMove", StopMove, 0, 0),
    JS_FN("aimTarget", AimTarget, 0, 0),
    JS_FN("aimPos", AimPos, 1, 0),
    JS_FN("gotoPoint", GotoPoint, 2, 0),
    JS_FN("gotoUnit", GotoUnit, 2, 0),
    JS_FN("isAimed", (zqxGameGetInt<U, &U::IsAimed>), 0, 0),
    JS_FN("isTargetInRange", (zqxGameGetInt<U, &U::IsTargetInRange>), 0, 0),
    JS_FN("getAutoAim", (zqxGameGetFixed<U, &U::GetAutoAim>), 0, 0),
    JS_FN("setAutoAim", (zqxGameSetFixed<U, &U::SetAutoAim>), 1, 0),
    JS_FN("getAimAngle", (zqxGameGetFixed<U, &U::GetAimAngle>), 0, 0),
    JS_FN("setAimAngle", (zqxGameSetFixed<U, &U::SetAimAngle>), 1, 0),
    JS_FN("getAimRange", (zqxGameGetInt<U, &U::GetAimRange>), 0, 0),
    JS_FN("setAimRange", (zqxGameSetInt<U, &U::SetAimRange>), 1, 0),
    JS_FN("getAAGap", (zqxGameGetFixed<U, &U::GetAAGap>), 0, 0),
    JS_FN("setAAGap", (zqxGameSetFixed<U, &U::SetAAGap>), 1, 0),
    JS_FN("getAARotSpeed", (zqxGameGetFixed<U, &U::GetAARotSpeed>), 0, 0),
    JS_FN("setAARotSpeed", (zqxGameSetFixed<U, &U::SetAARotSpeed>), 1, 0),
    JS_FN("getAARotAcc", (zqxGameGetFixed<U, &U::GetAARotAcc>), 0, 0),
    JS_FN("setAARotAcc", (zqxGameSetFixed<U, &U::SetAARotAcc>), 1, 0),
    JS_FN("getRotEP", (zqxGameGetFixed<U, &U::GetRotEP>), 0, 0),
    JS_FN("setRotEP", (zqxGameSetFixed<U, &U::SetRotEP>), 1, 0),
    JS_FN("getMoveEP", (zqxGameGetFixed<U, &U::GetMoveEP>), 0, 0),
    JS_FN("setMoveEP", (zqxGameSetFixed<U, &U::SetMoveEP>), 1, 0),
    JS_FN("getMoveFrcn", (zqxGameGetFixed<U, &U::GetMoveFrcn>), 0, 0),
    JS_FN("setMoveFrcn", (zqxGameSetFixed<U, &U::SetMoveFrcn>), 1, 0),
    JS_FN("getStopFrcn", (zqxGameGetFixed<U, &U::GetStopFrcn>), 0, 0),
    JS_FN("setStopFrcn", (zqxGameSetFixed<U, &U::SetStopFrcn>), 1, 0),
    JS_FS_END};

// There is no 32.
const ZQXJSIntConstant kAIUnitConstants[] = {
    {"WPARRIVED", U::WPARRIVED},         {"BEENLOCKED", U::BEENLOCKED},         {"WPLOST", U::WPLOST},
    {"AIMEDON", U::AIMEDON},             {"AIMEDOFF", U::AIMEDOFF},             {"TARGETINRANGE", U::TARGETINRANGE},
    {"TARGETOUTRANGE", U::TARGETOUTRANGE}, {"TARGETLOST", U::TARGETLOST}, {"TARGETDOWN", U::TARGETDOWN},
};

} // namespace

const JSClass ZQXSGameAIUnit::kClass = ZQXJS_CLASS("ZQXSGAIUnit");

int ZQXSGameAIUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameUserUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kAIUnitFS);
}

JSObject* ZQXSGameAIUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameAIUnit>(cx, global, kClass));
    if (!proto || ZQXSGameStoneUnit::InitStaticJSValues(cx, proto) != 0 ||
        zqxJSDefineConstants(cx, proto, kAIUnitConstants) != 0)
        return nullptr;
    return proto;
}

JSObject* ZQXSGameAIUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameAIUnit::InitClass);
}
