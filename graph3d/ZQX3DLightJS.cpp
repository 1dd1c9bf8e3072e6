// The "ZQX3DLight" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DLight.h"
#include "ZQXJSConvert.h"

namespace {

const JSClass kLightClass = ZQXJS_CLASS("ZQX3DLight");

ZQX3DLight* This(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQX3DLight>(cx, args, kLightClass);
}

template <GLfixed (ZQX3DLight::*Colour)[4]> bool SetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DLight* light = This(cx, args))
        for (unsigned k = 0; k < 4; ++k)
            (light->*Colour)[k] = zqx3DFixedArg(cx, args, k);
    return true;
}

bool SetEnable(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DLight* light = This(cx, args)) light->iEnable = zqx3DIntArg(cx, args, 0);
    return true;
}

bool SetDirection(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DLight* light = This(cx, args);
    ZQXFXVECTOR v;
    if (light && zqx3DVectorArg(cx, args, 0, v)) light->SetDirection(v.x, v.y, v.z);
    return true;
}

bool SetPosition(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DLight* light = This(cx, args);
    ZQXFXVECTOR v;
    if (light && zqx3DVectorArg(cx, args, 0, v)) light->SetPosition(v.x, v.y, v.z, zqx3DFixedArg(cx, args, 1));
    return true;
}

// The misspelled names are the script API.
const JSFunctionSpec kLightFS[] = {
    JS_FN("setAmbient", SetColour<&ZQX3DLight::iAmbient>, 4, 0),
    JS_FN("setDiffuse", SetColour<&ZQX3DLight::iDiffuse>, 4, 0),
    JS_FN("setSpecular", SetColour<&ZQX3DLight::iSpecular>, 4, 0),
    JS_FN("setEnable", SetEnable, 1, 0),
    JS_FN("setDircetion", SetDirection, 1, 0),
    JS_FN("setPostion", SetPosition, 2, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DLight::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kLightClass, nullptr, kLightFS);
}

ZQX3DLight* ZQX3DLight::LightOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DLight>(obj, kLightClass) : nullptr;
}

JSObject* ZQX3DLight::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kLightClass, this, &ZQX3DLight::InitClass);
}

JSObject* ZQX3DLight::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}
