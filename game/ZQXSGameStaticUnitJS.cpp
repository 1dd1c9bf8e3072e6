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

using SGameStaticUnitU = ZQXSGameStaticUnit;

ZQXJS_METHOD(SGameStaticUnitU, setRotate) {
    ZQXFXVECTOR axis = {0, 0, 0};
    zqxJSArgVector(cx, args, 0, axis);
    args.rval().setInt32(self->SetRotate(axis, zqxJSArgFixed(cx, args, 1)));
}

ZQXJS_METHOD(SGameStaticUnitU, randomRotate) {
    self->RandomRotate(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}

const JSFunctionSpec kStaticUnitFS[] = {
    ZQXJS_FN("setRotate", setRotate),
    ZQXJS_FN("randomRotate", randomRotate),
    ZQXJS_SET_IF("setPosZMode", SGameStaticUnitU, SetPosZMode, zqxJSArgIntIf),
    ZQXJS_GET("getPosZMode", SGameStaticUnitU, GetPosZMode),
    ZQXJS_SET_IF("setDitUMode", SGameStaticUnitU, SetDitUMode, zqxJSArgIntIf),
    ZQXJS_GET("getDitUMode", SGameStaticUnitU, GetDitUMode),
    ZQXJS_SET_IF("setZOffset", SGameStaticUnitU, SetZOffset, zqxJSArgFixedIf),
    ZQXJS_GET("getZOffset", SGameStaticUnitU, GetZOffset, ZQXJSHudFixed),
    ZQXJS_SET_IF("setApplyLight", SGameStaticUnitU, SetApplyLight, zqxJSArgIntIf),
    ZQXJS_GET("getApplyLight", SGameStaticUnitU, GetApplyLight),
    ZQXJS_SET_IF("setColideMode", SGameStaticUnitU, SetColideMode, zqxJSArgIntIf),
    ZQXJS_GET("getColideMode", SGameStaticUnitU, GetColideMode),
    JS_FS_END};

const ZQXJSIntConstant kStaticUnitConstants[] = {
    {"POSZ_NONE", SGameStaticUnitU::POSZ_NONE},
    {"POSZ_FIXED", SGameStaticUnitU::POSZ_FIXED},
    {"POSZ_OVER", SGameStaticUnitU::POSZ_OVER},
    {"DITU_NONE", SGameStaticUnitU::DITU_NONE},
    {"DITU_BYGROUND", SGameStaticUnitU::DITU_BYGROUND},
    {"DITU_HOVERGROUND", SGameStaticUnitU::DITU_HOVERGROUND},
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
