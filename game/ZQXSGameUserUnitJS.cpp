// Script class "ZQXSGUserUnit": the stone unit's methods, then the gear
// engine, the rotation, the target and the arms. A number that cannot be
// read sets nothing; an object that is no unit leaves the target as it is.
#include "ZQX3DJSHandler.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameUserUnit.h"

ZQXJS_TRAITS(ZQXSGameUserUnit, ZQXJSDerivedTraits<ZQXSGameUserUnit, ZQX3DGameUnit>);

namespace {

using SGameUserUnitU = ZQXSGameUserUnit;

JSObject* ObjectOf(ZQXSGameUnit* unit) {
    return unit ? unit->GetJSObject(1) : nullptr;
}

ZQXJS_METHOD(SGameUserUnitU, getEngine) {
    args.rval().setObjectOrNull(self->GetEngine());
}

ZQXJS_METHOD(SGameUserUnitU, sGameUserUnitGetTarget) {
    args.rval().setObjectOrNull(ObjectOf(self->GetTarget()));
}

// No object: no target.
ZQXJS_METHOD(SGameUserUnitU, setTarget) {
    if (!zqxJSArgObject(args, 0)) {
        self->SetTarget(nullptr);
        return;
    }
    if (ZQXSGameUnit* target = zqxJSNativeArg<ZQXSGameUnit>(args, 0)) self->SetTarget(target);
}

// null unless the mask and range (and a minimum cosine given) are read;
// no minimum cosine is 0.
ZQXJS_METHOD(SGameUserUnitU, lockTarget) {
    int mask = 0, range = 0, minCos2 = 0;
    args.rval().setNull();
    if (!zqxJSArgIntIf(cx, args, 0, mask) || !zqxJSArgFixedIf(cx, args, 1, range)) return;
    if (!zqxJSArgValue(args, 2).isUndefined() && !zqxJSArgFixedIf(cx, args, 2, minCos2)) return;
    args.rval().setObjectOrNull(ObjectOf(self->LockTarget(mask, range, minCos2)));
}

const JSFunctionSpec kUserUnitFS[] = {
    ZQXJS_FN("getEngine", getEngine),
    ZQXJS_GET("getRotSpeed", SGameUserUnitU, GetRotSpeed, ZQXJSHudFixed),
    ZQXJS_GET("getTgtRotSpeed", SGameUserUnitU, GetTgtRotSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setTgtRotSpeed", SGameUserUnitU, SetTgtRotSpeed, zqxJSArgFixedIf),
    ZQXJS_GET("getAccRotSpeed", SGameUserUnitU, GetAccRotSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setAccRotSpeed", SGameUserUnitU, SetAccRotSpeed, zqxJSArgFixedIf),
    ZQXJS_FN("getTarget", sGameUserUnitGetTarget),
    ZQXJS_FN("setTarget", setTarget),
    ZQXJS_FN("lockTarget", lockTarget),
    ZQX_WARMAC_ARMS_FS(SGameUserUnitU),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUserUnit::kClass = ZQXJS_CLASS("ZQXSGUserUnit");

int ZQXSGameUserUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameStoneUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kUserUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameUserUnit, &ZQXSGameStoneUnit::InitStaticJSValues)
ZQXJS_BOUND_CLASS(ZQXSGameUserUnit, ZQXSGameUserUnit::kClass);
