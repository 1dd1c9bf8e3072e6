// The camera's script object and its description reader.
#include "ZQX3DCamera.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

const JSClass kCameraClass = ZQXJS_CLASS("ZQX3DCamera");
ZQXJS_TRAITS(ZQX3DCamera, ZQXJSSlotTraits<ZQX3DCamera, kCameraClass>);

namespace {

// The array property name as a 16.16 vector; false when it is no array.
bool VectorProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& out) {
    int c[3];
    for (int i = 0; i < 3; ++i)
        if (zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, c[i]) != 0) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

ZQXJS_METHOD(ZQX3DCamera, setPerspective) {
    args.rval().setInt32(0);
    self->SetPerspective(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, setParallel) {
    args.rval().setInt32(0);
    self->SetParallel(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2));
}
// Placement needs all three vectors; with one missing the camera stays.
ZQXJS_METHOD(ZQX3DCamera, placeAtAndViewAt) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, at, up;
    if (zqx3DVectorArg(cx, args, 0, pos) && zqx3DVectorArg(cx, args, 1, at) && zqx3DVectorArg(cx, args, 2, up))
        self->PlaceAtAndViewAt(pos, at, up);
}
ZQXJS_METHOD(ZQX3DCamera, placeAtAndViewTo) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, dir, up;
    if (zqx3DVectorArg(cx, args, 0, pos) && zqx3DVectorArg(cx, args, 1, dir) && zqx3DVectorArg(cx, args, 2, up))
        self->PlaceAtAndViewTo(pos, dir, up);
}

template <void (ZQX3DCamera::*Set)(const ZQXFXVECTOR&)>
bool SetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      ZQXFXVECTOR v;
                                      if (zqx3DVectorArg(cx, args, 0, v)) (self->*Set)(v);
                                  });
}

template <ZQXFXVECTOR ZQX3DCamera::*Field> bool GetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      zqx3DFillArg(cx, args, 0, self->*Field);
                                  });
}

template <void (ZQX3DCamera::*Set)(int, const ZQXFXVECTOR&, const ZQXFXVECTOR&)>
bool SetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(
        cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
            ZQXFXVECTOR min, max;
            if (zqx3DVectorArg(cx, args, 1, min) && zqx3DVectorArg(cx, args, 2, max))
                (self->*Set)(zqxJSArgInt(cx, args, 0), min, max);
        });
}

template <int (ZQX3DCamera::*Get)(ZQXFXVECTOR&, ZQXFXVECTOR&)>
bool GetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      ZQXFXVECTOR min, max;
                                      args.rval().setInt32((self->*Get)(min, max));
                                      zqx3DFillArg(cx, args, 0, min);
                                      zqx3DFillArg(cx, args, 1, max);
                                  });
}

ZQXJS_METHOD(ZQX3DCamera, setViewAngle) {
    args.rval().setInt32(0);
    self->SetViewAngle(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, setViewScale) {
    args.rval().setInt32(0);
    self->SetViewScale(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgInt(cx, args, 2));
}
// A node argument of another class counts as no node.
ZQXJS_METHOD(ZQX3DCamera, attachTo) {
    args.rval().setInt32(0);
    self->AttachTo(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, zqxJSArgFixed(cx, args, 1),
                   zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, setTargetNode) {
    args.rval().setInt32(0);
    self->SetTargetNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, zqxJSArgFixed(cx, args, 1),
                        zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, space2Screen) {
    int w = 0;
    zqx3DRewriteVector(cx, args, 0, [self, &w](ZQXFXVECTOR& v) { w = self->Space2Screen(v); });
    args.rval().setNumber(zqxJSFixedNumber(w));
}
ZQXJS_METHOD(ZQX3DCamera, space2View) {
    zqx3DRewriteVector(cx, args, 0, [self](ZQXFXVECTOR& v) { self->Space2View(v); });
}
ZQXJS_METHOD(ZQX3DCamera, lockUp) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 1, v)) return;
    self->iLockUp = zqxJSArgInt(cx, args, 0);
    self->iLockUpVec = v;
}

const JSFunctionSpec kCameraFS[] = {
    JS_FN("setPerspective", setPerspective, 0, 0),
    JS_FN("setParallel", setParallel, 0, 0),
    JS_FN("placeAtAndViewAt", placeAtAndViewAt, 0, 0),
    JS_FN("placeAtAndViewTo", placeAtAndViewTo, 0, 0),
    JS_FN("setLocalAttachNodePos", SetVector<&ZQX3DCamera::SetLocalAttachNodePos>, 0, 0),
    JS_FN("setLocalTargetNodePos", SetVector<&ZQX3DCamera::SetLocalTargetNodePos>, 0, 0),
    JS_FN("setWorldAttachNodePos", SetVector<&ZQX3DCamera::SetWorldAttachNodePos>, 0, 0),
    JS_FN("setWorldTargetNodePos", SetVector<&ZQX3DCamera::SetWorldTargetNodePos>, 0, 0),
    JS_FN("getLocalAttachNodePos", GetVector<&ZQX3DCamera::iLocalAttachPos>, 0, 0),
    JS_FN("getLocalTargetNodePos", GetVector<&ZQX3DCamera::iLocalTargetPos>, 0, 0),
    JS_FN("getWorldAttachNodePos", GetVector<&ZQX3DCamera::iWorldAttachPos>, 0, 0),
    JS_FN("getWorldTargetNodePos", GetVector<&ZQX3DCamera::iWorldTargetPos>, 0, 0),
    JS_FN("setCamLockPos", SetLock<&ZQX3DCamera::SetCamLockPos>, 0, 0),
    JS_FN("setTgtLockPos", SetLock<&ZQX3DCamera::SetTgtLockPos>, 0, 0),
    JS_FN("getCamLockPos", GetLock<&ZQX3DCamera::GetCamLockPos>, 0, 0),
    JS_FN("getTgtLockPos", GetLock<&ZQX3DCamera::GetTgtLockPos>, 0, 0),
    JS_FN("setViewAngle", setViewAngle, 0, 0),
    JS_FN("setViewScale", setViewScale, 0, 0),
    JS_FN("attachTo", attachTo, 0, 0),
    JS_FN("setTargetNode", setTargetNode, 0, 0),
    JS_FN("space2Screen", space2Screen, 0, 0),
    JS_FN("space2View", space2View, 0, 0),
    ZQXJS_GET("getPrjMode", ZQX3DCamera, iPrjMode),
    ZQXJS_GET("getCamMode", ZQX3DCamera, iCamMode),
    ZQXJS_GET("getViewAngle", ZQX3DCamera, iViewAngle, ZQXJSFixed),
    // The angle of a perspective camera, the scale of a parallel one.
    ZQXJS_GET("getViewScale", ZQX3DCamera, iViewAngle, ZQXJSFixed),
    ZQXJS_GET("getNearPLN", ZQX3DCamera, iNear, ZQXJSFixed),
    ZQXJS_GET("getFarPLN", ZQX3DCamera, iFar, ZQXJSFixed),
    JS_FN("getPos", GetVector<&ZQX3DCamera::iPos>, 0, 0),
    JS_FN("getUp", GetVector<&ZQX3DCamera::iUp>, 0, 0),
    JS_FN("getDit", GetVector<&ZQX3DCamera::iDit>, 0, 0),
    JS_FN("lockUp", lockUp, 0, 0),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DCamera, kCameraClass, kCameraFS)
ZQXJS_DEFINE_OF(ZQX3DCamera, CameraOf, kCameraClass)
ZQXJS_DEFINE_CREATE(ZQX3DCamera, kCameraClass)
ZQXJS_DEFINE_GET(ZQX3DCamera, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DCamera, kCameraClass);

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
