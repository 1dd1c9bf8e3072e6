// Script class "ZQX3DGameUnit": the surface every game unit shows scripts.
// Each method calls the unit's virtual operation, so the unit kinds answer
// with their own versions; `this` is checked against the whole unit class
// family. Setters given no readable value change nothing.
#include "ZQX3DGameUnit.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

const int kMaxUnitClasses = 32;
const JSClass* gUnitClasses[kMaxUnitClasses] = {&ZQX3DGameUnit::kClass};
int gUnitClassNum = 1;

bool IsUnitClass(const JSClass* clasp) {
    for (int i = 0; i < gUnitClassNum; ++i)
        if (gUnitClasses[i] == clasp) return true;
    return false;
}

// A unit object whose unit is gone (dead units leave the world and are
// freed) still answers that it is dead; scripts keep such references.
bool isDead(JSContext* cx, unsigned argc, JS::Value* vp) {
    const JS::CallArgs call = JS::CallArgsFromVp(argc, vp);
    const bool unitObject = call.thisv().isObject() && IsUnitClass(JS::GetClass(&call.thisv().toObject()));
    bool live = false;
    zqxJSWith<ZQX3DGameUnit>(cx, argc, vp, [&live](JSContext*, const JS::CallArgs& args, ZQX3DGameUnit* self) {
        live = true;
        args.rval().setInt32(self->IsDead());
    });
    if (!live && unitObject) call.rval().setInt32(1);
    return true;
}

// An array argument receives the vector Get gives.
template <int (ZQX3DGameUnit::*Get)(ZQXFXVECTOR&)> bool GetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DGameUnit>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DGameUnit* self) {
        ZQXFXVECTOR v = {0, 0, 0};
        (self->*Get)(v);
        zqxJSFillVectorArg(cx, args, 0, v);
    });
}

ZQXJS_METHOD(ZQX3DGameUnit, setCntOffset) {
    ZQXFXVECTOR v;
    if (zqxJSArgVector(cx, args, 0, v)) self->SetCntOffset(v);
}

using U = ZQX3DGameUnit;

// 16.16 results come back divided in single precision (ZQXJSHudFixed).

const JSFunctionSpec kUnitFS[] = {
    ZQXJS_CALL("signAsDead", U, SignAsDead),
    ZQXJS_FN("isDead", isDead),
    ZQXJS_FN("getPos", GetVector<&U::GetPos>),
    ZQXJS_FN("getCntOffset", GetVector<&U::GetCntOffset>),
    ZQXJS_FN("setCntOffset", setCntOffset),
    ZQXJS_GET("getUnitID", U, GetUnitID),
    ZQXJS_SET_IF("setUnitID", U, SetUnitID, zqxJSArgIntIf),
    ZQXJS_GET("getUnitState", U, GetUnitState),
    ZQXJS_GET("getSize", U, GetSize, ZQXJSHudFixed),
    ZQXJS_SET_IF("setSize", U, SetSize, zqxJSArgFixedIf),
    ZQXJS_GET("getHeight", U, GetHeight, ZQXJSHudFixed),
    ZQXJS_SET_IF("setHeight", U, SetHeight, zqxJSArgFixedIf),
    ZQXJS_GET("getUnitSide", U, GetUnitSide),
    ZQXJS_SET_IF("setUnitSide", U, SetUnitSide, zqxJSArgIntIf),
    ZQXJS_GET("getUnitGroup", U, GetUnitGroup),
    ZQXJS_SET_IF("setUnitGroup", U, SetUnitGroup, zqxJSArgIntIf),
    ZQXJS_GET("isCrashed", U, IsCrashed),
    ZQXJS_SET_IF("setCrashed", U, SetCrashed, zqxJSArgIntIf),
    JS_FS_END};

} // namespace

const JSClass ZQX3DGameUnit::kClass = ZQXJS_CLASS("ZQX3DGameUnit");

int ZQX3DGameUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kUnitFS);
}

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQX3DGameUnit, nullptr)
ZQXJS_BOUND_CLASS(ZQX3DGameUnit, ZQX3DGameUnit::kClass);

JSObject* ZQX3DGameUnit::InitUnitClass(JSContext* cx, JS::HandleObject global, const JSClass& clasp,
                                       JSObject* (*init)(JSContext*, JS::HandleObject, const JSClass&),
                                       int (*statics)(JSContext*, JS::HandleObject)) {
    RegisterClass(&clasp);
    JS::RootedObject proto(cx, init(cx, global, clasp));
    if (!proto || (statics && statics(cx, proto) != 0)) return nullptr;
    return proto;
}

void ZQX3DGameUnit::RegisterClass(const JSClass* clasp) {
    if (!clasp || IsUnitClass(clasp) || gUnitClassNum >= kMaxUnitClasses) return;
    gUnitClasses[gUnitClassNum++] = clasp;
}

ZQX3DGameUnit* ZQX3DGameUnit::UnitOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    return IsUnitClass(clasp) ? ZQXJSLookup<ZQX3DGameUnit>::Of<ZQX3DGameUnit>(obj, *clasp) : nullptr;
}

