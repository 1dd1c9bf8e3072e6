// Script classes "ZQXPolySys" and "ZQXPolygon". Positions are arrays of
// three numbers (16.16); a method that needs a position and is given no
// array answers -1 and changes nothing. Reach values are numbers used as
// squared distances. An object whose native is gone does nothing.
#include "ZQX3DJSHandler.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonSys.h"

namespace {

template <class T, class Body> bool With(unsigned argc, JS::Value* vp, const JSClass& clasp, Body body) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (T* native = zqxJSThis<T>(nullptr, args, clasp)) body(*native, args);
    return true;
}

template <class Body> bool WithSys(unsigned argc, JS::Value* vp, Body body) {
    return With<ZQXSGamePolygonSys>(argc, vp, ZQXSGamePolygonSys::kClass, body);
}

template <class Body> bool WithPolygon(unsigned argc, JS::Value* vp, Body body) {
    return With<ZQXSGamePolygon>(argc, vp, ZQXSGamePolygon::kClass, body);
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i && args[i].isObject() ? &args[i].toObject() : nullptr;
}

void SetPolygon(JS::CallArgs& args, ZQXSGamePolygon* polygon) {
    args.rval().setObjectOrNull(polygon ? polygon->GetJSObject(1) : nullptr);
}

// ---- "ZQXPolySys" ----

bool SysReset(JSContext*, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [](ZQXSGamePolygonSys& s, JS::CallArgs& args) { args.rval().setInt32(s.Reset()); });
}

bool SysApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setInt32(desc ? s.ApplyFrom(cx, desc) : -1);
    });
}

bool SysAddPolygon(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setInt32(desc ? s.AddPolygon(cx, desc, zqxJSArgInt(cx, args, 1)) : -1);
    });
}

// Cell entries stay as they were filed: edits are not refiled.
bool SysNothing(JSContext*, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [](ZQXSGamePolygonSys&, JS::CallArgs& args) { args.rval().setInt32(0); });
}

bool SysGetPolygon(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        ZQXString name;
        SetPolygon(args, args.length() > 0 && zqxJSVAL2String(cx, args[0], name) == 0 ? s.GetPolygon(name) : nullptr);
    });
}

bool SysGetByID(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        SetPolygon(args, s.GetByID(zqxJSArgInt(cx, args, 0)));
    });
}

bool SysQGetByID(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        SetPolygon(args, s.QGetByID(zqxJSArgInt(cx, args, 0)));
    });
}

bool SysPosTest(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithSys(argc, vp, [cx](ZQXSGamePolygonSys& s, JS::CallArgs& args) {
        ZQXFXVECTOR p;
        args.rval().setInt32(zqxGameReadVector(cx, args, 1, p) ? s.PosTest(zqxJSArgInt(cx, args, 0), p, zqxJSArgFixed(cx, args, 2))
                                                               : -1);
    });
}

const JSFunctionSpec kSysFS[] = {
    JS_FN("reset", SysReset, 0, 0),
    JS_FN("applyFrom", SysApplyFrom, 1, 0),
    JS_FN("addPolygon", SysAddPolygon, 2, 0),
    JS_FN("updatePolygon", SysNothing, 1, 0),
    JS_FN("getPolygon", SysGetPolygon, 1, 0),
    JS_FN("getByID", SysGetByID, 1, 0),
    JS_FN("qGetByID", SysQGetByID, 1, 0),
    JS_FN("pickPolygon", SysNothing, 2, 0),
    JS_FN("posTest", SysPosTest, 3, 0),
    JS_FN("colideTest", SysNothing, 0, 0),
    JS_FS_END};

const ZQXJSIntConstant kFlags[] = {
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

#define POLYGON_INT_GET(fn, field)                                                                      \
    bool fn(JSContext*, unsigned argc, JS::Value* vp) {                                                 \
        return WithPolygon(argc, vp, [](ZQXSGamePolygon& p, JS::CallArgs& args) { args.rval().setInt32(p.field); }); \
    }
#define POLYGON_INT_SET(fn, field)                                                                      \
    bool fn(JSContext* cx, unsigned argc, JS::Value* vp) {                                              \
        return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {                     \
            if (args.length() > 0) zqxJSToInt32(cx, args[0], p.field);                                  \
            args.rval().setUndefined();                                                                 \
        });                                                                                             \
    }
POLYGON_INT_GET(GetId, iID)
POLYGON_INT_SET(SetId, iID)
POLYGON_INT_GET(GetFlags, iFlags)
POLYGON_INT_SET(SetFlags, iFlags)
POLYGON_INT_GET(IsClosed, iClosed)
POLYGON_INT_SET(SetClosed, iClosed)
POLYGON_INT_GET(GetNum, Num())

bool GetName(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {
        JSString* s = zqxJSNewString(cx, p.sName);
        if (s) args.rval().setString(s);
    });
}

bool SetName(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {
        if (args.length() > 0) zqxJSVAL2String(cx, args[0], p.sName);
        args.rval().setUndefined();
    });
}

bool PolygonApplyFrom(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {
        JS::RootedObject desc(cx, ObjectArg(args, 0));
        args.rval().setInt32(desc ? p.ApplyFrom(cx, desc) : -1);
    });
}

bool GetPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {
        ZQXFXVECTOR v = {0, 0, 0};
        const int r = p.GetPoint(zqxJSArgInt(cx, args, 0), v);
        if (r == 0) zqxGameWriteVector(cx, args, 1, v);
        args.rval().setInt32(r);
    });
}

// Runs f(polygon, position, args) with the position array argument at;
// -1 without one.
template <class F> bool WithPosition(JSContext* cx, unsigned argc, JS::Value* vp, unsigned at, F f) {
    return WithPolygon(argc, vp, [cx, at, f](ZQXSGamePolygon& p, JS::CallArgs& args) {
        ZQXFXVECTOR v;
        args.rval().setInt32(zqxGameReadVector(cx, args, at, v) ? f(p, v, args) : -1);
    });
}

bool SetPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPosition(cx, argc, vp, 1, [cx](ZQXSGamePolygon& p, ZQXFXVECTOR& v, JS::CallArgs& args) {
        const int r = p.SetPoint(zqxJSArgInt(cx, args, 0), v);
        if (r == 0) zqxGameWriteVector(cx, args, 1, v);
        return r;
    });
}

bool AddPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPosition(cx, argc, vp, 0, [](ZQXSGamePolygon& p, ZQXFXVECTOR& v, JS::CallArgs&) { return p.AddPoint(v); });
}

bool InsertPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPosition(cx, argc, vp, 1, [cx](ZQXSGamePolygon& p, ZQXFXVECTOR& v, JS::CallArgs& args) {
        return p.InsertPoint(zqxJSArgInt(cx, args, 0), v);
    });
}

bool BuildEdgeInfo(JSContext*, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [](ZQXSGamePolygon& p, JS::CallArgs& args) { args.rval().setInt32(p.BuildEdgeInfo()); });
}

bool IsPosIn(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPosition(cx, argc, vp, 0, [](ZQXSGamePolygon& p, ZQXFXVECTOR& v, JS::CallArgs&) { return p.IsPosIn(v); });
}

bool PolygonPosTest(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPosition(cx, argc, vp, 0, [cx](ZQXSGamePolygon& p, ZQXFXVECTOR& v, JS::CallArgs& args) {
        return p.PosTest(v, zqxJSArgFixed(cx, args, 1));
    });
}

bool MoveTest(JSContext* cx, unsigned argc, JS::Value* vp) {
    return WithPolygon(argc, vp, [cx](ZQXSGamePolygon& p, JS::CallArgs& args) {
        ZQXFXVECTOR from, to, normal = {0, 0, 0};
        if (!zqxGameReadVector(cx, args, 0, from) || !zqxGameReadVector(cx, args, 1, to))
            return args.rval().setInt32(-1);
        const int r = p.MoveTest(from, to, zqxJSArgFixed(cx, args, 2), normal);
        if (r) zqxGameWriteVector(cx, args, 3, normal);
        args.rval().setInt32(r);
    });
}

const JSFunctionSpec kPolygonFS[] = {
    JS_FN("getId", GetId, 0, 0),
    JS_FN("setId", SetId, 1, 0),
    JS_FN("getName", GetName, 0, 0),
    JS_FN("setName", SetName, 1, 0),
    JS_FN("applyFrom", PolygonApplyFrom, 1, 0),
    JS_FN("getFlags", GetFlags, 0, 0),
    JS_FN("setFlags", SetFlags, 1, 0),
    JS_FN("isClosed", IsClosed, 0, 0),
    JS_FN("setClosed", SetClosed, 1, 0),
    JS_FN("getNum", GetNum, 0, 0),
    JS_FN("getPoint", GetPoint, 2, 0),
    JS_FN("setPoint", SetPoint, 2, 0),
    JS_FN("addPoint", AddPoint, 1, 0),
    JS_FN("insertPoint", InsertPoint, 2, 0),
    JS_FN("buildEdgeInfo", BuildEdgeInfo, 0, 0),
    JS_FN("isPosIn", IsPosIn, 1, 0),
    JS_FN("posTest", PolygonPosTest, 2, 0),
    JS_FN("moveTest", MoveTest, 4, 0),
    JS_FS_END};

} // namespace

// ---- "ZQXPolySys" ----

const JSClass ZQXSGamePolygonSys::kClass = ZQXJS_CLASS("ZQXPolySys");

int ZQXSGamePolygonSys::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kSysFS);
}

int ZQXSGamePolygonSys::InitStaticJSValues(JSContext* cx, JS::HandleObject proto) {
    return zqxJSDefineConstants(cx, proto, kFlags);
}

JSObject* ZQXSGamePolygonSys::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitDynaClass<ZQXSGamePolygonSys>(cx, global, kClass));
    if (!proto || InitStaticJSValues(cx, proto) != 0) return nullptr;
    return proto;
}

JSObject* ZQXSGamePolygonSys::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, this, &ZQXSGamePolygonSys::InitClass);
}

JSObject* ZQXSGamePolygonSys::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lp3DEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}

// ---- "ZQXPolygon" ----

const JSClass ZQXSGamePolygon::kClass = ZQXJS_CLASS("ZQXPolygon");

int ZQXSGamePolygon::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kPolygonFS);
}

JSObject* ZQXSGamePolygon::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXSGamePolygon>(cx, global, kClass);
}

JSObject* ZQXSGamePolygon::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kClass, this, &ZQXSGamePolygon::InitClass);
}

JSObject* ZQXSGamePolygon::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpOwner ? lpOwner->lp3DEnv : nullptr) : nullptr,
                               [this](JSContext* cx) { return CreateJSObject(cx); });
}
