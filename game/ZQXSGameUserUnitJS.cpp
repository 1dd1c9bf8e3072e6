// Script class "ZQXSGUserUnit": the stone unit's methods, then the gear
// engine, the rotation, the target and the arms. A number that cannot be
// read sets nothing; an object that is no unit leaves the target as it is.
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameUnitJSCall.h"
#include "ZQXSGameUserUnit.h"

namespace {

using U = ZQXSGameUserUnit;

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    return zqxWithGameUnit<U>(argc, vp, body);
}

JSObject* ObjectOf(ZQXSGameUnit* unit) {
    return unit ? unit->GetJSObject(1) : nullptr;
}

bool GetEngine(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](U& u, JS::CallArgs& args) { args.rval().setObjectOrNull(u.GetEngine()); });
}

bool GetTarget(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](U& u, JS::CallArgs& args) { args.rval().setObjectOrNull(ObjectOf(u.GetTarget())); });
}

bool SetTarget(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](U& u, JS::CallArgs& args) {
        if (!args.get(0).isObject()) {
            u.SetTarget(nullptr);
            return;
        }
        if (ZQXSGameUnit* target = ZQXSGameUnit::GameUnitOf(&args[0].toObject())) u.SetTarget(target);
    });
}

bool LockTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        int mask = 0, range = 0, minCos2 = 0;
        args.rval().setNull();
        if (!zqxGameIntArgOf(cx, args, 0, mask) || !zqxGameFixedArgOf(cx, args, 1, range)) return;
        if (args.length() > 2 && !zqxGameFixedArgOf(cx, args, 2, minCos2)) return;
        args.rval().setObjectOrNull(ObjectOf(u.LockTarget(mask, range, minCos2)));
    });
}

bool GetAmmo(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(u.GetAmmo(ZQXWarMacArms::NameArg(cx, args, 0))));
    });
}

bool GetWeapon(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(u.GetWeapon(ZQXWarMacArms::NameArg(cx, args, 0))));
    });
}

bool GetAmmoById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(u.GetAmmoById(ZQXWarMacArms::IndexArg(cx, args, 0))));
    });
}

bool GetWeaponById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](U& u, JS::CallArgs& args) {
        args.rval().setObjectOrNull(ZQXWarMacArms::JSObjectOf(u.GetWeaponById(ZQXWarMacArms::IndexArg(cx, args, 0))));
    });
}

const JSFunctionSpec kUserUnitFS[] = {
    JS_FN("getEngine", GetEngine, 0, 0),
    JS_FN("getRotSpeed", (zqxGameGetFixed<U, &U::GetRotSpeed>), 0, 0),
    JS_FN("getTgtRotSpeed", (zqxGameGetFixed<U, &U::GetTgtRotSpeed>), 0, 0),
    JS_FN("setTgtRotSpeed", (zqxGameSetFixed<U, &U::SetTgtRotSpeed>), 1, 0),
    JS_FN("getAccRotSpeed", (zqxGameGetFixed<U, &U::GetAccRotSpeed>), 0, 0),
    JS_FN("setAccRotSpeed", (zqxGameSetFixed<U, &U::SetAccRotSpeed>), 1, 0),
    JS_FN("getTarget", GetTarget, 0, 0),
    JS_FN("setTarget", SetTarget, 1, 0),
    JS_FN("lockTarget", LockTarget, 3, 0),
    JS_FN("getAmmo", GetAmmo, 1, 0),
    JS_FN("getWeapon", GetWeapon, 1, 0),
    JS_FN("getAmmoById", GetAmmoById, 1, 0),
    JS_FN("getWeaponById", GetWeaponById, 1, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUserUnit::kClass = ZQXJS_CLASS("ZQXSGUserUnit");

int ZQXSGameUserUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXSGameStoneUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kUserUnitFS);
}

JSObject* ZQXSGameUserUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameUserUnit>(cx, global, kClass));
    if (!proto || ZQXSGameStoneUnit::InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGameUserUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameUserUnit::InitClass);
}
