// The camera's script object and its description reader.
#include "ZQX3DCamera.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {

const JSClass kCameraClass = ZQXJS_CLASS("ZQX3DCamera");

// The array property name as a 16.16 vector; false when it is no array.
bool VectorProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& out) {
    int c[3];
    for (int i = 0; i < 3; ++i)
        if (zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, c[i]) != 0) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

ZQX3DCamera* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DCamera>(cx, args, kCameraClass);
}

// Each method body gets the camera of `this` (never null) and the arguments.
#define ZQX_CAMERA_METHOD(name)                                                                              \
    void name##Body(JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* cam);                              \
    bool name(JSContext* cx, unsigned argc, JS::Value* vp) {                                                 \
        JS::CallArgs args = zqxJSArgs(argc, vp);                                                              \
        if (ZQX3DCamera* cam = This(cx, args)) name##Body(cx, args, cam);                                     \
        return true;                                                                                         \
    }                                                                                                        \
    void name##Body([[maybe_unused]] JSContext* cx, [[maybe_unused]] const JS::CallArgs& args,              \
                    [[maybe_unused]] ZQX3DCamera* cam)

double Number(int fixed) {
    return double(fixed) / 65536.0;
}

ZQX_CAMERA_METHOD(setPerspective) {
    args.rval().setInt32(0);
    cam->SetPerspective(zqx3DFixedArg(cx, args, 0), zqx3DFixedArg(cx, args, 1), zqx3DFixedArg(cx, args, 2));
}
ZQX_CAMERA_METHOD(setParallel) {
    args.rval().setInt32(0);
    cam->SetParallel(zqx3DFixedArg(cx, args, 0), zqx3DFixedArg(cx, args, 1), zqx3DFixedArg(cx, args, 2));
}
// Placement needs all three vectors; with one missing the camera stays.
ZQX_CAMERA_METHOD(placeAtAndViewAt) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, at, up;
    if (zqx3DVectorArg(cx, args, 0, pos) && zqx3DVectorArg(cx, args, 1, at) && zqx3DVectorArg(cx, args, 2, up))
        cam->PlaceAtAndViewAt(pos, at, up);
}
ZQX_CAMERA_METHOD(placeAtAndViewTo) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, dir, up;
    if (zqx3DVectorArg(cx, args, 0, pos) && zqx3DVectorArg(cx, args, 1, dir) && zqx3DVectorArg(cx, args, 2, up))
        cam->PlaceAtAndViewTo(pos, dir, up);
}

template <void (ZQX3DCamera::*Set)(const ZQXFXVECTOR&)>
bool SetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DCamera* cam = This(cx, args);
    ZQXFXVECTOR v;
    if (cam && zqx3DVectorArg(cx, args, 0, v)) (cam->*Set)(v);
    return true;
}

template <ZQXFXVECTOR ZQX3DCamera::*Field> bool GetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DCamera* cam = This(cx, args)) zqx3DFillArg(cx, args, 0, cam->*Field);
    return true;
}

template <void (ZQX3DCamera::*Set)(int, const ZQXFXVECTOR&, const ZQXFXVECTOR&)>
bool SetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DCamera* cam = This(cx, args);
    ZQXFXVECTOR min, max;
    if (cam && zqx3DVectorArg(cx, args, 1, min) && zqx3DVectorArg(cx, args, 2, max))
        (cam->*Set)(zqx3DIntArg(cx, args, 0), min, max);
    return true;
}

template <int (ZQX3DCamera::*Get)(ZQXFXVECTOR&, ZQXFXVECTOR&)>
bool GetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DCamera* cam = This(cx, args);
    if (!cam) return true;
    ZQXFXVECTOR min, max;
    args.rval().setInt32((cam->*Get)(min, max));
    zqx3DFillArg(cx, args, 0, min);
    zqx3DFillArg(cx, args, 1, max);
    return true;
}

ZQX_CAMERA_METHOD(setViewAngle) {
    args.rval().setInt32(0);
    cam->SetViewAngle(zqx3DFixedArg(cx, args, 0), zqx3DFixedArg(cx, args, 1), zqx3DIntArg(cx, args, 2));
}
ZQX_CAMERA_METHOD(setViewScale) {
    args.rval().setInt32(0);
    cam->SetViewScale(zqx3DFixedArg(cx, args, 0), zqx3DFixedArg(cx, args, 1), zqx3DIntArg(cx, args, 2));
}
// A node argument of another class counts as no node.
ZQX_CAMERA_METHOD(attachTo) {
    args.rval().setInt32(0);
    cam->AttachTo(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, zqx3DFixedArg(cx, args, 1),
                  zqx3DIntArg(cx, args, 2));
}
ZQX_CAMERA_METHOD(setTargetNode) {
    args.rval().setInt32(0);
    cam->SetTargetNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, zqx3DFixedArg(cx, args, 1),
                       zqx3DIntArg(cx, args, 2));
}
ZQX_CAMERA_METHOD(space2Screen) {
    int w = 0;
    zqx3DRewriteVector(cx, args, 0, [cam, &w](ZQXFXVECTOR& v) { w = cam->Space2Screen(v); });
    args.rval().setNumber(Number(w));
}
ZQX_CAMERA_METHOD(space2View) {
    zqx3DRewriteVector(cx, args, 0, [cam](ZQXFXVECTOR& v) { cam->Space2View(v); });
}
ZQX_CAMERA_METHOD(getPrjMode) {
    args.rval().setInt32(cam->iPrjMode);
}
ZQX_CAMERA_METHOD(getCamMode) {
    args.rval().setInt32(cam->iCamMode);
}
// The angle of a perspective camera, the scale of a parallel one.
ZQX_CAMERA_METHOD(getViewAngle) {
    args.rval().setNumber(Number(cam->iViewAngle));
}
ZQX_CAMERA_METHOD(getNearPLN) {
    args.rval().setNumber(Number(cam->iNear));
}
ZQX_CAMERA_METHOD(getFarPLN) {
    args.rval().setNumber(Number(cam->iFar));
}
ZQX_CAMERA_METHOD(lockUp) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 1, v)) return;
    cam->iLockUp = zqx3DIntArg(cx, args, 0);
    cam->iLockUpVec = v;
}

#undef ZQX_CAMERA_METHOD

const JSFunctionSpec kCameraFS[] = {
    JS_FN("setPerspective", setPerspective, 3, 0),
    JS_FN("setParallel", setParallel, 3, 0),
    JS_FN("placeAtAndViewAt", placeAtAndViewAt, 3, 0),
    JS_FN("placeAtAndViewTo", placeAtAndViewTo, 3, 0),
    JS_FN("setLocalAttachNodePos", SetVector<&ZQX3DCamera::SetLocalAttachNodePos>, 1, 0),
    JS_FN("setLocalTargetNodePos", SetVector<&ZQX3DCamera::SetLocalTargetNodePos>, 1, 0),
    JS_FN("setWorldAttachNodePos", SetVector<&ZQX3DCamera::SetWorldAttachNodePos>, 1, 0),
    JS_FN("setWorldTargetNodePos", SetVector<&ZQX3DCamera::SetWorldTargetNodePos>, 1, 0),
    JS_FN("getLocalAttachNodePos", GetVector<&ZQX3DCamera::iLocalAttachPos>, 1, 0),
    JS_FN("getLocalTargetNodePos", GetVector<&ZQX3DCamera::iLocalTargetPos>, 1, 0),
    JS_FN("getWorldAttachNodePos", GetVector<&ZQX3DCamera::iWorldAttachPos>, 1, 0),
    JS_FN("getWorldTargetNodePos", GetVector<&ZQX3DCamera::iWorldTargetPos>, 1, 0),
    JS_FN("setCamLockPos", SetLock<&ZQX3DCamera::SetCamLockPos>, 3, 0),
    JS_FN("setTgtLockPos", SetLock<&ZQX3DCamera::SetTgtLockPos>, 3, 0),
    JS_FN("getCamLockPos", GetLock<&ZQX3DCamera::GetCamLockPos>, 2, 0),
    JS_FN("getTgtLockPos", GetLock<&ZQX3DCamera::GetTgtLockPos>, 2, 0),
    JS_FN("setViewAngle", setViewAngle, 3, 0),
    JS_FN("setViewScale", setViewScale, 3, 0),
    JS_FN("attachTo", attachTo, 3, 0),
    JS_FN("setTargetNode", setTargetNode, 3, 0),
    JS_FN("space2Screen", space2Screen, 1, 0),
    JS_FN("space2View", space2View, 1, 0),
    JS_FN("getPrjMode", getPrjMode, 0, 0),
    JS_FN("getCamMode", getCamMode, 0, 0),
    JS_FN("getViewAngle", getViewAngle, 0, 0),
    JS_FN("getViewScale", getViewAngle, 0, 0),
    JS_FN("getNearPLN", getNearPLN, 0, 0),
    JS_FN("getFarPLN", getFarPLN, 0, 0),
    JS_FN("getPos", GetVector<&ZQX3DCamera::iPos>, 1, 0),
    JS_FN("getUp", GetVector<&ZQX3DCamera::iUp>, 1, 0),
    JS_FN("getDit", GetVector<&ZQX3DCamera::iDit>, 1, 0),
    JS_FN("lockUp", lockUp, 2, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DCamera::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kCameraClass, nullptr, kCameraFS);
}

ZQX3DCamera* ZQX3DCamera::CameraOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DCamera>(obj, kCameraClass) : nullptr;
}

JSObject* ZQX3DCamera::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kCameraClass, this, &ZQX3DCamera::InitClass);
}

JSObject* ZQX3DCamera::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}

void ZQX3DCamera::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return;
    int zNear = 65536, zFar = 50 << 16;
    zqxGetFixedProperty(cx, obj, ZQXString("near"), zNear);
    zqxGetFixedProperty(cx, obj, ZQXString("far"), zFar);
    int value = 0;
    if (zqxGetFixedProperty(cx, obj, ZQXString("fov"), value) == 0) {
        // Degrees to radians: times pi (205887 in 16.16), then over 180.
        const int64_t a = (int64_t(value) * 205887) >> 16;
        iPrjMode = 0;
        iViewAngle = iTgtViewAngle = ZQXMath::FxWrap(a * 65536 / (int64_t(180) * 65536));
        iNear = zNear;
        iFar = zFar;
        RebuildProjection();
    } else if (zqxGetFixedProperty(cx, obj, ZQXString("scale"), value) == 0) {
        SetParallel(value, zNear, zFar);
    }
    ZQXFXVECTOR pos, up, v;
    if (!VectorProperty(cx, obj, "pos", pos) || !VectorProperty(cx, obj, "up", up)) return;
    if (VectorProperty(cx, obj, "at", v))
        PlaceAtAndViewAt(pos, v, up);
    else if (VectorProperty(cx, obj, "dit", v))
        PlaceAtAndViewTo(pos, v, up);
}
