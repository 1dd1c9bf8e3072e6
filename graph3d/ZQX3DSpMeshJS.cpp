// The "ZQX3DSpMesh" script class. Sprite arguments are "ZQX3DSpMesh"
// objects only: any other value, objects of other classes included, counts
// as null.
#include "ZQX3DJSHandler.h"
#include "ZQX3DSpMesh.h"
#include "ZQX3DTypeTableJS.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kSpMeshClass = ZQXJS_CLASS("ZQX3DSpMesh");

ZQX3DSpMesh* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DSpMesh>(cx, args, kSpMeshClass);
}

ZQX3DSpMesh* SpriteArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() ? ZQX3DSpMesh::SpMeshOf(args[i]) : nullptr;
}

JSObject* ObjectOf(ZQX3DSpMesh* sprite) {
    return sprite ? sprite->GetJSObject(1) : nullptr;
}

// Each method body gets the sprite of `this` (never null) and the arguments.
#define ZQX_SPMESH_METHOD(name)                                                                              \
    void name##Body(JSContext* cx, const JS::CallArgs& args, ZQX3DSpMesh* sp);                                \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        JS::CallArgs args = zqxJSArgs(argc, vp);                                                              \
        if (ZQX3DSpMesh* sp = This(cx, args)) name##Body(cx, args, sp);                                       \
        return true;                                                                                         \
    }                                                                                                        \
    void name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,              \
                    [[maybe_unused]] ZQX3DSpMesh* sp)

// 16.16 results go back as value / 65536 in single precision.
void SetFixedResult(const JS::CallArgs& args, int v) {
    args.rval().setDouble(double(float(v) / 65536.0f));
}

ZQX_SPMESH_METHOD(getFather) {
    zqx3DSetObjectResult(args, ObjectOf(sp->GetFather()));
}
ZQX_SPMESH_METHOD(firstChild) {
    zqx3DSetObjectResult(args, ObjectOf(sp->FirstChild()));
}
ZQX_SPMESH_METHOD(getPreItem) {
    zqx3DSetObjectResult(args, ObjectOf(sp->GetPreItem()));
}
ZQX_SPMESH_METHOD(getNextItem) {
    zqx3DSetObjectResult(args, ObjectOf(sp->GetNextItem()));
}
ZQX_SPMESH_METHOD(appendNewChild) {
    JS::RootedObject desc(cx, zqx3DObjectArg(args, 0));
    if (desc) sp->AppendNewChild(cx, desc);
    args.rval().setInt32(desc ? 0 : -1);
}
ZQX_SPMESH_METHOD(appendChild) {
    args.rval().setInt32(sp->AppendChild(SpriteArg(args, 0)));
}
ZQX_SPMESH_METHOD(insertBefore) {
    args.rval().setInt32(sp->InsertBefore(SpriteArg(args, 0), SpriteArg(args, 1)));
}
ZQX_SPMESH_METHOD(removeChild) {
    args.rval().setInt32(sp->RemoveChild(SpriteArg(args, 0)));
}
ZQX_SPMESH_METHOD(hasChild) {
    args.rval().setInt32(sp->HasChild(SpriteArg(args, 0)));
}
ZQX_SPMESH_METHOD(findByName) {
    ZQXString name;
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], name);
    zqx3DSetObjectResult(args, ObjectOf(sp->FindByName(name)));
}
ZQX_SPMESH_METHOD(findById) {
    zqx3DSetObjectResult(args, ObjectOf(sp->FindById(zqx3DIntArg(cx, args, 0))));
}
ZQX_SPMESH_METHOD(setAction) {
    args.rval().setInt32(sp->SetAction(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1)));
}
ZQX_SPMESH_METHOD(getAction) {
    args.rval().setInt32(sp->iAction);
}
ZQX_SPMESH_METHOD(setFrame) {
    args.rval().setInt32(sp->SetFrame(zqx3DIntArg(cx, args, 0)));
}
ZQX_SPMESH_METHOD(getFrame) {
    args.rval().setInt32(sp->iFrameIndex);
}
ZQX_SPMESH_METHOD(getSpriteIndex) {
    args.rval().setInt32(sp->GetSpriteIndex());
}
ZQX_SPMESH_METHOD(getFrameId) {
    args.rval().setInt32(sp->iFrameId);
}
ZQX_SPMESH_METHOD(setFrameSpeed) {
    sp->iFrameSpeed = zqx3DFixedArg(cx, args, 0);
}
ZQX_SPMESH_METHOD(getFrameSpeed) {
    SetFixedResult(args, sp->iFrameSpeed);
}
ZQX_SPMESH_METHOD(getPos) {
    zqx3DFillArg(cx, args, 0, sp->iPos);
}
ZQX_SPMESH_METHOD(setPos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) sp->SetPos(v);
}
ZQX_SPMESH_METHOD(getW) {
    SetFixedResult(args, sp->GetW());
}
ZQX_SPMESH_METHOD(getH) {
    SetFixedResult(args, sp->GetH());
}
ZQX_SPMESH_METHOD(setW) {
    sp->SetW(zqx3DFixedArg(cx, args, 0));
}
ZQX_SPMESH_METHOD(setH) {
    sp->SetH(zqx3DFixedArg(cx, args, 0));
}

#define ZQX_SPMESH_FN(name, n) JS_FN(#name, name, n, 0)

const JSFunctionSpec kSpMeshFS[] = {
    ZQX_SPMESH_FN(getFather, 0),      ZQX_SPMESH_FN(firstChild, 0),     ZQX_SPMESH_FN(getPreItem, 0),
    ZQX_SPMESH_FN(getNextItem, 0),    ZQX_SPMESH_FN(appendNewChild, 1), ZQX_SPMESH_FN(appendChild, 1),
    ZQX_SPMESH_FN(insertBefore, 2),   ZQX_SPMESH_FN(removeChild, 1),    ZQX_SPMESH_FN(hasChild, 1),
    ZQX_SPMESH_FN(findByName, 1),     ZQX_SPMESH_FN(findById, 1),       ZQX_SPMESH_FN(setAction, 2),
    ZQX_SPMESH_FN(getAction, 0),      ZQX_SPMESH_FN(setFrame, 1),       ZQX_SPMESH_FN(getFrame, 0),
    ZQX_SPMESH_FN(getSpriteIndex, 0), ZQX_SPMESH_FN(getFrameId, 0),     ZQX_SPMESH_FN(setFrameSpeed, 1),
    ZQX_SPMESH_FN(getFrameSpeed, 0),  ZQX_SPMESH_FN(getPos, 1),         ZQX_SPMESH_FN(setPos, 1),
    ZQX_SPMESH_FN(getW, 0),           ZQX_SPMESH_FN(getH, 0),           ZQX_SPMESH_FN(setW, 1),
    ZQX_SPMESH_FN(setH, 1),           JS_FS_END,
};

} // namespace

JSObject* ZQX3DSpMesh::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kSpMeshClass, nullptr, kSpMeshFS);
}

ZQX3DSpMesh* ZQX3DSpMesh::SpMeshOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DSpMesh>(obj, kSpMeshClass) : nullptr;
}

ZQX3DSpMesh* ZQX3DSpMesh::SpMeshOf(JS::HandleValue v) {
    return v.isObject() ? SpMeshOf(&v.toObject()) : nullptr;
}

JSObject* ZQX3DSpMesh::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kSpMeshClass, this, &ZQX3DSpMesh::InitClass);
}

JSObject* ZQX3DSpMesh::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}
