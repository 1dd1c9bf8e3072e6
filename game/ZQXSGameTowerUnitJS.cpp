// Script class "ZQXSGTowerUnit": the sub-node unit's methods, then the
// rotation, synchronisation, arms and target methods. Number setters take
// script numbers to 16.16 and their "raw" getters give the stored 16.16
// integer back. An argument that is missing or cannot be converted (a
// number that is NaN, an object where a unit is expected) changes nothing.
// `this` must be a live tower.
#include <cmath>

#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameTowerUnit.h"
#include "ZQXWarMacJS.h"

namespace {

using T = ZQXSGameTowerUnit;

template <class Body> bool WithTower(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    T* tower = dynamic_cast<T*>(ZQXSGameUnit::GameUnitOf(&args.thisv().toObject()));
    if (tower) {
        // The method's callbacks may drop the tower.
        ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(tower);
        body(*tower, args);
    }
    return true;
}

using zqxwarmac::IntArg;

// Argument i as a number made 16.16; false when missing or NaN.
bool FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int& out) {
    if (args.length() <= i) return false;
    JS::RootedValue v(cx, args[i]);
    double d;
    if (zqxJSToNumber(cx, v, d) != 0 || std::isnan(d)) return false;
    out = zqxJSFixedFromDouble(d);
    return true;
}

template <int (T::*Set)(int)> bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        int v;
        if (IntArg(cx, args, 0, v)) (t.*Set)(v);
    });
}

template <int (T::*Set)(int)> bool SetFixed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        int v;
        if (FixedArg(cx, args, 0, v)) (t.*Set)(v);
    });
}

// Integers and "raw" 16.16 values alike come back as script integers.
template <int (T::*Get)()> bool GetInt(JSContext*, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [](T& t, JS::CallArgs& args) { args.rval().setInt32((t.*Get)()); });
}

template <int (T::*Get)()> bool GetNumber(JSContext*, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [](T& t, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue((t.*Get)())); });
}

bool SetDCSyncRot(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        int on, frames, gap;
        if (IntArg(cx, args, 0, on) && IntArg(cx, args, 1, frames) && FixedArg(cx, args, 2, gap))
            t.SetDCSyncRot(on, frames, gap);
    });
}

bool GetAmmo(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(t.GetAmmo(ZQXWarMacArms::NameArg(cx, args, 0))));
    });
}

bool GetWeapon(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(t.GetWeapon(ZQXWarMacArms::NameArg(cx, args, 0))));
    });
}

bool GetAmmoById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(t.GetAmmoById(ZQXWarMacArms::IndexArg(cx, args, 0))));
    });
}

bool GetWeaponById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(t.GetWeaponById(ZQXWarMacArms::IndexArg(cx, args, 0))));
    });
}

void SetUnitResult(const JS::CallArgs& args, ZQXSGameUnit* unit) {
    args.rval().setObjectOrNull(unit ? unit->GetJSObject(1) : nullptr);
}

bool GetTarget(JSContext*, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [](T& t, JS::CallArgs& args) { SetUnitResult(args, t.GetTarget()); });
}

bool LockTgt(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [cx](T& t, JS::CallArgs& args) {
        int mask;
        SetUnitResult(args, IntArg(cx, args, 0, mask) ? t.LockTgt(mask) : nullptr);
    });
}

// null or undefined: locked with no target (0); anything but a game unit
// otherwise: -1, nothing changed.
bool LockOnTgt(JSContext*, unsigned argc, JS::Value* vp) {
    return WithTower(argc, vp, [](T& t, JS::CallArgs& args) {
        const JS::Value v = args.get(0);
        ZQXSGameUnit* unit = v.isObject() ? ZQXSGameUnit::GameUnitOf(&v.toObject()) : nullptr;
        if (!unit && !v.isNullOrUndefined()) {
            args.rval().setInt32(-1);
            return;
        }
        args.rval().setInt32(t.LockOnTgt(unit));
    });
}

const JSFunctionSpec kTowerFS[] = {
    JS_FN("setRotMode", SetInt<&T::SetRotMode>, 1, 0),
    JS_FN("getRotMode", GetInt<&T::GetRotMode>, 0, 0),
    JS_FN("setAimedAngle", SetFixed<&T::SetAimedAngle>, 1, 0),
    JS_FN("getAimedAngle", GetInt<&T::GetAimedAngle>, 0, 0),
    JS_FN("setLockRange", SetFixed<&T::SetLockRange>, 1, 0),
    JS_FN("getLockRange", GetInt<&T::GetLockRange>, 0, 0),
    JS_FN("setCurAngle", SetFixed<&T::SetCurAngle>, 1, 0),
    JS_FN("getCurAngle", GetInt<&T::GetCurAngle>, 0, 0),
    JS_FN("setMaxRotSpeed", SetFixed<&T::SetMaxRotSpeed>, 1, 0),
    JS_FN("getMaxRotSpeed", GetInt<&T::GetMaxRotSpeed>, 0, 0),
    JS_FN("setAccRotSpeed", SetFixed<&T::SetAccRotSpeed>, 1, 0),
    JS_FN("getAccRotSpeed", GetInt<&T::GetAccRotSpeed>, 0, 0),
    JS_FN("setTgtRotSpeed", SetFixed<&T::SetTgtRotSpeed>, 1, 0),
    JS_FN("getTgtRotSpeed", GetInt<&T::GetTgtRotSpeed>, 0, 0),
    JS_FN("setCurRotSpeed", SetFixed<&T::SetCurRotSpeed>, 1, 0),
    JS_FN("getCurRotSpeed", GetInt<&T::GetCurRotSpeed>, 0, 0),
    JS_FN("setTgtRotAng", SetFixed<&T::SetTgtRotAng>, 1, 0),
    JS_FN("getTgtRotAng", GetNumber<&T::GetTgtRotAng>, 0, 0),
    JS_FN("setTgtAngle", SetFixed<&T::SetTgtAngle>, 1, 0),
    JS_FN("getTgtAngle", GetNumber<&T::GetTgtAngle>, 0, 0),
    JS_FN("setDCSyncRot", SetDCSyncRot, 3, 0),
    JS_FN("isDCSyncRot", GetInt<&T::IsDCSyncRot>, 0, 0),
    JS_FN("getDCSyncRotFrame", GetInt<&T::GetDCSyncRotFrame>, 0, 0),
    JS_FN("getDCSyncRotGap", GetInt<&T::GetDCSyncRotGap>, 0, 0),
    JS_FN("getAmmo", GetAmmo, 1, 0),
    JS_FN("getWeapon", GetWeapon, 1, 0),
    JS_FN("getAmmoById", GetAmmoById, 1, 0),
    JS_FN("getWeaponById", GetWeaponById, 1, 0),
    JS_FN("getTarget", GetTarget, 0, 0),
    JS_FN("lockTgt", LockTgt, 1, 0),
    JS_FN("lockOnTgt", LockOnTgt, 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameTowerUnit::kClass = ZQXJS_CLASS("ZQXSGTowerUnit");

int ZQXSGameTowerUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // "applyFrom" is the sub-node unit's: it runs the tower's ApplyFrom.
    ZQXSGameSubNodeUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTowerFS);
}

JSObject* ZQXSGameTowerUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameTowerUnit>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGameTowerUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameTowerUnit::InitClass);
}
