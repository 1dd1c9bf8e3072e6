// Script classes "ZQXPolySys" and "ZQXPolygon". Positions are arrays of
// three numbers (16.16); a method that needs a position and is given no
// array answers -1 and changes nothing. Reach values are numbers used as
// squared distances. An object whose native is gone does nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSHelper.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonSys.h"

// Walls dropped by the world during a call (a description's getter or an
// argument's conversion may free it) stay until the call returns.
ZQXJS_TRAITS(ZQXSGamePolygonSys,
             ZQXJSSlotTraits<ZQXSGamePolygonSys, ZQXSGamePolygonSys::kClass, ZQXSGamePolygonSys::CallScope>);
// What is held during a call is the walls, not the polygon: Protect goes through lpOwner, because
// the walls own the polygon and delete it with themselves.
ZQXJS_TRAITS(ZQXSGamePolygon,
             ZQXJSSlotTraits<ZQXSGamePolygon, ZQXSGamePolygon::kClass, ZQXSGamePolygonSys::CallScope>);

namespace {

void SetPolygon(const JS::CallArgs& args, ZQXSGamePolygon* polygon) {
    // A look-up that finds nothing answers null to the script, not undefined.
    args.rval().setObjectOrNull(polygon ? polygon->GetJSObject(1) : nullptr);
}

// ---- "ZQXPolySys" ----

ZQXJS_METHOD(ZQXSGamePolygonSys, sysApplyFrom) {
    // Rooted because the load runs getters, and a collection during them must neither free nor
    // lose track of the description.
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    // Called from a getter while the walls are already loading, this answers kBusy and leaves the
    // load in progress alone.
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}
ZQXJS_METHOD(ZQXSGamePolygonSys, addPolygon) {
    // The optional second argument, when nonzero, puts the polygon in the line list instead of the
    // cells, so the tests that go through the cells do not meet it. The answer is the index that
    // qGetByID takes, or -1.
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    args.rval().setInt32(desc ? self->AddPolygon(cx, desc, zqxJSArgInt(cx, args, 1)) : -1);
}
// Cell entries stay as they were filed: edits are not refiled.
ZQXJS_METHOD(ZQXSGamePolygonSys, sysNothing) {
    args.rval().setInt32(0);
}
// Without a name, no polygon (not the first nameless one).
ZQXJS_METHOD(ZQXSGamePolygonSys, getPolygon) {
    SetPolygon(args, args.length() > 0 ? self->GetPolygon(zqxJSArgText(cx, args, 0)) : nullptr);
}
ZQXJS_METHOD(ZQXSGamePolygonSys, getByID) {
    // Looks for the id given in the description or by setId. Ids are not checked for duplicates,
    // and the first match in the list is the answer.
    SetPolygon(args, self->GetByID(zqxJSArgInt(cx, args, 0)));
}
ZQXJS_METHOD(ZQXSGamePolygonSys, qGetByID) {
    // Takes the list index that addPolygon answered, not the polygon's id. An index is good until
    // the walls are reset or loaded again.
    SetPolygon(args, self->QGetByID(zqxJSArgInt(cx, args, 0)));
}
ZQXJS_METHOD(ZQXSGamePolygonSys, sysPosTest) {
    // Left unset on purpose of speed or not, p is read only once the position argument has been
    // converted.
    ZQXFXVECTOR p;
    args.rval().setInt32(zqxJSArgVector(cx, args, 1, p)
                             ? self->PosTest(zqxJSArgInt(cx, args, 0), p, zqxJSArgFixed(cx, args, 2))
                             : -1);
}

// These names are what scripts call. Reset is bound directly, so a script sees its kBusy answer
// when it resets the walls in the middle of a load.
const JSFunctionSpec kSysFS[] = {ZQXJS_CALL("reset", ZQXSGamePolygonSys, Reset),
                                 ZQXJS_FN("applyFrom", sysApplyFrom),
                                 ZQXJS_FN("addPolygon", addPolygon),
                                 ZQXJS_FN("updatePolygon", sysNothing),
                                 ZQXJS_FN("getPolygon", getPolygon),
                                 ZQXJS_FN("getByID", getByID),
                                 ZQXJS_FN("qGetByID", qGetByID),
                                 ZQXJS_FN("pickPolygon", sysNothing),
                                 ZQXJS_FN("posTest", sysPosTest),
                                 ZQXJS_FN("colideTest", sysNothing),
                                 JS_FS_END};

// The values come from the enum itself, so scripts and the native tests on iFlags cannot drift
// apart. InitStaticJSValues puts them on the prototype.
const ZQXJSIntConstant kSGamePolygonFlags[] = {
    {"COLIDEMOVE", ZQXSGamePolygon::COLIDEMOVE},
    {"EVENTCHECK", ZQXSGamePolygon::EVENTCHECK},
    {"DRAWASLINE", ZQXSGamePolygon::DRAWASLINE},
    {"DRAWASFLASH", ZQXSGamePolygon::DRAWASFLASH},
    {"COLIDECALLBACK", ZQXSGamePolygon::COLIDECALLBACK},
    {"ENTERCALLBACK", ZQXSGamePolygon::ENTERCALLBACK},
    {"LEAVECALLBACK", ZQXSGamePolygon::LEAVECALLBACK},
    {"EDGEINFO", ZQXSGamePolygon::EDGEINFO},
    {"SOLID", ZQXSGamePolygon::SOLID},
    {"GROUNDZ", ZQXSGamePolygon::GROUNDZ},
};

// ---- "ZQXPolygon" ----

// An integer field's setter: a missing value, or one that does not
// convert, leaves the field.
template <int ZQXSGamePolygon::*Field> bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    // The field is a template argument, which gives each setter its own plain function of the
    // shape the engine calls; the lambda captures nothing.
    return zqxJSWith<ZQXSGamePolygon>(cx, argc, vp,
                                      [](JSContext* cx, const JS::CallArgs& args, ZQXSGamePolygon* self) {
                                          // Only the number is stored. After setClosed, or after
                                          // setFlags turns EDGEINFO on, buildEdgeInfo has to be
                                          // called before the distance tests see the change.
                                          zqxJSArgIntIf(cx, args, 0, self->*Field);
                                      });
}

ZQXJS_METHOD(ZQXSGamePolygon, getName) {
    // If the string cannot be made, the return value is left as it was.
    if (JSString* s = zqxJSNewString(cx, self->sName)) args.rval().setString(s);
}
// A missing name leaves the name.
ZQXJS_METHOD(ZQXSGamePolygon, setName) {
    if (args.length() > 0) self->sName = zqxJSArgText(cx, args, 0);
}
ZQXJS_METHOD(ZQXSGamePolygon, sGamePolygonApplyFrom) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    // Reloads this polygon in place. The answer is -1 without a description, kTooManyPoints when
    // the list is over the limit, otherwise 0.
    args.rval().setInt32(desc ? self->ApplyFrom(cx, desc) : -1);
}
ZQXJS_METHOD(ZQXSGamePolygon, getPoint) {
    ZQXFXVECTOR v = {0, 0, 0};
    const int r = self->GetPoint(zqxJSArgInt(cx, args, 0), v);
    // The caller's array is written only for a valid index, so after -1 it still holds its old
    // numbers.
    if (r == 0) zqxJSFillVectorArg(cx, args, 1, v);
    args.rval().setInt32(r);
}

// A method of a polygon and the position array argument at: f(polygon,
// position, args) answered, or -1 without an array.
template <unsigned At, int (*F)(JSContext*, const JS::CallArgs&, ZQXSGamePolygon*, ZQXFXVECTOR&)>
bool WithPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSGamePolygon>(
        cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSGamePolygon* self) {
            ZQXFXVECTOR v;
            // The position is converted before F converts its other arguments, and without an
            // array F is not run, which is how a refused call leaves the polygon unchanged.
            args.rval().setInt32(zqxJSArgVector(cx, args, At, v) ? F(cx, args, self, v) : -1);
        });
}

int SetPoint(JSContext* cx, const JS::CallArgs& args, ZQXSGamePolygon* p, ZQXFXVECTOR& v) {
    const int r = p->SetPoint(zqxJSArgInt(cx, args, 0), v);
    // The stored point is copied back into the caller's array, as SetPoint rereads it from the
    // list.
    if (r == 0) zqxJSFillVectorArg(cx, args, 1, v);
    return r;
}
int AddPoint(JSContext*, const JS::CallArgs&, ZQXSGamePolygon* p, ZQXFXVECTOR& v) {
    // Answers 0, or kTooManyPoints when the polygon is full. Scripts adding points call
    // buildEdgeInfo once at the end.
    return p->AddPoint(v);
}
int InsertPoint(JSContext* cx, const JS::CallArgs& args, ZQXSGamePolygon* p, ZQXFXVECTOR& v) {
    // The index must name an existing point, otherwise -1; a full polygon answers kTooManyPoints.
    return p->InsertPoint(zqxJSArgInt(cx, args, 0), v);
}
int IsPosIn(JSContext*, const JS::CallArgs&, ZQXSGamePolygon* p, ZQXFXVECTOR& v) {
    return p->IsPosIn(v);
}
int PosTest(JSContext* cx, const JS::CallArgs& args, ZQXSGamePolygon* p, ZQXFXVECTOR& v) {
    // The reach is taken as already squared: 262144 (4.0) reaches 2.0 from an edge.
    return p->PosTest(v, zqxJSArgFixed(cx, args, 1));
}

ZQXJS_METHOD(ZQXSGamePolygon, buildEdgeInfo) {
    // Builds the info whatever the flags say, but BallVsEdge still ignores it while EDGEINFO is
    // not set.
    args.rval().setInt32(self->BuildEdgeInfo());
}
ZQXJS_METHOD(ZQXSGamePolygon, moveTest) {
    ZQXFXVECTOR from, to, normal = {0, 0, 0};
    // Both positions are needed before anything is tested; a missing one answers -1, distinct from
    // 0 for no hit.
    if (!zqxJSArgVector(cx, args, 0, from) || !zqxJSArgVector(cx, args, 1, to))
        return args.rval().setInt32(-1);
    const int r = self->MoveTest(from, to, zqxJSArgFixed(cx, args, 2), normal);
    // The fourth argument receives the normal of the edge that was hit, and is left alone when
    // there was no hit.
    if (r) zqxJSFillVectorArg(cx, args, 3, normal);
    args.rval().setInt32(r);
}

// The number in WithPosition is the place of the position array: setPoint and insertPoint take an
// index first, so theirs is 1. The extra parentheses keep the comma between the template arguments
// from splitting the macro's arguments.
const JSFunctionSpec kPolygonFS[] = {ZQXJS_GET("getId", ZQXSGamePolygon, iID),
                                     ZQXJS_FN("setId", SetInt<&ZQXSGamePolygon::iID>),
                                     ZQXJS_FN("getName", getName),
                                     ZQXJS_FN("setName", setName),
                                     ZQXJS_FN("applyFrom", sGamePolygonApplyFrom),
                                     ZQXJS_GET("getFlags", ZQXSGamePolygon, iFlags),
                                     ZQXJS_FN("setFlags", SetInt<&ZQXSGamePolygon::iFlags>),
                                     ZQXJS_GET("isClosed", ZQXSGamePolygon, iClosed),
                                     ZQXJS_FN("setClosed", SetInt<&ZQXSGamePolygon::iClosed>),
                                     ZQXJS_GET("getNum", ZQXSGamePolygon, Num),
                                     ZQXJS_FN("getPoint", getPoint),
                                     ZQXJS_FN("setPoint", (WithPosition<1, SetPoint>)),
                                     ZQXJS_FN("addPoint", (WithPosition<0, AddPoint>)),
                                     ZQXJS_FN("insertPoint", (WithPosition<1, InsertPoint>)),
                                     ZQXJS_FN("buildEdgeInfo", buildEdgeInfo),
                                     ZQXJS_FN("isPosIn", (WithPosition<0, IsPosIn>)),
                                     ZQXJS_FN("posTest", (WithPosition<0, PosTest>)),
                                     ZQXJS_FN("moveTest", moveTest),
                                     JS_FS_END};

} // namespace

// ---- "ZQXPolySys" ----

const JSClass ZQXSGamePolygonSys::kClass = ZQXJS_CLASS("ZQXPolySys");

int ZQXSGamePolygonSys::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // Only instance functions are added; the second set is not used.
    return instance.AddFS(kSysFS);
}

int ZQXSGamePolygonSys::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    return zqxJSDefineConstants(cx, proto, kSGamePolygonFlags);
}

JSObject* ZQXSGamePolygonSys::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGamePolygonSys>(cx, global, kClass));
    // A class without its constants is not handed out: if defining them fails, the caller gets
    // null just as when the prototype could not be made.
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

ZQXJS_DEFINE_CREATE(ZQXSGamePolygonSys, kClass)
ZQXJS_DEFINE_GET(ZQXSGamePolygonSys, zqx3DJSCX(lp3DEnv))
ZQXJS_BOUND_CLASS(ZQXSGamePolygonSys, ZQXSGamePolygonSys::kClass);

// ---- "ZQXPolygon" ----

const JSClass ZQXSGamePolygon::kClass = ZQXJS_CLASS("ZQXPolygon");

int ZQXSGamePolygon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // The functions act on one polygon, reached through the script object that holds it.
    return instance.AddFS(kPolygonFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXSGamePolygon, kClass)
ZQXJS_DEFINE_CREATE(ZQXSGamePolygon, kClass)
ZQXJS_DEFINE_GET(ZQXSGamePolygon, zqx3DJSCX(lpOwner ? lpOwner->lp3DEnv : nullptr))
ZQXJS_BOUND_CLASS(ZQXSGamePolygon, ZQXSGamePolygon::kClass);
