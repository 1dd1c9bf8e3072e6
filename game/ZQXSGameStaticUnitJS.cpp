// Script class "ZQXSGStaticUnit": the game unit's methods, then the spin,
// the z and up modes, the z offset, lighting and collision mode. `this`
// must be a live static unit (or a kind derived from it). An integer
// setter whose argument cannot be converted leaves its field as it is.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameStaticUnit.h"
#include "ZQXSGameUnitJSCall.h"

namespace {

using U = ZQXSGameStaticUnit;

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    return zqxWithGameUnit<U>(argc, vp, body);
}

bool SetRotate(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR axis = {0, 0, 0};
        zqxGameReadVector(cx, args, 0, axis);
        args.rval().setInt32(u.SetRotate(axis, zqxJSArgFixed(cx, args, 1)));
    });
}

bool RandomRotate(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameStaticUnit& u, JS::CallArgs& args) {
        u.RandomRotate(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1));
    });
}

const JSFunctionSpec kStaticUnitFS[] = {
    JS_FN("setRotate", SetRotate, 2, 0),
    JS_FN("randomRotate", RandomRotate, 2, 0),
    JS_FN("setPosZMode", (zqxGameSetInt<U, &U::SetPosZMode>), 1, 0),
    JS_FN("getPosZMode", (zqxGameGetInt<U, &U::GetPosZMode>), 0, 0),
    JS_FN("setDitUMode", (zqxGameSetInt<U, &U::SetDitUMode>), 1, 0),
    JS_FN("getDitUMode", (zqxGameGetInt<U, &U::GetDitUMode>), 0, 0),
    JS_FN("setZOffset", (zqxGameSetFixed<U, &U::SetZOffset>), 1, 0),
    JS_FN("getZOffset", (zqxGameGetFixed<U, &U::GetZOffset>), 0, 0),
    JS_FN("setApplyLight", (zqxGameSetInt<U, &U::SetApplyLight>), 1, 0),
    JS_FN("getApplyLight", (zqxGameGetInt<U, &U::GetApplyLight>), 0, 0),
    JS_FN("setColideMode", (zqxGameSetInt<U, &U::SetColideMode>), 1, 0),
    JS_FN("getColideMode", (zqxGameGetInt<U, &U::GetColideMode>), 0, 0),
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
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameStaticUnit::InitClass);
}
