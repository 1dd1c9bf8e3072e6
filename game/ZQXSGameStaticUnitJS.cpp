// Script class "ZQXSGStaticUnit": the game unit's methods, then the spin,
// the z and up modes, the z offset, lighting and collision mode. `this`
// must be a live static unit (or a kind derived from it). An integer
// setter whose argument cannot be converted leaves its field as it is.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameStaticUnit.h"

namespace {

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    ZQXSGameStaticUnit* unit = dynamic_cast<ZQXSGameStaticUnit*>(ZQXSGameUnit::GameUnitOf(&args.thisv().toObject()));
    if (unit) {
        ZQXSGameUnit::Hold hold(unit);
        body(*unit, args);
    }
    return true;
}

// Argument 0 as a 32-bit integer; false (nothing to set) when missing or
// not convertible.
bool IntArg(JSContext* cx, const JS::CallArgs& args, int& out) {
    if (args.length() < 1) return false;
    JS::RootedValue v(cx, args[0]);
    if (zqxJSToInt32(cx, v, out) == 0) return true;
    JS_ClearPendingException(cx);
    return false;
}

template <int (ZQXSGameStaticUnit::*Set)(int)> bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        int v;
        if (IntArg(cx, args, v)) (u.*Set)(v);
    });
}

template <int (ZQXSGameStaticUnit::*Get)()> bool GetInt(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameStaticUnit& u, JS::CallArgs& args) { args.rval().setInt32((u.*Get)()); });
}

bool SetRotate(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR axis = {0, 0, 0};
        zqxGameReadVector(cx, args, 0, axis);
        args.rval().setInt32(u.SetRotate(axis, zqx3DFixedArg(cx, args, 1)));
    });
}

bool RandomRotate(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        u.RandomRotate(zqx3DFixedArg(cx, args, 0), zqx3DFixedArg(cx, args, 1));
    });
}

bool SetZOffset(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        if (args.length() < 1) return;
        JS::RootedValue v(cx, args[0]);
        int z;
        if (zqxJSToFixed(cx, v, z) == 0) u.SetZOffset(z);
    });
}

bool GetZOffset(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp,
                    [](ZQXSGameStaticUnit& u, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue(u.GetZOffset())); });
}

using U = ZQXSGameStaticUnit;

const JSFunctionSpec kStaticUnitFS[] = {
    JS_FN("setRotate", SetRotate, 2, 0),
    JS_FN("randomRotate", RandomRotate, 2, 0),
    JS_FN("setPosZMode", SetInt<&U::SetPosZMode>, 1, 0),
    JS_FN("getPosZMode", GetInt<&U::GetPosZMode>, 0, 0),
    JS_FN("setDitUMode", SetInt<&U::SetDitUMode>, 1, 0),
    JS_FN("getDitUMode", GetInt<&U::GetDitUMode>, 0, 0),
    JS_FN("setZOffset", SetZOffset, 1, 0),
    JS_FN("getZOffset", GetZOffset, 0, 0),
    JS_FN("setApplyLight", SetInt<&U::SetApplyLight>, 1, 0),
    JS_FN("getApplyLight", GetInt<&U::GetApplyLight>, 0, 0),
    JS_FN("setColideMode", SetInt<&U::SetColideMode>, 1, 0),
    JS_FN("getColideMode", GetInt<&U::GetColideMode>, 0, 0),
    JS_FS_END};

const ZQXJSIntConstant kStaticUnitConstants[] = {
    {"POSZ_NONE", U::POSZ_NONE},     {"POSZ_FIXED", U::POSZ_FIXED},       {"POSZ_OVER", U::POSZ_OVER},
    {"DITU_NONE", U::DITU_NONE},     {"DITU_BYGROUND", U::DITU_BYGROUND}, {"DITU_HOVERGROUND", U::DITU_HOVERGROUND},
};

} // namespace

const JSClass ZQXSGameStaticUnit::kClass = ZQXJS_CLASS("ZQXSGStaticUnit");

int ZQXSGameStaticUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kStaticUnitFS);
}

int ZQXSGameStaticUnit::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    // The game unit defines no constants of its own.
    return zqxJSDefineConstants(cx, proto, kStaticUnitConstants);
}

JSObject* ZQXSGameStaticUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameStaticUnit>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGameStaticUnit::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameStaticUnit::InitClass);
}
