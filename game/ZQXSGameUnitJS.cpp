// Script class "ZQXSGameUnit": the base unit's methods and the game unit's
// own. `this` must be a live game unit of any unit class; unit arguments
// are checked against the unit class family (anything else counts as null).
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameUnitHP.h"

namespace {

using SGameUnitU = ZQXSGameUnit;

ZQXSGameUnit* SGameUnitUnitArg(const JS::CallArgs& args, unsigned i) {
    return zqxJSNativeArg<ZQXSGameUnit>(args, i);
}

// The description's handlers may drop the unit (it is held).
ZQXJS_METHOD(SGameUnitU, sGameUnitApplyFrom) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}

ZQXJS_METHOD(SGameUnitU, place) {
    ZQXFXVECTOR pos = zqxGamePositionArg(cx, args, 0);
    self->Place(pos, zqxJSArgFixed(cx, args, 1));
    ZQXFXVECTOR placed = {0, 0, 0};
    self->GetPos(placed);
    zqxGameWriteVector(cx, args, 0, placed);
}

// null or undefined: no model.
ZQXJS_METHOD(SGameUnitU, setUnitNode) {
    self->SetUnitNode(args.get(0).isNullOrUndefined() ? ZQXString() : zqxJSArgText(cx, args, 0));
}

template <int (SGameUnitU::*Get)(ZQXFXVECTOR&)>
bool SGameUnitGetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<SGameUnitU>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, SGameUnitU* self) {
        ZQXFXVECTOR v = {0, 0, 0};
        (self->*Get)(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

ZQXJS_METHOD(SGameUnitU, getNode) {
    args.rval().setObjectOrNull(self->GetNode_JS());
}

ZQXJS_METHOD(SGameUnitU, sGameUnitTakeDamage) {
    args.rval().setInt32(self->TakeDamage(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1)));
}

ZQXJS_METHOD(SGameUnitU, getHP) {
    ZQXSGameUnitHP* hp = self->GetHP(zqxJSArgInt(cx, args, 0));
    args.rval().setObjectOrNull(hp ? hp->GetJSObject(1) : nullptr);
}

ZQXJS_METHOD(SGameUnitU, addHP) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->AddHP(cx, desc));
}

ZQXJS_METHOD(SGameUnitU, insertHP) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 1));
    args.rval().setInt32(self->InsertHP(cx, zqxJSArgInt(cx, args, 0), desc));
}

ZQXJS_METHOD(SGameUnitU, getFather) {
    zqxJSPutObject(args, self->GetFather());
}

ZQXJS_METHOD(SGameUnitU, getSubUnitById) {
    zqxJSPutObject(args, self->GetSubUnitById(zqxJSArgInt(cx, args, 0)));
}

ZQXJS_METHOD(SGameUnitU, getSubUnitByName) {
    zqxJSPutObject(args, self->GetSubUnitByName(zqxJSArgText(cx, args, 0)));
}

// The tree methods with one unit argument.
template <int (SGameUnitU::*Op)(ZQXSGameUnit*)> bool TreeOp(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<SGameUnitU>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, SGameUnitU* self) {
        args.rval().setInt32((self->*Op)(SGameUnitUnitArg(args, 0)));
    });
}

ZQXJS_METHOD(SGameUnitU, insertBefore) {
    args.rval().setInt32(self->InsertBefore(SGameUnitUnitArg(args, 0), SGameUnitUnitArg(args, 1)));
}

const JSFunctionSpec kGameUnitFS[] = {
    JS_FN("applyFrom", sGameUnitApplyFrom, 0, 0),
    JS_FN("place", place, 0, 0),
    JS_FN("setUnitNode", setUnitNode, 0, 0),
    ZQXJS_SET("setHeadDit", SGameUnitU, SetHeadDit, ZQXJSHudFixed),
    ZQXJS_GET("getHeadDit", SGameUnitU, GetHeadDit, ZQXJSHudFixed),
    JS_FN("getHeadDitV", SGameUnitGetVector<&SGameUnitU::GetHeadDitV>, 0, 0),
    JS_FN("getSpeed", SGameUnitGetVector<&SGameUnitU::GetSpeed>, 0, 0),
    JS_FN("getNode", getNode, 0, 0),
    JS_FN("takeDamage", sGameUnitTakeDamage, 0, 0),
    ZQXJS_CALL("getHPByType", SGameUnitU, GetHPByType),
    ZQXJS_CALL("getHPByTag", SGameUnitU, GetHPByTag),
    JS_FN("getHP", getHP, 0, 0),
    JS_FN("addHP", addHP, 0, 0),
    JS_FN("insertHP", insertHP, 0, 0),
    JS_FN("getFather", getFather, 0, 0),
    JS_FN("getSubUnitById", getSubUnitById, 0, 0),
    JS_FN("getSubUnitByName", getSubUnitByName, 0, 0),
    JS_FN("appendChild", TreeOp<&SGameUnitU::AppendChild>, 0, 0),
    JS_FN("insertBefore", insertBefore, 0, 0),
    JS_FN("removeChild", TreeOp<&SGameUnitU::RemoveChild>, 0, 0),
    JS_FN("hasChild", TreeOp<&SGameUnitU::HasChild>, 0, 0),
    ZQXJS_CALL("getAniRange", SGameUnitU, GetAniRange),
    ZQXJS_CALL("setAniFrame", SGameUnitU, SetAniFrame),
    ZQXJS_CALL("startAni", SGameUnitU, StartAni),
    ZQXJS_CALL("stopAni", SGameUnitU, StopAni),
    ZQXJS_CALL("setNetworkHost", SGameUnitU, SetNetworkHost),
    ZQXJS_CALL("isNetworkHost", SGameUnitU, IsNetworkHost),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUnit::kClass = ZQXJS_CLASS("ZQXSGameUnit");

int ZQXSGameUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kGameUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameUnit, nullptr)
ZQXJS_BOUND_CLASS(ZQXSGameUnit, ZQXSGameUnit::kClass);

ZQXSGameUnit* ZQXSGameUnit::GameUnitOf(JSObject* obj) {
    return dynamic_cast<ZQXSGameUnit*>(UnitOf(obj));
}
