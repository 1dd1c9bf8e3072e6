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

// The result converts to a plain unit pointer, which the tree methods receive as null for an
// unsuitable argument.
ZQXJSArgNative<ZQXSGameUnit> SGameUnitUnitArg(const JS::CallArgs& args, unsigned i) {
    return zqxJSNativeArg<ZQXSGameUnit>(args, i);
}

// The description's handlers may drop the unit (it is held).
ZQXJS_METHOD(SGameUnitU, sGameUnitApplyFrom) {
    // Rooted because building nodes and sub-units can trigger a collection. ApplyFrom deletes the
    // keys it has read from the object it is given; -1 is also its own answer on failure.
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}

ZQXJS_METHOD(SGameUnitU, place) {
    ZQXFXVECTOR pos = zqxJSArgPoint(cx, args, 0);
    self->Place(pos, zqxJSArgFixed(cx, args, 1));
    // Argument 0 is both input and output: the position is read back from the unit, so the
    // script's vector shows what the unit stored.
    ZQXFXVECTOR placed = {0, 0, 0};
    self->GetPos(placed);
    zqxJSFillVectorArg(cx, args, 0, placed);
}

// null or undefined: no model.
ZQXJS_METHOD(SGameUnitU, setUnitNode) {
    // The test keeps null from being converted to text and used as a URL. The empty URL still goes
    // through SetUnitNode, which drops the current node before it makes another.
    self->SetUnitNode(zqxJSArgValue(args, 0).isNullOrUndefined() ? ZQXString() : zqxJSArgText(cx, args, 0));
}

template <int (SGameUnitU::*Get)(ZQXFXVECTOR&)>
bool SGameUnitGetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<SGameUnitU>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, SGameUnitU* self) {
        // The vector is handed back by filling argument 0, not as a return value. It starts at
        // zero, so a getter that writes nothing gives a zero vector.
        ZQXFXVECTOR v = {0, 0, 0};
        (self->*Get)(v);
        zqxJSFillVectorArg(cx, args, 0, v);
    });
}

ZQXJS_METHOD(SGameUnitU, getNode) {
    // A unit without a model node gives null. Setting a new node replaces the old one, so an
    // object fetched earlier no longer stands for the unit's model.
    args.rval().setObjectOrNull(self->GetNode_JS());
}

ZQXJS_METHOD(SGameUnitU, sGameUnitTakeDamage) {
    // The damage comes in as 16.16, but the result goes out as the plain integer the unit returns,
    // unlike takeDamage of the hit-point record, which converts its result from 16.16.
    args.rval().setInt32(self->TakeDamage(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1)));
}

ZQXJS_METHOD(SGameUnitU, getHP) {
    ZQXSGameUnitHP* hp = self->GetHP(zqxJSArgInt(cx, args, 0));
    args.rval().setObjectOrNull(hp ? hp->GetJSObject(1) : nullptr);
}

ZQXJS_METHOD(SGameUnitU, addHP) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    // There is no test for a missing description, unlike in applyFrom: a null object is passed on
    // to AddHP.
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
    // The method is a template argument because a script native is a plain function pointer and
    // cannot carry state; each instance is a native of its own.
    return zqxJSWith<SGameUnitU>(cx, argc, vp, [](JSContext*, const JS::CallArgs& args, SGameUnitU* self) {
        args.rval().setInt32((self->*Op)(SGameUnitUnitArg(args, 0)));
    });
}

ZQXJS_METHOD(SGameUnitU, insertBefore) {
    args.rval().setInt32(self->InsertBefore(SGameUnitUnitArg(args, 0), SGameUnitUnitArg(args, 1)));
}

// The engine reads the table up to JS_FS_END, so new entries go before it. Entries with
// ZQXJSHudFixed exchange 16.16 values with scripts as numbers.
const JSFunctionSpec kGameUnitFS[] = {
    ZQXJS_FN("applyFrom", sGameUnitApplyFrom),
    ZQXJS_FN("place", place),
    ZQXJS_FN("setUnitNode", setUnitNode),
    ZQXJS_SET("setHeadDit", SGameUnitU, SetHeadDit, ZQXJSHudFixed),
    ZQXJS_GET("getHeadDit", SGameUnitU, GetHeadDit, ZQXJSHudFixed),
    ZQXJS_FN("getHeadDitV", SGameUnitGetVector<&SGameUnitU::GetHeadDitV>),
    ZQXJS_FN("getSpeed", SGameUnitGetVector<&SGameUnitU::GetSpeed>),
    ZQXJS_FN("getNode", getNode),
    ZQXJS_FN("takeDamage", sGameUnitTakeDamage),
    ZQXJS_CALL("getHPByType", SGameUnitU, GetHPByType),
    ZQXJS_CALL("getHPByTag", SGameUnitU, GetHPByTag),
    ZQXJS_FN("getHP", getHP),
    ZQXJS_FN("addHP", addHP),
    ZQXJS_FN("insertHP", insertHP),
    ZQXJS_FN("getFather", getFather),
    ZQXJS_FN("getSubUnitById", getSubUnitById),
    ZQXJS_FN("getSubUnitByName", getSubUnitByName),
    ZQXJS_FN("appendChild", TreeOp<&SGameUnitU::AppendChild>),
    ZQXJS_FN("insertBefore", insertBefore),
    ZQXJS_FN("removeChild", TreeOp<&SGameUnitU::RemoveChild>),
    ZQXJS_FN("hasChild", TreeOp<&SGameUnitU::HasChild>),
    ZQXJS_CALL("getAniRange", SGameUnitU, GetAniRange),
    ZQXJS_CALL_SET("setAniFrame", SGameUnitU, SetAniFrame),
    ZQXJS_CALL("startAni", SGameUnitU, StartAni),
    ZQXJS_CALL("stopAni", SGameUnitU, StopAni),
    ZQXJS_CALL_SET("setNetworkHost", SGameUnitU, SetNetworkHost),
    ZQXJS_CALL("isNetworkHost", SGameUnitU, IsNetworkHost),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUnit::kClass = ZQXJS_CLASS("ZQXSGameUnit");

int ZQXSGameUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // The base unit registers its functions first and this table is added to the same instance
    // set, so scripts find both on one object.
    ZQX3DGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kGameUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameUnit, nullptr)
ZQXJS_BOUND_CLASS(ZQXSGameUnit, ZQXSGameUnit::kClass);
