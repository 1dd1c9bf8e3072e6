// The "ZQX3DLight" script class.
#include "ZQX3DJSHandler.h"
#include "ZQX3DLight.h"

const JSClass kLightClass = ZQXJS_CLASS("ZQX3DLight");
// A light is a part of its layer: the layer is held for the call.
namespace {
ZQXObject* LightLayer(ZQX3DLight* light) {
    return light->lpOwner;
}
} // namespace
ZQXJS_TRAITS(ZQX3DLight, ZQXJSSlotTraits<ZQX3DLight, kLightClass, ZQXJSOwnerHold<ZQX3DLight, ZQXObject, &LightLayer>>);

namespace {

// One native serves the three colours: the member pointer picks the array, which Update sends to
// GL later.
template <GLfixed (ZQX3DLight::*Colour)[4]> bool SetColour(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DLight>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DLight* self) {
        // Without a first argument the colour stays as it was. With one, all four components are
        // written, so a script that means to change one must pass the others too.
        if (!zqxJSArgGiven(args, 0)) return;
        for (unsigned k = 0; k < 4; ++k)
            (self->*Colour)[k] = zqxJSArgFixed(cx, args, k);
    });
}

ZQXJS_METHOD(ZQX3DLight, SetDirection) {
    ZQXFXVECTOR v;
    // A vector that cannot be read leaves the light unchanged. A good one makes the light
    // directional and ends the use of any attenuation an earlier setPosition gave.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetDirection(v.x, v.y, v.z);
}
ZQXJS_METHOD(ZQX3DLight, SetPosition) {
    ZQXFXVECTOR v;
    // The second argument becomes GL's constant attenuation. It is read on each call, so moving
    // the light means passing its attenuation again.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetPosition(v.x, v.y, v.z, zqxJSArgFixed(cx, args, 1));
}

// The misspelled names are the script API.
const JSFunctionSpec kLightFS[] = {
    ZQXJS_FN("setAmbient", SetColour<&ZQX3DLight::iAmbient>),
    ZQXJS_FN("setDiffuse", SetColour<&ZQX3DLight::iDiffuse>),
    ZQXJS_FN("setSpecular", SetColour<&ZQX3DLight::iSpecular>),
    ZQXJS_SET("setEnable", ZQX3DLight, iEnable),
    ZQXJS_FN("setDircetion", SetDirection),
    ZQXJS_FN("setPostion", SetPosition),
    JS_FS_END,
};

} // namespace

// The light's context comes through lpEnv, and zqx3DJSCX answers null without an environment, so
// Init has to run before a script object is asked for.
ZQXJS_DEFINE_INIT_CLASS(ZQX3DLight, kLightClass, kLightFS)
ZQXJS_DEFINE_CREATE(ZQX3DLight, kLightClass)
ZQXJS_DEFINE_GET(ZQX3DLight, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DLight, kLightClass);
