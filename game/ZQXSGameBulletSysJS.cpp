// Script class "ZQXBullets": the bullet system's script object. Units,
// nodes and matrices are taken only from objects of their own classes;
// anything else passes none. Integer arguments are script integers; a type
// or identifier of any other kind names nothing.
#include "ZQX3DJSHandler.h"
#include "ZQX3DMatrix.h"
#include "ZQX3DNode.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"

namespace {

using Sys = ZQXSGameBulletSys;

// This one definition is shared by the traits, InitClass and the create and bound macros below.
// SpiderMonkey tells classes apart by the address of their JSClass, so a second copy with the same
// name would be a different class. It must also outlive every object made from it, hence the
// static storage.
const JSClass kBulletsClass = ZQXJS_CLASS("ZQXBullets");

// Passed to the world hold as a template argument, so it has to be a plain function known at
// compile time. It reads lpWorld afresh from the bullet system it is given and keeps no copy.
ZQXSGameEnv* WorldOf(Sys* sys) {
    return sys->lpWorld;
}

} // namespace

// The world stays for the call: a hit, out or ground handler inside a
// simulated flight, or a description's getter, may drop the page's last
// reference on it.
ZQXJS_TRAITS(Sys, ZQXJSSlotTraits<Sys, kBulletsClass, ZQXGameWorldHold<Sys, WorldOf>>);

namespace {

// Shortens the unit lookup for the methods below. The result may hold no unit, and it is passed on
// as it is, so the bullet system's own methods decide what a shot without a unit means.
ZQXJSArgNative<ZQXSGameUnit> SGameBulletSysUnitArg(const JS::CallArgs& args, unsigned i) {
    return zqxJSNativeArg<ZQXSGameUnit>(args, i);
}

// The method macro supplies cx, args and self. The text made from argument 0 is a temporary that
// lasts only until this statement ends, which covers the whole GetType call.
ZQXJS_METHOD(Sys, getType) {
    args.rval().setInt32(self->GetType(zqxJSArgText(cx, args, 0)));
}
// AddType reads the description through cx, and a getter on it can run script and trigger garbage
// collection. The root keeps the object alive and its pointer current during that. A missing or
// non-object argument still reaches AddType.
ZQXJS_METHOD(Sys, addType) {
    JS::RootedObject obj(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(self->AddType(cx, obj));
}
// A missing or non-integer type becomes -1 and the integer after it becomes 0, so fire(p, 3)
// reaches Fire with 3, 0 and no unit. C++ doesn't fix the order in which these arguments are read,
// so no reader here may depend on another having run first.
ZQXJS_METHOD(Sys, fire) {
    args.rval().setInt32(self->Fire(zqxJSArgPoint(cx, args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
                                    zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                    zqxJSArgPoint(cx, args, 4)));
}
// Where fire takes a second point, this takes a second unit at index 4 and then a fixed-point
// number at index 5.
ZQXJS_METHOD(Sys, fireAt) {
    args.rval().setInt32(self->FireAt(zqxJSArgPoint(cx, args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
                                      zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                      SGameBulletSysUnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
}
// The matrix is the one argument dereferenced here, so it is tested first. Without one the script
// gets -1, the bullet system isn't called and the remaining arguments aren't read.
ZQXJS_METHOD(Sys, fireTraced) {
    auto m = zqxJSNativeArg<ZQX3DMatrix>(args, 0);
    args.rval().setInt32(m ? self->FireTraced(m->iTM, zqxJSArgScriptInt(cx, args, 1, -1),
                                              zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                              SGameBulletSysUnitArg(args, 4))
                           : -1);
}
// Same argument order as fire, with a node in place of the starting point. The node isn't
// dereferenced here, so an absent one is left to FireByNode, unlike the matrix in fireTraced.
ZQXJS_METHOD(Sys, fireByNode) {
    args.rval().setInt32(self->FireByNode(
        zqxJSNativeArg<ZQX3DNode>(args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
        zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3), zqxJSArgPoint(cx, args, 4)));
}
ZQXJS_METHOD(Sys, fireAtByNode) {
    args.rval().setInt32(self->FireAtByNode(zqxJSNativeArg<ZQX3DNode>(args, 0),
                                            zqxJSArgScriptInt(cx, args, 1, -1),
                                            zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                            SGameBulletSysUnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
}
// Here a unit comes first and the node second, which moves the type to index 2 and its companion
// integer to index 3. The call ends with another unit and takes no point.
ZQXJS_METHOD(Sys, fireByUnit) {
    args.rval().setInt32(self->FireByUnit(SGameBulletSysUnitArg(args, 0), zqxJSNativeArg<ZQX3DNode>(args, 1),
                                          zqxJSArgScriptInt(cx, args, 2, -1),
                                          zqxJSArgScriptInt(cx, args, 3, 0), SGameBulletSysUnitArg(args, 4)));
}
ZQXJS_METHOD(Sys, fireAtByUnit) {
    args.rval().setInt32(self->FireAtByUnit(zqxJSNativeArg<ZQX3DNode>(args, 0),
                                            zqxJSArgScriptInt(cx, args, 1, -1),
                                            zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                            SGameBulletSysUnitArg(args, 4), zqxJSArgFixed(cx, args, 5)));
}
ZQXJS_METHOD(Sys, fireTracedByNode) {
    args.rval().setInt32(self->FireTracedByNode(
        zqxJSNativeArg<ZQX3DNode>(args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
        zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3), SGameBulletSysUnitArg(args, 4)));
}
// Laid out like fireByUnit, with one more unit at index 5.
ZQXJS_METHOD(Sys, fireTracedByUnit) {
    args.rval().setInt32(
        self->FireTracedByUnit(SGameBulletSysUnitArg(args, 0), zqxJSNativeArg<ZQX3DNode>(args, 1),
                               zqxJSArgScriptInt(cx, args, 2, -1), zqxJSArgScriptInt(cx, args, 3, 0),
                               SGameBulletSysUnitArg(args, 4), SGameBulletSysUnitArg(args, 5)));
}
// Takes the same arguments as fire, so a script can switch between the two without reordering
// them. Handlers may run before SimFire returns, so the return value is set only once they have
// finished.
ZQXJS_METHOD(Sys, simFire) {
    args.rval().setInt32(self->SimFire(zqxJSArgPoint(cx, args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
                                       zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3),
                                       zqxJSArgPoint(cx, args, 4)));
}
ZQXJS_METHOD(Sys, simFireByNode) {
    args.rval().setInt32(self->SimFireByNode(
        zqxJSNativeArg<ZQX3DNode>(args, 0), zqxJSArgScriptInt(cx, args, 1, -1),
        zqxJSArgScriptInt(cx, args, 2, 0), SGameBulletSysUnitArg(args, 3), zqxJSArgPoint(cx, args, 4)));
}
ZQXJS_METHOD(Sys, simFireByUnit) {
    args.rval().setInt32(
        self->SimFireByUnit(SGameBulletSysUnitArg(args, 0), zqxJSNativeArg<ZQX3DNode>(args, 1),
                            zqxJSArgScriptInt(cx, args, 2, -1), zqxJSArgScriptInt(cx, args, 3, 0),
                            SGameBulletSysUnitArg(args, 4)));
}
// There is no second integer in this form, so the unit sits at index 2 and the fixed-point number
// at index 3.
ZQXJS_METHOD(Sys, fireNode) {
    args.rval().setInt32(self->FireNode(zqxJSNativeArg<ZQX3DNode>(args, 0),
                                        zqxJSArgScriptInt(cx, args, 1, -1), SGameBulletSysUnitArg(args, 2),
                                        zqxJSArgFixed(cx, args, 3)));
}
// The extra unit is added at the end, so the first four arguments match fireNode.
ZQXJS_METHOD(Sys, fireNodeTgt) {
    args.rval().setInt32(self->FireNodeTgt(zqxJSNativeArg<ZQX3DNode>(args, 0),
                                           zqxJSArgScriptInt(cx, args, 1, -1), SGameBulletSysUnitArg(args, 2),
                                           zqxJSArgFixed(cx, args, 3), SGameBulletSysUnitArg(args, 4)));
}
// An identifier that isn't a script integer is passed as -1: getBltTag("x") asks for bullet -1.
ZQXJS_METHOD(Sys, getBltTag) {
    args.rval().setInt32(self->GetBltTag(zqxJSArgScriptInt(cx, args, 0, -1)));
}
// The two defaults differ: a bad identifier turns into -1, but a bad or missing tag turns into 0.
// So setBltTag(4) sets the tag of bullet 4 to 0 rather than leaving it alone.
ZQXJS_METHOD(Sys, setBltTag) {
    self->SetBltTag(zqxJSArgScriptInt(cx, args, 0, -1), zqxJSArgScriptInt(cx, args, 1, 0));
}
// The position goes back through the vector object the script passes as its second argument, not
// as the return value.
ZQXJS_METHOD(Sys, getBltPos) {
    ZQXFXVECTOR v;
    self->GetBltPos(zqxJSArgScriptInt(cx, args, 0, -1), v);
    zqxJSFillVectorArg(cx, args, 1, v);
}
// The bullet is moved only if argument 1 can be read as a vector. Otherwise the call does nothing,
// so a bad argument can't send the bullet to the zero point that v starts with.
ZQXJS_METHOD(Sys, setBltPos) {
    ZQXFXVECTOR v = {0, 0, 0};
    if (zqxJSArgVector(cx, args, 1, v)) self->SetBltPos(zqxJSArgScriptInt(cx, args, 0, -1), v);
}
ZQXJS_METHOD(Sys, getBltSpeed) {
    ZQXFXVECTOR v;
    self->GetBltSpeed(zqxJSArgScriptInt(cx, args, 0, -1), v);
    zqxJSFillVectorArg(cx, args, 1, v);
}
// Follows the same rule as setBltPos: an unreadable vector leaves the speed unchanged instead of
// stopping the bullet.
ZQXJS_METHOD(Sys, setBltSpeed) {
    ZQXFXVECTOR v = {0, 0, 0};
    if (zqxJSArgVector(cx, args, 1, v)) self->SetBltSpeed(zqxJSArgScriptInt(cx, args, 0, -1), v);
}
ZQXJS_METHOD(Sys, getBltOwner) {
    zqxJSPutObject(args, self->GetBltOwner(zqxJSArgScriptInt(cx, args, 0, -1)));
}
ZQXJS_METHOD(Sys, getBltTarget) {
    zqxJSPutObject(args, self->GetBltTarget(zqxJSArgScriptInt(cx, args, 0, -1)));
}
// No node gives the script null. setObjectOrNull is needed because setObject doesn't accept a null
// pointer, and it also covers a node that yields no script object.
ZQXJS_METHOD(Sys, getBltNode) {
    ZQX3DNode* node = self->GetBltNode(zqxJSArgScriptInt(cx, args, 0, -1));
    args.rval().setObjectOrNull(node ? node->GetJSObject(1) : nullptr);
}
ZQXJS_METHOD(Sys, dCSyncBlt) {
    self->DCSyncBlt(zqxJSArgScriptInt(cx, args, 0, -1));
}

// The quoted names are what scripts call, so changing one breaks existing scripts even if the C++
// still builds. A new method needs both a body above and a row here. JS_FS_END must stay last,
// since the table carries no length and readers stop at that entry.
const JSFunctionSpec kBulletsFS[] = {ZQXJS_FN("getType", getType),
                                     ZQXJS_FN("addType", addType),
                                     ZQXJS_FN("fire", fire),
                                     ZQXJS_FN("fireAt", fireAt),
                                     ZQXJS_FN("fireTraced", fireTraced),
                                     ZQXJS_FN("fireByNode", fireByNode),
                                     ZQXJS_FN("fireAtByNode", fireAtByNode),
                                     ZQXJS_FN("fireByUnit", fireByUnit),
                                     ZQXJS_FN("fireAtByUnit", fireAtByUnit),
                                     ZQXJS_FN("fireTracedByNode", fireTracedByNode),
                                     ZQXJS_FN("fireTracedByUnit", fireTracedByUnit),
                                     ZQXJS_FN("simFire", simFire),
                                     ZQXJS_FN("simFireByNode", simFireByNode),
                                     ZQXJS_FN("simFireByUnit", simFireByUnit),
                                     ZQXJS_FN("fireNode", fireNode),
                                     ZQXJS_FN("fireNodeTgt", fireNodeTgt),
                                     ZQXJS_FN("getBltTag", getBltTag),
                                     ZQXJS_FN("setBltTag", setBltTag),
                                     ZQXJS_FN("getBltPos", getBltPos),
                                     ZQXJS_FN("setBltPos", setBltPos),
                                     ZQXJS_FN("getBltSpeed", getBltSpeed),
                                     ZQXJS_FN("setBltSpeed", setBltSpeed),
                                     ZQXJS_FN("getBltOwner", getBltOwner),
                                     ZQXJS_FN("getBltTarget", getBltTarget),
                                     ZQXJS_FN("getBltNode", getBltNode),
                                     ZQXJS_FN("dCSyncBlt", dCSyncBlt),
                                     JS_FS_END};

// Values come straight from ZQXSGameBulletType, so renumbering there reaches scripts without an
// edit here. The quoted spellings are part of the script interface and must stay exactly as they
// are.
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

// Everything goes into the first set, for instances. The second set is left unnamed because this
// class adds nothing to it. AddFS's result is passed back so the caller sees a failure.
int ZQXSGameBulletSys::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kBulletsFS);
}

// Defining the constants allocates and can trigger garbage collection, so the prototype is rooted
// first. They are put on the prototype, where objects that inherit from it can read them. A
// missing prototype or a nonzero result from the constants gives null, so a half-prepared class
// isn't reported as ready.
JSObject* ZQXSGameBulletSys::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGameBulletSys>(cx, global, kBulletsClass));
    if (!proto || zqxJSDefineConstants(cx, proto, kFlags) != 0) return nullptr;
    return proto;
}

// Creation and binding name the same class as the traits, so the objects made here are the ones
// the methods recognise as their own. The getter takes its script context from lp3DEnv.
ZQXJS_DEFINE_CREATE(ZQXSGameBulletSys, kBulletsClass)
ZQXJS_DEFINE_GET(ZQXSGameBulletSys, zqx3DJSCX(lp3DEnv))
ZQXJS_BOUND_CLASS(ZQXSGameBulletSys, kBulletsClass);
