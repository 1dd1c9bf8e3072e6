// Script class "ZQXSGameUnit": the base unit's methods and the game unit's
// own. `this` must be a live game unit of any unit class; unit arguments
// are checked against the unit class family (anything else counts as null).
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameUnitHP.h"

namespace {

template <class Body> bool WithUnit(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    if (ZQXSGameUnit* unit = ZQXSGameUnit::GameUnitOf(&args.thisv().toObject())) {
        // A script called from here may drop the unit's last reference.
        ZQXRef<ZQXSGameUnit> hold = zqxProtect<ZQXSGameUnit>(unit);
        body(*unit, args);
    }
    return true;
}

ZQXSGameUnit* UnitArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? ZQXSGameUnit::GameUnitOf(&args[i].toObject()) : nullptr;
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

void SetUnitResult(const JS::CallArgs& args, ZQXSGameUnit* unit) {
    args.rval().setObjectOrNull(unit ? unit->GetJSObject(1) : nullptr);
}

bool ApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setInt32(desc ? u.ApplyFrom(cx, desc) : -1);
    });
}

bool Place(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR pos = zqxGamePositionArg(cx, args, 0);
        u.Place(pos, zqxJSArgFixed(cx, args, 1));
        ZQXFXVECTOR placed = {0, 0, 0};
        u.GetPos(placed);
        zqxGameWriteVector(cx, args, 0, placed);
    });
}

bool SetUnitNode(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXString url;
        if (args.length() > 0 && !args[0].isNullOrUndefined()) {
            JS::RootedValue v(cx, args[0]);
            zqxJSVAL2String(cx, v, url);
        }
        u.SetUnitNode(url);
    });
}

bool SetHeadDit(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) { u.SetHeadDit(zqxJSArgFixed(cx, args, 0)); });
}

bool GetHeadDit(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp,
                    [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().set(zqxGameFixedValue(u.GetHeadDit())); });
}

bool GetHeadDitV(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR v;
        u.GetHeadDitV(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

bool GetSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXFXVECTOR v;
        u.GetSpeed(v);
        zqxGameWriteVector(cx, args, 0, v);
    });
}

bool GetNode(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setObjectOrNull(u.GetNode_JS()); });
}

bool TakeDamage(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.TakeDamage(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1)));
    });
}

bool GetHPByType(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.GetHPByType(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1)));
    });
}

bool GetHPByTag(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.GetHPByTag(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1)));
    });
}

bool GetHP(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXSGameUnitHP* hp = u.GetHP(zqxJSArgInt(cx, args, 0));
        args.rval().setObjectOrNull(hp ? hp->GetJSObject(1) : nullptr);
    });
}

bool AddHP(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setInt32(u.AddHP(cx, desc));
    });
}

bool InsertHP(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 1));
        args.rval().setInt32(u.InsertHP(cx, zqxJSArgInt(cx, args, 0), desc));
    });
}

bool GetFather(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) { SetUnitResult(args, u.GetFather()); });
}

bool GetSubUnitById(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        SetUnitResult(args, u.GetSubUnitById(zqxJSArgInt(cx, args, 0)));
    });
}

bool GetSubUnitByName(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        ZQXString name;
        if (args.length() > 0) {
            JS::RootedValue v(cx, args[0]);
            zqxJSVAL2String(cx, v, name);
        }
        SetUnitResult(args, u.GetSubUnitByName(name));
    });
}

bool AppendChild(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp,
                    [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.AppendChild(UnitArg(args, 0))); });
}

bool InsertBefore(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.InsertBefore(UnitArg(args, 0), UnitArg(args, 1)));
    });
}

bool RemoveChild(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp,
                    [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.RemoveChild(UnitArg(args, 0))); });
}

bool HasChild(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp,
                    [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.HasChild(UnitArg(args, 0))); });
}

bool GetAniRange(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.GetAniRange()); });
}

bool SetAniFrame(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.SetAniFrame(zqxJSArgInt(cx, args, 0)));
    });
}

bool StartAni(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.StartAni(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1),
                                        zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3)));
    });
}

bool StopAni(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.StopAni()); });
}

bool SetNetworkHost(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [cx](ZQXSGameUnit& u, JS::CallArgs& args) {
        args.rval().setInt32(u.SetNetworkHost(zqxJSArgInt(cx, args, 0)));
    });
}

bool IsNetworkHost(JSContext*, unsigned argc, JS::Value* vp) {
    return WithUnit(argc, vp, [](ZQXSGameUnit& u, JS::CallArgs& args) { args.rval().setInt32(u.IsNetworkHost()); });
}

const JSFunctionSpec kGameUnitFS[] = {
    JS_FN("applyFrom", ApplyFrom, 1, 0),
    JS_FN("place", Place, 2, 0),
    JS_FN("setUnitNode", SetUnitNode, 1, 0),
    JS_FN("setHeadDit", SetHeadDit, 1, 0),
    JS_FN("getHeadDit", GetHeadDit, 0, 0),
    JS_FN("getHeadDitV", GetHeadDitV, 1, 0),
    JS_FN("getSpeed", GetSpeed, 1, 0),
    JS_FN("getNode", GetNode, 0, 0),
    JS_FN("takeDamage", TakeDamage, 2, 0),
    JS_FN("getHPByType", GetHPByType, 2, 0),
    JS_FN("getHPByTag", GetHPByTag, 2, 0),
    JS_FN("getHP", GetHP, 1, 0),
    JS_FN("addHP", AddHP, 1, 0),
    JS_FN("insertHP", InsertHP, 2, 0),
    JS_FN("getFather", GetFather, 0, 0),
    JS_FN("getSubUnitById", GetSubUnitById, 1, 0),
    JS_FN("getSubUnitByName", GetSubUnitByName, 1, 0),
    JS_FN("appendChild", AppendChild, 1, 0),
    JS_FN("insertBefore", InsertBefore, 2, 0),
    JS_FN("removeChild", RemoveChild, 1, 0),
    JS_FN("hasChild", HasChild, 1, 0),
    JS_FN("getAniRange", GetAniRange, 0, 0),
    JS_FN("setAniFrame", SetAniFrame, 1, 0),
    JS_FN("startAni", StartAni, 4, 0),
    JS_FN("stopAni", StopAni, 0, 0),
    JS_FN("setNetworkHost", SetNetworkHost, 1, 0),
    JS_FN("isNetworkHost", IsNetworkHost, 0, 0),
    JS_FS_END};

} // namespace

const JSClass ZQXSGameUnit::kClass = ZQXJS_CLASS("ZQXSGameUnit");

int ZQXSGameUnit::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DGameUnit::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kGameUnitFS);
}

JSObject* ZQXSGameUnit::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXSGameUnit>(cx, global, kClass);
}

JSObject* ZQXSGameUnit::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, static_cast<ZQX3DGameUnit*>(this), &ZQXSGameUnit::InitClass);
}

ZQXSGameUnit* ZQXSGameUnit::GameUnitOf(JSObject* obj) {
    return dynamic_cast<ZQXSGameUnit*>(UnitOf(obj));
}
