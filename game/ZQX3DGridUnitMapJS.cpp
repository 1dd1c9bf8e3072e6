// Script class "UnitMap": unit look-ups by id, name, distance and
// direction. Units come back as their script objects; an excluded unit is
// taken only from an object of the unit class family.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

// Runs body(map, args) when `this` is a "UnitMap" with a live map.
template <class Body> bool WithMap(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    args.rval().setNull();
    if (ZQX3DGridUnitMap* map = zqxJSThis<ZQX3DGridUnitMap>(nullptr, args, ZQX3DGridUnitMap::kClass))
        body(*map, args);
    return true;
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (args.length() > i) zqxJSToInt32(cx, args[i], v);
    return v;
}

// A range or threshold that is not a number counts as 0.
int FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int v = 0;
    if (args.length() > i && zqxJSToFixed(cx, args[i], v) != 0) v = 0;
    return v;
}

ZQX3DGameUnit* ExcludedArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i && args[i].isObject() ? ZQX3DGameUnit::UnitOf(&args[i].toObject()) : nullptr;
}

void SetUnit(JS::CallArgs& args, ZQX3DGameUnit* unit) {
    args.rval().setObjectOrNull(unit ? unit->GetJSObject(1) : nullptr);
}

bool ByRange(JSContext* cx, JS::CallArgs& args, ZQX3DGridUnitMap& map, bool exclude) {
    const ZQXFXVECTOR pos = zqxGamePositionArg(cx, args, 1);
    SetUnit(args, map.GetNewUnitByRange(IntArg(cx, args, 0), pos, FixedArg(cx, args, 2),
                                        exclude ? ExcludedArg(args, 3) : nullptr));
    return true;
}

bool ByDit(JSContext* cx, JS::CallArgs& args, ZQX3DGridUnitMap& map, bool exclude) {
    const ZQXFXVECTOR pos = zqxGamePositionArg(cx, args, 1);
    ZQXFXVECTOR dir = zqxGamePositionArg(cx, args, 2);
    ZQX3DGameUnit* unit = map.GetNewUnitByDit(IntArg(cx, args, 0), pos, dir, FixedArg(cx, args, 3),
                                              FixedArg(cx, args, 4), exclude ? ExcludedArg(args, 5) : nullptr);
    zqxGameWriteVector(cx, args, 2, dir);
    SetUnit(args, unit);
    return true;
}

bool GetUnitByRange(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) { ByRange(cx, args, m, false); });
}

bool GetNewUnitByRange(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) { ByRange(cx, args, m, true); });
}

bool GetUnitByDit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) { ByDit(cx, args, m, false); });
}

bool GetNewUnitByDit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) { ByDit(cx, args, m, true); });
}

bool GetUnitById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) {
        SetUnit(args, m.GetUnitById(IntArg(cx, args, 0), IntArg(cx, args, 1)));
    });
}

bool GetUnitByName(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithMap(argc, vp, [cx](ZQX3DGridUnitMap& m, JS::CallArgs& args) {
        ZQXString name;
        if (args.length() > 0 && zqxJSVAL2String(cx, args[0], name) == 0) SetUnit(args, m.GetUnitByName(name));
    });
}

const JSFunctionSpec kUnitMapFS[] = {
    JS_FN("getUnitByRange", GetUnitByRange, 3, 0),
    JS_FN("getUnitByDit", GetUnitByDit, 5, 0),
    JS_FN("getUnitById", GetUnitById, 2, 0),
    JS_FN("getUnitByName", GetUnitByName, 1, 0),
    JS_FN("getNewUnitByRange", GetNewUnitByRange, 4, 0),
    JS_FN("getNewUnitByDit", GetNewUnitByDit, 6, 0),
    JS_FS_END};

} // namespace

const JSClass ZQX3DGridUnitMap::kClass = ZQXJS_CLASS("UnitMap");

int ZQX3DGridUnitMap::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kUnitMapFS);
}

JSObject* ZQX3DGridUnitMap::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DGridUnitMap>(cx, global, kClass);
}

JSObject* ZQX3DGridUnitMap::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, this, &ZQX3DGridUnitMap::InitClass);
}

JSObject* ZQX3DGridUnitMap::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lp3DEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
