// The camera's script object and its description reader.
#include "ZQX3DCamera.h"
#include "ZQX3DJSHandler.h"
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

} // namespace

JSObject* ZQX3DCamera::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kCameraClass, nullptr, nullptr);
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
        iViewAngle = iTgtViewAngle = ZQXMath::FxWrap((a << 16) / (int64_t(180) << 16));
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
