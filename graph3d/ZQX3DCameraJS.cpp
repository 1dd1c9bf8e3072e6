// The camera's script object and its description reader.
#include "ZQX3DCamera.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

const JSClass kCameraClass = ZQXJS_CLASS("ZQX3DCamera");

namespace {

// The array property name as a 16.16 vector; false when it is no array.
bool VectorProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& out) {
    // Components are gathered here first, so a failed read leaves out untouched.
    int c[3];
    for (int i = 0; i < 3; ++i)
        if (zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, c[i]) != 0) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

// The angle is in radians, as SetPerspective stores it unchanged; the "fov" of a description is in
// degrees and is converted by ApplyFrom. Numbers arrive in 16.16, so a script's 1.5 becomes 98304.
ZQXJS_METHOD(ZQX3DCamera, setPerspective) {
    args.rval().setInt32(0);
    self->SetPerspective(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2));
}
// The first argument is a scale, which the camera keeps in the same field as the perspective
// angle. Scripts therefore read it back through getViewAngle as well as getViewScale.
ZQXJS_METHOD(ZQX3DCamera, setParallel) {
    args.rval().setInt32(0);
    self->SetParallel(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2));
}
// Placement needs all three vectors; with one missing the camera stays.
ZQXJS_METHOD(ZQX3DCamera, placeAtAndViewAt) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, at, up;
    if (zqxJSArgVector(cx, args, 0, pos) && zqxJSArgVector(cx, args, 1, at) &&
        zqxJSArgVector(cx, args, 2, up))
        self->PlaceAtAndViewAt(pos, at, up);
}
// The second vector is a direction, not a point, and need not have unit length: the camera
// normalizes the copy it keeps.
ZQXJS_METHOD(ZQX3DCamera, placeAtAndViewTo) {
    args.rval().setInt32(0);
    ZQXFXVECTOR pos, dir, up;
    if (zqxJSArgVector(cx, args, 0, pos) && zqxJSArgVector(cx, args, 1, dir) &&
        zqxJSArgVector(cx, args, 2, up))
        self->PlaceAtAndViewTo(pos, dir, up);
}

// The setter is a template argument, so each instantiation is a plain function that the method
// table can point to, and the captureless lambda can still name it. An argument that is no vector
// leaves the camera's value as it was.
template <void (ZQX3DCamera::*Set)(const ZQXFXVECTOR&)>
bool SetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      ZQXFXVECTOR v;
                                      if (zqxJSArgVector(cx, args, 0, v)) (self->*Set)(v);
                                  });
}

// The script passes the vector to be filled as its first argument. The field is read at the time
// of the call, so an eye position still being eased shows its present step, not its goal.
template <ZQXFXVECTOR ZQX3DCamera::*Field> bool GetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      zqxJSFillVectorArg(cx, args, 0, self->*Field);
                                  });
}

// Script order is flags, minimum, maximum. Both vectors must be readable, or the old flags and
// limits all stay; a call meant just to clear the flags has to pass them too.
template <void (ZQX3DCamera::*Set)(int, const ZQXFXVECTOR&, const ZQXFXVECTOR&)>
bool SetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(
        cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
            ZQXFXVECTOR min, max;
            if (zqxJSArgVector(cx, args, 1, min) && zqxJSArgVector(cx, args, 2, max))
                (self->*Set)(zqxJSArgInt(cx, args, 0), min, max);
        });
}

// The flags come back as the return value, so minimum and maximum are arguments 0 and 1 here, one
// place earlier than in SetLock.
template <int (ZQX3DCamera::*Get)(ZQXFXVECTOR&, ZQXFXVECTOR&)>
bool GetLock(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DCamera>(cx, argc, vp,
                                  [](JSContext* cx, const JS::CallArgs& args, ZQX3DCamera* self) {
                                      ZQXFXVECTOR min, max;
                                      // Get must run before the two fills, since it is what writes
                                      // min and max.
                                      args.rval().setInt32((self->*Get)(min, max));
                                      zqxJSFillVectorArg(cx, args, 0, min);
                                      zqxJSFillVectorArg(cx, args, 1, max);
                                  });
}

// Angle and factor are fixed-point, the last argument a plain integer flag. Zero there leaves the
// change to later Updates, where a factor of 0.5 covers half the remaining angle each time and a
// factor of 0 jumps to the goal.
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
    // With no node the camera detaches and its eye stays where it last stood; the factor is stored
    // all the same.
    self->AttachTo(zqxJSNativeArg<ZQX3DNode>(args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, setTargetNode) {
    args.rval().setInt32(0);
    // With no node the aim is given up: an attached node's X axis then sets the direction at the
    // next Update, and a camera with neither node keeps its view.
    self->SetTargetNode(zqxJSNativeArg<ZQX3DNode>(args, 0), zqxJSArgFixed(cx, args, 1),
                        zqxJSArgInt(cx, args, 2));
}
ZQXJS_METHOD(ZQX3DCamera, space2Screen) {
    // Stays 0 if the callback does not run, the same answer Space2Screen gives for a point that
    // cannot be projected. Otherwise the script's vector now holds screen x and y in pixels, and
    // the returned number is the projection's fourth value.
    int w = 0;
    zqxJSRewriteVectorArg(cx, args, 0, [self, &w](ZQXFXVECTOR& v) { w = self->Space2Screen(v); });
    args.rval().setNumber(zqxJSFixedNumber(w));
}
ZQXJS_METHOD(ZQX3DCamera, space2View) {
    // The script's own vector is rewritten, using the view matrix of the latest Update or
    // placement.
    zqxJSRewriteVectorArg(cx, args, 0, [self](ZQXFXVECTOR& v) { self->Space2View(v); });
}
ZQXJS_METHOD(ZQX3DCamera, lockUp) {
    ZQXFXVECTOR v;
    // The vector is required even to switch the lock off: without one neither the flag nor the
    // vector changes. A new lock shows once Update runs with an attached node, the one place that
    // reads it.
    if (!zqxJSArgVector(cx, args, 1, v)) return;
    self->iLockUp = zqxJSArgInt(cx, args, 0);
    self->iLockUpVec = v;
}

// Script names and their natives; JS_FS_END marks the end for the engine. Getters with ZQXJSFixed
// hand a 16.16 field out as a number, 98304 as 1.5, while the modes go out as they are.
const JSFunctionSpec kCameraFS[] = {
    ZQXJS_FN("setPerspective", setPerspective),
    ZQXJS_FN("setParallel", setParallel),
    ZQXJS_FN("placeAtAndViewAt", placeAtAndViewAt),
    ZQXJS_FN("placeAtAndViewTo", placeAtAndViewTo),
    ZQXJS_FN("setLocalAttachNodePos", SetVector<&ZQX3DCamera::SetLocalAttachNodePos>),
    ZQXJS_FN("setLocalTargetNodePos", SetVector<&ZQX3DCamera::SetLocalTargetNodePos>),
    ZQXJS_FN("setWorldAttachNodePos", SetVector<&ZQX3DCamera::SetWorldAttachNodePos>),
    ZQXJS_FN("setWorldTargetNodePos", SetVector<&ZQX3DCamera::SetWorldTargetNodePos>),
    ZQXJS_FN("getLocalAttachNodePos", GetVector<&ZQX3DCamera::iLocalAttachPos>),
    ZQXJS_FN("getLocalTargetNodePos", GetVector<&ZQX3DCamera::iLocalTargetPos>),
    ZQXJS_FN("getWorldAttachNodePos", GetVector<&ZQX3DCamera::iWorldAttachPos>),
    ZQXJS_FN("getWorldTargetNodePos", GetVector<&ZQX3DCamera::iWorldTargetPos>),
    ZQXJS_FN("setCamLockPos", SetLock<&ZQX3DCamera::SetCamLockPos>),
    ZQXJS_FN("setTgtLockPos", SetLock<&ZQX3DCamera::SetTgtLockPos>),
    ZQXJS_FN("getCamLockPos", GetLock<&ZQX3DCamera::GetCamLockPos>),
    ZQXJS_FN("getTgtLockPos", GetLock<&ZQX3DCamera::GetTgtLockPos>),
    ZQXJS_FN("setViewAngle", setViewAngle),
    ZQXJS_FN("setViewScale", setViewScale),
    ZQXJS_FN("attachTo", attachTo),
    ZQXJS_FN("setTargetNode", setTargetNode),
    ZQXJS_FN("space2Screen", space2Screen),
    ZQXJS_FN("space2View", space2View),
    ZQXJS_GET("getPrjMode", ZQX3DCamera, iPrjMode),
    ZQXJS_GET("getCamMode", ZQX3DCamera, iCamMode),
    ZQXJS_GET("getViewAngle", ZQX3DCamera, iViewAngle, ZQXJSFixed),
    // The angle of a perspective camera, the scale of a parallel one.
    ZQXJS_GET("getViewScale", ZQX3DCamera, iViewAngle, ZQXJSFixed),
    ZQXJS_GET("getNearPLN", ZQX3DCamera, iNear, ZQXJSFixed),
    ZQXJS_GET("getFarPLN", ZQX3DCamera, iFar, ZQXJSFixed),
    ZQXJS_FN("getPos", GetVector<&ZQX3DCamera::iPos>),
    ZQXJS_FN("getUp", GetVector<&ZQX3DCamera::iUp>),
    ZQXJS_FN("getDit", GetVector<&ZQX3DCamera::iDit>),
    ZQXJS_FN("lockUp", lockUp),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DCamera, kCameraClass, kCameraFS)
ZQXJS_DEFINE_OF(ZQX3DCamera, CameraOf, kCameraClass)
ZQXJS_DEFINE_CREATE(ZQX3DCamera, kCameraClass)
ZQXJS_DEFINE_GET(ZQX3DCamera, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DCamera, kCameraClass);

// The lens is read first and the placement second, and either may be absent. "fov" wins over
// "scale"; with neither, "near" and "far" are read but not applied.
void ZQX3DCamera::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return;
    // Defaults are 1.0 and 50.0 in 16.16, kept by whichever key is missing.
    int zNear = 65536, zFar = 50 << 16;
    zqxGetFixedProperty(cx, obj, ZQXString("near"), zNear);
    zqxGetFixedProperty(cx, obj, ZQXString("far"), zFar);
    int value = 0;
    if (zqxGetFixedProperty(cx, obj, ZQXString("fov"), value) == 0) {
        // Degrees to radians: times pi (205887 in 16.16), then over 180.
        const int64_t a = (int64_t(value) * 205887) >> 16;
        iPrjMode = 0;
        // 90 degrees gives a = 18529830, and divided by 180 that is 102943, or about 1.5708
        // radians. Goal and present angle are set alike, so no easing follows.
        iViewAngle = iTgtViewAngle = ZQXMath::FxWrap(a * 65536 / (int64_t(180) * 65536));
        iNear = zNear;
        iFar = zFar;
        RebuildProjection();
    } else if (zqxGetFixedProperty(cx, obj, ZQXString("scale"), value) == 0) {
        SetParallel(value, zNear, zFar);
    }
    ZQXFXVECTOR pos, up, v;
    // Placement needs both "pos" and "up"; leaving here keeps the lens just applied. After that
    // "at", a point, wins over "dit", a direction, and with neither the camera keeps its place and
    // its nodes.
    if (!VectorProperty(cx, obj, "pos", pos) || !VectorProperty(cx, obj, "up", up)) return;
    if (VectorProperty(cx, obj, "at", v))
        PlaceAtAndViewAt(pos, v, up);
    else if (VectorProperty(cx, obj, "dit", v))
        PlaceAtAndViewTo(pos, v, up);
}
