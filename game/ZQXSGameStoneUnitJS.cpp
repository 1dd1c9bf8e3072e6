// Script class "ZQXSGStoneUnit": the game unit's and the static unit's
// methods, then the speed, friction, acceleration, spin-to-speed and move
// synchronisation methods, with the move-event constants. A vector argument
// that is no array, or a number or integer that cannot be converted, sets
// nothing; "get" methods with a vector argument fill the array given.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameStoneUnit.h"

// Binds the moving unit's native methods to script. Each wrapper converts its script arguments,
// calls one method on the native unit and, where there is a result, hands it back. Two templates
// turn member-function pointers into vector setters and getters, while setters needing a return
// value or current values as defaults are written out. The function and constant tables gather
// these, and the two setup methods at the end add them after the static unit's own entries.
ZQXJS_TRAITS(ZQXSGameStoneUnit, ZQXJSDerivedTraits<ZQXSGameStoneUnit, ZQX3DGameUnit>);

namespace {

using SGameStoneUnitU = ZQXSGameStoneUnit;

// A vector setter: nothing without an array.
template <int (SGameStoneUnitU::*Set)(const ZQXFXVECTOR&)>
bool SetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    // Set is a template argument, so the lambda needs no capture and each instantiation is a plain
    // function that the method table can hold. The int result of the setter is dropped.
    return zqxJSWith<SGameStoneUnitU>(cx, argc, vp,
                                      [](JSContext* cx, const JS::CallArgs& args, SGameStoneUnitU* self) {
                                          ZQXFXVECTOR v = {0, 0, 0};
                                          if (zqxJSArgVector(cx, args, 0, v)) (self->*Set)(v);
                                      });
}

ZQXJS_METHOD(SGameStoneUnitU, sGameStoneUnitSetSpeed) {
    ZQXFXVECTOR v = {0, 0, 0};
    // Unlike the methods made by SetVector, this one returns 0 to the script, whether or not the
    // vector was read.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetSpeed(v);
    args.rval().setInt32(0);
}

// Gaps and factors change together or not at all. Both vectors start from the unit's current
// values, so whatever a conversion leaves unwritten keeps its present setting.
ZQXJS_METHOD(SGameStoneUnitU, setExFrcn) {
    ZQXFXVECTOR gaps = {0, 0, 0}, factors = {0, 0, 0};
    self->GetExFrcnGap(gaps);
    self->GetExFrcnFactor(factors);
    // The sum converts both arguments even if one fails, in no guaranteed order. With only one
    // readable vector it is 1, so SetExFrcn is not called and the script gets 0.
    const int read = zqxJSArgVector(cx, args, 0, gaps) + zqxJSArgVector(cx, args, 1, factors);
    args.rval().setInt32(read == 2 ? self->SetExFrcn(gaps, factors) : 0);
}

// A vector getter: the vector written into the array argument.
template <int (SGameStoneUnitU::*Get)(ZQXFXVECTOR&)>
bool SGameStoneUnitGetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<SGameStoneUnitU>(cx, argc, vp,
                                      [](JSContext* cx, const JS::CallArgs& args, SGameStoneUnitU* self) {
                                          // Starting from zero keeps the output defined even if
                                          // Get writes nothing, since its result is not checked.
                                          ZQXFXVECTOR v = {0, 0, 0};
                                          (self->*Get)(v);
                                          zqxJSFillVectorArg(cx, args, 0, v);
                                      });
}

// Without a readable flag nothing changes; without a readable gap the
// current one stays.
ZQXJS_METHOD(SGameStoneUnitU, setDCSyncMove) {
    // Preloading gap lets a call with the flag alone work: with a current gap of 5,
    // setDCSyncMove(1) calls SetDCSyncMove(1, 5).
    int on = self->IsDCSyncMove(), gap = self->GetDCSyncMoveFrame();
    if (!zqxJSArgIntIf(cx, args, 0, on)) return;
    zqxJSArgIntIf(cx, args, 1, gap);
    self->SetDCSyncMove(on, gap);
}

// A getter of a 16.16 value needs ZQXJSHudFixed here; without it the script would receive the
// stored integer, 65536 for 1.0. JS_FS_END must stay last, as it ends the table.
const JSFunctionSpec kStoneUnitFS[] = {
    ZQXJS_FN("setSpeed", sGameStoneUnitSetSpeed),
    ZQXJS_FN("addMoveSpeed", SetVector<&SGameStoneUnitU::AddMoveSpeed>),
    ZQXJS_GET("getSpeedValue", SGameStoneUnitU, GetSpeedValue, ZQXJSHudFixed),
    ZQXJS_GET("getMoveCallbacks", SGameStoneUnitU, GetMoveCallbacks),
    ZQXJS_SET_IF("setMoveCallbacks", SGameStoneUnitU, SetMoveCallbacks, zqxJSArgIntIf),
    ZQXJS_GET("getMinSpeed", SGameStoneUnitU, GetMinSpeed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setMinSpeed", SGameStoneUnitU, SetMinSpeed, zqxJSArgFixedIf),
    ZQXJS_GET("getFrcnGap", SGameStoneUnitU, GetFrcnGap, ZQXJSHudFixed),
    ZQXJS_SET_IF("setFrcnGap", SGameStoneUnitU, SetFrcnGap, zqxJSArgFixedIf),
    ZQXJS_GET("getFrcnFactor", SGameStoneUnitU, GetFrcnFactor, ZQXJSHudFixed),
    ZQXJS_SET_IF("setFrcnFactor", SGameStoneUnitU, SetFrcnFactor, zqxJSArgFixedIf),
    ZQXJS_FN("setExFrcn", setExFrcn),
    ZQXJS_FN("getExFrcnGap", SGameStoneUnitGetVector<&SGameStoneUnitU::GetExFrcnGap>),
    ZQXJS_FN("getExFrcnFactor", SGameStoneUnitGetVector<&SGameStoneUnitU::GetExFrcnFactor>),
    ZQXJS_GET("isAccSpeedOn", SGameStoneUnitU, IsAccSpeedOn),
    ZQXJS_SET_IF("setAccSpeedOn", SGameStoneUnitU, SetAccSpeedOn, zqxJSArgIntIf),
    ZQXJS_FN("setAccSpeed", SetVector<&SGameStoneUnitU::SetAccSpeed>),
    ZQXJS_FN("getAccSpeed", SGameStoneUnitGetVector<&SGameStoneUnitU::GetAccSpeed>),
    ZQXJS_GET("getRot2Speed", SGameStoneUnitU, GetRot2Speed, ZQXJSHudFixed),
    ZQXJS_SET_IF("setRot2Speed", SGameStoneUnitU, SetRot2Speed, zqxJSArgFixedIf),
    ZQXJS_FN("setDCSyncMove", setDCSyncMove),
    ZQXJS_GET("isDCSyncMove", SGameStoneUnitU, IsDCSyncMove),
    ZQXJS_GET("getDCSyncMoveFrame", SGameStoneUnitU, GetDCSyncMoveFrame),
    JS_FS_END};

// The collision code tests MOVE_COLIDE as a bit of the callback mask, so scripts can pass it to
// setMoveCallbacks.
const ZQXJSIntConstant kStoneUnitConstants[] = {
    {"MOVE_START", SGameStoneUnitU::MOVE_START},
    {"MOVE_STOP", SGameStoneUnitU::MOVE_STOP},
    {"MOVE_COLIDE", SGameStoneUnitU::MOVE_COLIDE},
    {"MOVE_EVENT", SGameStoneUnitU::MOVE_EVENT},
};

} // namespace

const JSClass ZQXSGameStoneUnit::kClass = ZQXJS_CLASS("ZQXSGStoneUnit");

// Only the result of adding this table is returned; the base call's result is not looked at.
int ZQXSGameStoneUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameStaticUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kStoneUnitFS);
}

int ZQXSGameStoneUnit::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    // A failure in the base stops here with -1, before any of this class's constants are defined
    // on the prototype.
    if (ZQXSGameStaticUnit::InitStaticJSValues(cx, proto) != 0) return -1;
    return zqxJSDefineConstants(cx, proto, kStoneUnitConstants);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameStoneUnit, &InitStaticJSValues)
ZQXJS_BOUND_CLASS(ZQXSGameStoneUnit, ZQXSGameStoneUnit::kClass);
