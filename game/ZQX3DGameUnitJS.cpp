// Script class "ZQX3DGameUnit": the surface every game unit shows scripts.
// Each method calls the unit's virtual operation, so the unit kinds answer
// with their own versions; `this` is checked against the whole unit class
// family.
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

// Runs body(unit, args) when `this` is a live unit of any unit class.
template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    if (ZQX3DGameUnit* unit = ZQX3DGameUnit::UnitOf(&args.thisv().toObject())) body(*unit, args);
    return true;
}

// An integer argument as a script integer; false (nothing done) when it is
// missing or does not convert.
bool IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    return args.length() > i && zqxJSToInt32(cx, args[i], out) == 0;
}
bool FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    return args.length() > i && zqxJSToFixed(cx, args[i], out) == 0;
}

#define UNIT_INT_GETTER(fn, op)                                                                              \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                      \
        return WithUnit(argc, vp, [](ZQX3DGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.op()); }); \
    }
#define UNIT_FIXED_GETTER(fn, op)                                                                            \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                      \
        return WithUnit(argc, vp,                                                                            \
                        [](ZQX3DGameUnit& u, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue(u.op())); }); \
    }
#define UNIT_SETTER(fn, op, reader)                                                                          \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                                   \
        return WithUnit(argc, vp, [cx](ZQX3DGameUnit& u, JS::CallArgs& args) {                               \
            int v;                                                                                           \
            if (reader(cx, args, 0, v)) u.op(v);                                                             \
        });                                                                                                  \
    }

UNIT_INT_GETTER(SignAsDead, SignAsDead)
// A unit object whose unit is gone (dead units leave the world and are
// freed) still answers that it is dead; scripts keep such references.
bool IsDead(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    JSObject* obj = &args.thisv().toObject();
    if (ZQX3DGameUnit* unit = ZQX3DGameUnit::UnitOf(obj))
        args.rval().setInt32(unit->IsDead());
    else if (IsUnitClass(JS::GetClass(obj)))
        args.rval().setInt32(1);
    return true;
}
UNIT_INT_GETTER(GetUnitID, GetUnitID)
UNIT_SETTER(SetUnitID, SetUnitID, IntArg)
UNIT_INT_GETTER(GetUnitState, GetUnitState)
UNIT_FIXED_GETTER(GetSize, GetSize)
UNIT_SETTER(SetSize, SetSize, FixedArg)
UNIT_FIXED_GETTER(GetHeight, GetHeight)
UNIT_SETTER(SetHeight, SetHeight, FixedArg)
UNIT_INT_GETTER(GetUnitSide, GetUnitSide)
UNIT_SETTER(SetUnitSide, SetUnitSide, IntArg)
UNIT_INT_GETTER(GetUnitGroup, GetUnitGroup)
UNIT_SETTER(SetUnitGroup, SetUnitGroup, IntArg)
UNIT_INT_GETTER(IsCrashed, IsCrashed)
UNIT_SETTER(SetCrashed, SetCrashed, IntArg)

bool GetPos(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQX3DGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        u.GetPos(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

bool GetCntOffset(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQX3DGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        u.GetCntOffset(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

bool SetCntOffset(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQX3DGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR v;
        if (zqxGameReadVector(cx, args, 0, v)) u.SetCntOffset(v);
    });
}

const JSFunctionSpec kUnitFS[] = {
    JS_FN("signAsDead", SignAsDead, 0, 0),     JS_FN("isDead", IsDead, 0, 0),
    JS_FN("getPos", GetPos, 1, 0),             JS_FN("getCntOffset", GetCntOffset, 1, 0),
    JS_FN("setCntOffset", SetCntOffset, 1, 0), JS_FN("getUnitID", GetUnitID, 0, 0),
    JS_FN("setUnitID", SetUnitID, 1, 0),       JS_FN("getUnitState", GetUnitState, 0, 0),
    JS_FN("getSize", GetSize, 0, 0),           JS_FN("setSize", SetSize, 1, 0),
    JS_FN("getHeight", GetHeight, 0, 0),       JS_FN("setHeight", SetHeight, 1, 0),
    JS_FN("getUnitSide", GetUnitSide, 0, 0),   JS_FN("setUnitSide", SetUnitSide, 1, 0),
    JS_FN("getUnitGroup", GetUnitGroup, 0, 0), JS_FN("setUnitGroup", SetUnitGroup, 1, 0),
    JS_FN("isCrashed", IsCrashed, 0, 0),       JS_FN("setCrashed", SetCrashed, 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQX3DGameUnit::kClass = ZQXJS_CLASS("ZQX3DGameUnit");

int ZQX3DGameUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kUnitFS);
}

JSObject* ZQX3DGameUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DGameUnit>(cx, global, kClass);
}

void ZQX3DGameUnit::RegisterClass(const JSClass* clasp) {
    if (!clasp || IsUnitClass(clasp) || gUnitClassNum >= kMaxUnitClasses) return;
    gUnitClasses[gUnitClassNum++] = clasp;
}

ZQX3DGameUnit* ZQX3DGameUnit::UnitOf(JSObject* obj) {
    if (!obj) return nullptr;
    const JSClass* clasp = JS::GetClass(obj);
    return IsUnitClass(clasp) ? zqxJSNative<ZQX3DGameUnit>(obj, *clasp) : nullptr;
}

ZQX3DGameUnit* ZQX3DGameUnit::UnitArg(const JS::CallArgs& args, unsigned i) {
    if (args.length() <= i || !args[i].isObject()) return nullptr;
    return UnitOf(&args[i].toObject());
}
