// Script class "ZQXSGStaticUnit": the game unit's methods, then the spin,
// the z and up modes, the z offset, lighting and collision mode. `this`
// must be a live static unit (or a kind derived from it). A setter whose
// argument cannot be read leaves its field as it is.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameStaticUnit.h"

ZQXJS_TRAITS(ZQXSGameStaticUnit, ZQXJSDerivedTraits<ZQXSGameStaticUnit, ZQX3DGameUnit>);

namespace {

using U = ZQXSGameStaticUnit;

ZQXJS_METHOD(U, setRotate) {
    ZQXFXVECTOR axis = {0, 0, 0};
    zqxGameReadVector(cx, args, 0, axis);
    args.rval().setInt32(self->SetRotate(axis, zqxJSArgFixed(cx, args, 1)));
}

ZQXJS_METHOD(U, randomRotate) {
    self->RandomRotate(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}

const JSFunctionSpec kStaticUnitFS[] = {
    JS_FN("setRotate", setRotate, 2, 0),
    JS_FN("randomRotate", randomRotate, 2, 0),
    ZQXJS_SET_IF("setPosZMode", U, SetPosZMode, zqxJSArgIntIf),
    ZQXJS_GET("getPosZMode", U, GetPosZMode),
    ZQXJS_SET_IF("setDitUMode", U, SetDitUMode, zqxJSArgIntIf),
    ZQXJS_GET("getDitUMode", U, GetDitUMode),
    ZQXJS_SET_IF("setZOffset", U, SetZOffset, zqxJSArgFixedIf),
    ZQXJS_GET("getZOffset", U, GetZOffset, ZQXJSHudFixed),
    ZQXJS_SET_IF("setApplyLight", U, SetApplyLight, zqxJSArgIntIf),
    ZQXJS_GET("getApplyLight", U, GetApplyLight),
    ZQXJS_SET_IF("setColideMode", U, SetColideMode, zqxJSArgIntIf),
    ZQXJS_GET("getColideMode", U, GetColideMode),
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

ZQX_GAME_UNIT_CLASS_FUNCTIONS(ZQXSGameStaticUnit, &InitStaticJSValues)
ZQXJS_BOUND_CLASS(ZQXSGameStaticUnit, ZQXSGameStaticUnit::kClass);
