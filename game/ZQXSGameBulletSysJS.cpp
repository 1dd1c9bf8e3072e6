// Script class "ZQXBullets": the bullet system's script object. Units,
// nodes and matrices are taken only from objects of their own classes;
// anything else passes none. Integer arguments are script integers; a type
// or identifier of any other kind names nothing.
#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DNode.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"

namespace {

using Sys = ZQXSGameBulletSys;

const JSClass kBulletsClass = ZQXJS_CLASS("ZQXBullets");

// The world stays while the method runs: a callback inside a simulated
// flight may drop the page's last reference on it.
template <class Body> bool WithSys(unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Sys* sys = zqxJSThis<Sys>(nullptr, args, kBulletsClass)) {
        ZQXRef<ZQXS3DGame> hold = zqxProtect(sys->lpWorld);
        body(*sys, args);
    }
    return true;
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i && args[i].isObject() ? &args[i].toObject() : nullptr;
}

ZQXSGameUnit* UnitArg(const JS::CallArgs& args, unsigned i) {
    return ZQXSGameUnit::GameUnitOf(ObjectArg(args, i));
}

ZQX3DNode* NodeArg(const JS::CallArgs& args, unsigned i) {
    return ZQX3DNode::NodeOf(ObjectArg(args, i));
}

int Int(const JS::CallArgs& args, unsigned i, int def = 0) {
    return zqxGameIntArg(args, i, def);
}

JSObject* ScriptOf(ZQXSGameUnit* unit) {
    return unit ? unit->GetJSObject(1) : nullptr;
}

#define ZQXBULLETS_NATIVE(name, ...)                                                                        \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                \
        return WithSys(argc, vp, [cx](Sys & s, JS::CallArgs & args) {                                       \
            (void)cx;                                                                                       \
            __VA_ARGS__;                                                                                    \
        });                                                                                                 \
    }

ZQXBULLETS_NATIVE(GetType, {
    ZQXString name;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], name);
    args.rval().setInt32(s.GetType(name));
})
ZQXBULLETS_NATIVE(AddType, {
    JS::RootedObject obj(cx, ObjectArg(args, 0));
    args.rval().setInt32(s.AddType(cx, obj));
})
ZQXBULLETS_NATIVE(Fire, {
    args.rval().setInt32(s.Fire(zqxGamePositionArg(cx, args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                zqxGamePositionArg(cx, args, 4)));
})
ZQXBULLETS_NATIVE(FireAt, {
    args.rval().setInt32(s.FireAt(zqxGamePositionArg(cx, args, 0), Int(args, 1, -1), Int(args, 2),
                                  UnitArg(args, 3), UnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
})
ZQXBULLETS_NATIVE(FireTraced, {
    ZQX3DMatrix* m = ZQX3DMatrix::MatrixOf(ObjectArg(args, 0));
    args.rval().setInt32(m ? s.FireTraced(m->iTM, Int(args, 1, -1), Int(args, 2), UnitArg(args, 3), UnitArg(args, 4))
                           : -1);
})
ZQXBULLETS_NATIVE(FireByNode, {
    args.rval().setInt32(s.FireByNode(NodeArg(args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                      zqxGamePositionArg(cx, args, 4)));
})
ZQXBULLETS_NATIVE(FireAtByNode, {
    args.rval().setInt32(s.FireAtByNode(NodeArg(args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                        UnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
})
ZQXBULLETS_NATIVE(FireByUnit, {
    args.rval().setInt32(
        s.FireByUnit(UnitArg(args, 0), NodeArg(args, 1), Int(args, 2, -1), Int(args, 3), UnitArg(args, 4)));
})
ZQXBULLETS_NATIVE(FireAtByUnit, {
    args.rval().setInt32(s.FireAtByUnit(NodeArg(args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                        UnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
})
ZQXBULLETS_NATIVE(FireTracedByNode, {
    args.rval().setInt32(s.FireTracedByNode(NodeArg(args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                            UnitArg(args, 4)));
})
ZQXBULLETS_NATIVE(FireTracedByUnit, {
    args.rval().setInt32(s.FireTracedByUnit(UnitArg(args, 0), NodeArg(args, 1), Int(args, 2, -1), Int(args, 3),
                                            UnitArg(args, 4), UnitArg(args, 5)));
})
ZQXBULLETS_NATIVE(SimFire, {
    args.rval().setInt32(s.SimFire(zqxGamePositionArg(cx, args, 0), Int(args, 1, -1), Int(args, 2),
                                   UnitArg(args, 3), zqxGamePositionArg(cx, args, 4)));
})
ZQXBULLETS_NATIVE(SimFireByNode, {
    args.rval().setInt32(s.SimFireByNode(NodeArg(args, 0), Int(args, 1, -1), Int(args, 2), UnitArg(args, 3),
                                         zqxGamePositionArg(cx, args, 4)));
})
ZQXBULLETS_NATIVE(SimFireByUnit, {
    args.rval().setInt32(
        s.SimFireByUnit(UnitArg(args, 0), NodeArg(args, 1), Int(args, 2, -1), Int(args, 3), UnitArg(args, 4)));
})
ZQXBULLETS_NATIVE(FireNode, {
    args.rval().setInt32(
        s.FireNode(NodeArg(args, 0), Int(args, 1, -1), UnitArg(args, 2), zqxJSArgFixed(cx, args, 3)));
})
ZQXBULLETS_NATIVE(FireNodeTgt, {
    args.rval().setInt32(s.FireNodeTgt(NodeArg(args, 0), Int(args, 1, -1), UnitArg(args, 2),
                                       zqxJSArgFixed(cx, args, 3), UnitArg(args, 4)));
})
ZQXBULLETS_NATIVE(GetBltTag, { args.rval().setInt32(s.GetBltTag(Int(args, 0, -1))); })
ZQXBULLETS_NATIVE(SetBltTag, { s.SetBltTag(Int(args, 0, -1), Int(args, 1)); })
ZQXBULLETS_NATIVE(GetBltPos, {
    ZQXFXVECTOR v;
    s.GetBltPos(Int(args, 0, -1), v);
    zqxGameWriteVector(cx, args, 1, v);
})
ZQXBULLETS_NATIVE(SetBltPos, {
    ZQXFXVECTOR v = {0, 0, 0};
    if (zqxGameReadVector(cx, args, 1, v)) s.SetBltPos(Int(args, 0, -1), v);
})
ZQXBULLETS_NATIVE(GetBltSpeed, {
    ZQXFXVECTOR v;
    s.GetBltSpeed(Int(args, 0, -1), v);
    zqxGameWriteVector(cx, args, 1, v);
})
ZQXBULLETS_NATIVE(SetBltSpeed, {
    ZQXFXVECTOR v = {0, 0, 0};
    if (zqxGameReadVector(cx, args, 1, v)) s.SetBltSpeed(Int(args, 0, -1), v);
})
ZQXBULLETS_NATIVE(GetBltOwner, { args.rval().setObjectOrNull(ScriptOf(s.GetBltOwner(Int(args, 0, -1)))); })
ZQXBULLETS_NATIVE(GetBltTarget, { args.rval().setObjectOrNull(ScriptOf(s.GetBltTarget(Int(args, 0, -1)))); })
ZQXBULLETS_NATIVE(GetBltNode, {
    ZQX3DNode* node = s.GetBltNode(Int(args, 0, -1));
    args.rval().setObjectOrNull(node ? node->GetJSObject(1) : nullptr);
})
ZQXBULLETS_NATIVE(DCSyncBlt, { s.DCSyncBlt(Int(args, 0, -1)); })

#undef ZQXBULLETS_NATIVE

const JSFunctionSpec kBulletsFS[] = {
    JS_FN("getType", GetType, 0, 0),
    JS_FN("addType", AddType, 0, 0),
    JS_FN("fire", Fire, 0, 0),
    JS_FN("fireAt", FireAt, 0, 0),
    JS_FN("fireTraced", FireTraced, 0, 0),
    JS_FN("fireByNode", FireByNode, 0, 0),
    JS_FN("fireAtByNode", FireAtByNode, 0, 0),
    JS_FN("fireByUnit", FireByUnit, 0, 0),
    JS_FN("fireAtByUnit", FireAtByUnit, 0, 0),
    JS_FN("fireTracedByNode", FireTracedByNode, 0, 0),
    JS_FN("fireTracedByUnit", FireTracedByUnit, 0, 0),
    JS_FN("simFire", SimFire, 0, 0),
    JS_FN("simFireByNode", SimFireByNode, 0, 0),
    JS_FN("simFireByUnit", SimFireByUnit, 0, 0),
    JS_FN("fireNode", FireNode, 0, 0),
    JS_FN("fireNodeTgt", FireNodeTgt, 0, 0),
    JS_FN("getBltTag", GetBltTag, 0, 0),
    JS_FN("setBltTag", SetBltTag, 0, 0),
    JS_FN("getBltPos", GetBltPos, 0, 0),
    JS_FN("setBltPos", SetBltPos, 0, 0),
    JS_FN("getBltSpeed", GetBltSpeed, 0, 0),
    JS_FN("setBltSpeed", SetBltSpeed, 0, 0),
    JS_FN("getBltOwner", GetBltOwner, 0, 0),
    JS_FN("getBltTarget", GetBltTarget, 0, 0),
    JS_FN("getBltNode", GetBltNode, 0, 0),
    JS_FN("dCSyncBlt", DCSyncBlt, 0, 0),
    JS_FS_END};

const ZQXJSIntConstant kFlags[] = {
    {"MUSTHIT", ZQXSGameBulletType::MUSTHIT},
    {"HITCALLBACK", ZQXSGameBulletType::HITCALLBACK},
    {"DIECALLBACK", ZQXSGameBulletType::DIECALLBACK},
    {"CLEARCALLBACK", ZQXSGameBulletType::CLEARCALLBACK},
    {"RANDOMDIT", ZQXSGameBulletType::RANDOMDIT},
    {"APPLYWIND", ZQXSGameBulletType::APPLYWIND},
    {"APPLYGFORCE", ZQXSGameBulletType::APPLYGFORCE},
    {"OVERGROUND", ZQXSGameBulletType::OVERGROUND},
    {"RANGEDAMMAGE", ZQXSGameBulletType::RANGEDAMMAGE},
    {"NOCOLIDESTOP", ZQXSGameBulletType::NOCOLIDESTOP},
    {"BOUCEBYGROUND", ZQXSGameBulletType::BOUCEBYGROUND},
    {"FLOATGROUND", ZQXSGameBulletType::FLOATGROUND},
    {"GNDCALLBACK", ZQXSGameBulletType::GNDCALLBACK},
};

} // namespace

int ZQXSGameBulletSys::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kBulletsFS);
}

JSObject* ZQXSGameBulletSys::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameBulletSys>(cx, global, kBulletsClass));
    if (!proto || zqxJSDefineConstants(cx, proto, kFlags) != 0) return nullptr;
    return proto;
}

ZQXSGameBulletSys* ZQXSGameBulletSys::BulletsOf(JSObject* obj) {
    return zqxJSNative<ZQXSGameBulletSys>(obj, kBulletsClass);
}

JSObject* ZQXSGameBulletSys::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kBulletsClass, this, &ZQXSGameBulletSys::InitClass);
}

JSObject* ZQXSGameBulletSys::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lp3DEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
