// The "ZQX3DMesh" script class: a mesh built or edited vertex by vertex.
#include "ZQX3DJSHandler.h"
#include "ZQX3DMesh.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kMeshClass = ZQXJS_CLASS("ZQX3DMesh");

ZQX3DMesh* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DMesh>(cx, args, kMeshClass);
}

// Counts from script: negative ones, and ones no mesh can use (its indices
// are 16-bit) that would only exhaust memory, answer -1 and change nothing.
const int kMaxScriptCount = 1 << 20;

template <int (ZQX3DMesh::*Set)(int)> bool SetCount(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMesh* m = This(cx, args);
    if (!m) return true;
    const int n = zqx3DIntArg(cx, args, 0);
    args.rval().setInt32(n < 0 || n > kMaxScriptCount ? -1 : (m->*Set)(n));
    return true;
}

template <int (ZQX3DMesh::*Get)()> bool GetCount(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMesh* m = This(cx, args)) args.rval().setInt32((m->*Get)());
    return true;
}

template <int (ZQX3DMesh::*Set)(int, const ZQXFXVECTOR&)>
bool SetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DMesh* m = This(cx, args);
    if (!m) return true;
    ZQXFXVECTOR v;
    args.rval().setInt32(zqx3DVectorArg(cx, args, 1, v) ? (m->*Set)(zqx3DIntArg(cx, args, 0), v) : -1);
    return true;
}

bool SetTexUV(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMesh* m = This(cx, args))
        args.rval().setInt32(m->SetTexUV(zqx3DIntArg(cx, args, 0), zqx3DFixedArg(cx, args, 1), zqx3DFixedArg(cx, args, 2)));
    return true;
}

bool SetColor(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMesh* m = This(cx, args))
        args.rval().setInt32(m->SetColor(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DIntArg(cx, args, 2),
                                         zqx3DIntArg(cx, args, 3), zqx3DIntArg(cx, args, 4)));
    return true;
}

bool SetFace(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DMesh* m = This(cx, args))
        args.rval().setInt32(m->SetFace(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1), zqx3DIntArg(cx, args, 2),
                                        zqx3DIntArg(cx, args, 3)));
    return true;
}

const JSFunctionSpec kMeshFS[] = {
    JS_FN("setVertexNum", SetCount<&ZQX3DMesh::SetVertexNum>, 1, 0),
    JS_FN("setTexNum", SetCount<&ZQX3DMesh::SetTexNum>, 1, 0),
    JS_FN("setNormalNum", SetCount<&ZQX3DMesh::SetNormalNum>, 1, 0),
    JS_FN("setColorNum", SetCount<&ZQX3DMesh::SetColorNum>, 1, 0),
    JS_FN("setFaceNum", SetCount<&ZQX3DMesh::SetFaceNum>, 1, 0),
    JS_FN("getVertexNum", GetCount<&ZQX3DMesh::GetVertexNum>, 0, 0),
    JS_FN("getFaceNum", GetCount<&ZQX3DMesh::GetFaceNum>, 0, 0),
    JS_FN("setVertex", SetVector<&ZQX3DMesh::SetVertex>, 2, 0),
    JS_FN("setNormal", SetVector<&ZQX3DMesh::SetNormal>, 2, 0),
    JS_FN("setTexUV", SetTexUV, 3, 0),
    JS_FN("setColor", SetColor, 5, 0),
    JS_FN("setFace", SetFace, 4, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DMesh::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kMeshClass, nullptr, kMeshFS);
}

ZQX3DMesh* ZQX3DMesh::MeshOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DMesh>(obj, kMeshClass) : nullptr;
}

JSObject* ZQX3DMesh::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kMeshClass, this, &ZQX3DMesh::InitClass);
}

JSObject* ZQX3DMesh::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}
