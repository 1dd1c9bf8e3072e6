// The script class "ZQX3DLayer": the item methods, then the layer's own.
#include <js/Array.h>

#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXJSUIItem.h"
#include "ZQXUI3DLayer.h"

// Layer methods never end the script: on anything but a live layer they do
// nothing.
ZQXJS_TRAITS(ZQXUI3DLayer, ZQXJSDerivedTraits<ZQXUI3DLayer, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUI3DLayer Layer;

// The address of this object is the identity of the class: registration, prototype lookup and
// object creation must all use this one.
const JSClass kLayerClass = ZQXJS_CLASS("ZQX3DLayer");

void PutFixed(const JS::CallArgs& args, int v) {
    args.rval().setNumber(zqxJSFixedNumber(v));
}

ZQXJS_METHOD(Layer, getLight) {
    ZQXJSObject::Put(args, self->GetLight_JS(zqxJSArgInt(cx, args, 0)));
}

ZQXJS_METHOD(Layer, setEnvMap) {
    self->SetEnvMap_JS(zqxJSArgText(cx, args, 0), zqxJSArgText(cx, args, 1));
    args.rval().setNull();
}

// The conversion changes the vector in place, while the return value is the number Space2Screen
// answers. Without a camera that is 0 and the point stays as it was.
ZQXJS_METHOD(Layer, space2Screen) {
    zqxJSRewriteVectorArg(cx, args, 0, [&](ZQXFXVECTOR& p) { PutFixed(args, self->Space2Screen(p)); });
}

// The result is only in the rewritten vector; the method sets no return value.
ZQXJS_METHOD(Layer, space2View) {
    zqxJSRewriteVectorArg(cx, args, 0, [&](ZQXFXVECTOR& p) { self->Space2View(p); });
}

// Sets the first three components and leaves the fourth alone. PaintScene hands the array to GL,
// so a change shows from the next paint.
ZQXJS_METHOD(Layer, setDefAmbient) {
    for (unsigned i = 0; i < 3; ++i)
        self->iDefAmbient[i] = zqxJSArgFixed(cx, args, i);
}

// The second argument is a size, scaled by the horizontal ratio and returned. With a HUD 320 wide
// on an item 640 wide the ratio is 0.5, so a size of 10.0 comes back as 5.0. Without a HUD camera
// both point and size stay unchanged.
ZQXJS_METHOD(Layer, screen2Hud) {
    zqxJSRewriteVectorArg(cx, args, 0, [&](ZQXFXVECTOR& p) {
        PutFixed(args, self->Screen2Hud(p, zqxJSArgFixed(cx, args, 1)));
    });
}

// Chains Space2Screen and Screen2Hud, so the number returned is the screen size already scaled to
// HUD units.
ZQXJS_METHOD(Layer, space2Hud) {
    zqxJSRewriteVectorArg(cx, args, 0, [&](ZQXFXVECTOR& p) { PutFixed(args, self->Space2Hud(p)); });
}

// Moves the origin from the HUD's corner to its centre: on a 320 by 480 HUD the point (160, 240)
// becomes (0, 0). The number returned is 0 in every case; only the vector carries the result.
ZQXJS_METHOD(Layer, hud2Space) {
    zqxJSRewriteVectorArg(cx, args, 0, [&](ZQXFXVECTOR& p) { PutFixed(args, self->Hud2Space(p)); });
}

ZQXJS_METHOD(Layer, initGame) {
    JS::RootedObject desc(cx, zqxJSArgDescription(cx, args, 0, "initGame"));
    // Without a usable description InitGame is not called and the script gets null.
    ZQXJSObject::Put(args, desc ? self->InitGame(desc) : nullptr);
}

// Only "ZQX3DNode" objects count; anything else is null (-1).
ZQXJS_METHOD(Layer, addNode) {
    args.rval().setInt32(self->AddNode(zqxJSNativeArg<ZQX3DNode>(args, 0)));
}

ZQXJS_METHOD(Layer, removeNode) {
    args.rval().setInt32(self->RemoveNode(zqxJSNativeArg<ZQX3DNode>(args, 0)));
}

void PutHudItem(const JS::CallArgs& args, ZQX3DHudItem* item) {
    ZQXJSObject::Put(args, item ? item->GetJSObject(1) : nullptr);
}

ZQXJS_METHOD(Layer, addHudItem) {
    JS::RootedObject desc(cx, zqxJSArgDescription(cx, args, 0, "addHudItem"));
    PutHudItem(args, self->AddHudItem(desc));
}

ZQXJS_METHOD(Layer, getHudItem) {
    PutHudItem(args, self->GetHudItem(zqxJSArgText(cx, args, 0)));
}

// Only objects of a HUD item class count; anything else is null (-1).
ZQXJS_METHOD(Layer, removeHudItem) {
    args.rval().setInt32(self->RemoveHudItem(zqxJSNativeArg<ZQX3DHudItem>(args, 0)));
}

// InitHudTM ignores both sizes. It releases the HUD camera, and PaintHud then goes back to an
// orthographic projection in item pixels.
ZQXJS_METHOD(Layer, initHudTM) {
    self->InitHudTM(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}

// A width or height of 0 or less leaves the present HUD setup as it is. Otherwise the sizes also
// become the units that touches and screen2Hud are scaled to.
ZQXJS_METHOD(Layer, initHudCam) {
    self->InitHudCam(zqxJSArgFixed(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}

// Timers: (ms or frames, callback[, this]) answering the timer's id.
template <int (Layer::*set)(int, JS::HandleValue, JS::HandleObject)>
bool SetTimer(JSContext* cx, unsigned argc, JS::Value* vp) {
    // The layer method is a template argument, so the lambda captures nothing and one body serves
    // both setTimeout and setFrameout.
    return zqxJSWith<Layer>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Layer* layer) {
        // Rooted because the calls that follow may allocate, and a collection could then move or
        // free the object.
        JS::RootedObject thisObj(cx, zqxJSArgObject(args, 2));
        args.rval().setInt32((layer->*set)(zqxJSArgInt(cx, args, 0), zqxJSArgValue(args, 1), thisObj));
    });
}

// Arguments are the plane's index, a whole number for the enable state, and an array of four
// fixed-point coefficients.
ZQXJS_METHOD(Layer, setClipPlane) {
    int plane[4] = {0, 0, 0, 0};
    zqxJSArgFixedItems(cx, args, 2, plane, 4); // all 0 without an array
    args.rval().setInt32(self->SetClipPlane(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1), plane));
}

// The array is read, never written: scripts get only the enable flag.
ZQXJS_METHOD(Layer, getClipPlane) {
    int plane[4] = {0, 0, 0, 0};
    zqxJSArgFixedItems(cx, args, 1, plane, 4);
    args.rval().setInt32(self->GetClipPlane(zqxJSArgInt(cx, args, 0), plane));
}

// A function above is out of reach for scripts until it has an entry here. The GET, SET and CALL
// entries name a layer method directly and need no wrapper. JS_FS_END must stay last, as it marks
// the end of the table.
const JSFunctionSpec kLayerFS[] = {
    ZQXJS_GET("getCamera", Layer, GetCamera_JS, ZQXJSObject),
    ZQXJS_FN("getLight", getLight),
    ZQXJS_FN("setEnvMap", setEnvMap),
    ZQXJS_FN("space2Screen", space2Screen),
    ZQXJS_FN("space2View", space2View),
    ZQXJS_FN("setDefAmbient", setDefAmbient),
    ZQXJS_FN("screen2Hud", screen2Hud),
    ZQXJS_FN("space2Hud", space2Hud),
    ZQXJS_FN("hud2Space", hud2Space),
    ZQXJS_GET("getParticleSys", Layer, GetParticleSys_JS, ZQXJSObject),
    ZQXJS_GET("getSparks", Layer, GetSparks_JS, ZQXJSObject),
    ZQXJS_GET("getAniSpSys", Layer, GetAniSpSys_JS, ZQXJSObject),
    ZQXJS_FN("initGame", initGame),
    ZQXJS_GET("getGame", Layer, GetGame_JS, ZQXJSObject),
    ZQXJS_CALL("freeGame", Layer, FreeGame),
    ZQXJS_GET("getTPF", Layer, GetTPF),
    ZQXJS_SET("setTPF", Layer, SetTPF),
    ZQXJS_GET("getUPF", Layer, GetUPF),
    ZQXJS_SET("setUPF", Layer, SetUPF),
    ZQXJS_FN("addNode", addNode),
    ZQXJS_FN("removeNode", removeNode),
    ZQXJS_FN("addHudItem", addHudItem),
    ZQXJS_FN("getHudItem", getHudItem),
    ZQXJS_FN("removeHudItem", removeHudItem),
    ZQXJS_FN("initHudTM", initHudTM),
    ZQXJS_FN("initHudCam", initHudCam),
    ZQXJS_CALL("makeTop", Layer, MakeTop),
    ZQXJS_FN("setTimeout", SetTimer<&Layer::SetTimeout>),
    ZQXJS_FN("setFrameout", SetTimer<&Layer::SetFrameout>),
    ZQXJS_CALL("clearTimeout", Layer, ClearTimeout),
    ZQXJS_GET("isPaused", Layer, IsPaused),
    ZQXJS_CALL("pause", Layer, Pause),
    ZQXJS_CALL("resume", Layer, Resume),
    ZQXJS_FN("setClipPlane", setClipPlane),
    ZQXJS_FN("getClipPlane", getClipPlane),
    JS_FS_END,
};

} // namespace

int ZQXUI3DLayer::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kLayerFS);
}

// Reached from the hook's InitClasses, and from CreateJSObject when the class has no prototype
// yet. The lookup installed here captures nothing, so installing it again does no harm.
JSObject* ZQXUI3DLayer::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kLayerClass);
    // Movers of the scene graph join a layer's update list from script.
    zqx3DSetUpdateHostLookup([](JSObject* obj, ZQXRef<ZQXObject>& hold) -> ZQX3DUpdateHost* {
        auto layer = zqxJSNativeOf<ZQXUI3DLayer>(obj);
        // The caller's hold keeps the layer alive while the raw pointer returned below is in use.
        // An empty hold, as for an object that is not a layer, answers null.
        hold = zqxProtect<ZQXObject>(layer);
        return hold ? layer.get() : nullptr;
    });
    return zqxJSInitDynaClass<ZQXUI3DLayer>(cx, global, kLayerClass);
}

JSObject* ZQXUI3DLayer::CreateJSObject(JSContext* cx) {
    // Sets the class up on demand, so a layer can get its script object before InitClasses has run
    // for this global. Without a current global, or if the setup fails, the answer is null.
    if (!zqxJSGetProto(cx, kLayerClass)) {
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!global || !InitClass(cx, global)) return nullptr;
    }
    return ZQXJSUIItem::NewItemObject(cx, kLayerClass, this);
}

// With create 0 the helper receives a null context in place of the environment's, so callers must
// be ready for a null answer.
JSObject* ZQXUI3DLayer::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObject, create ? lpEnv->GetJSCX() : nullptr,
                             [this](JSContext* cx) { return CreateJSObject(cx); });
}

ZQXJS_BOUND_CLASS(ZQXUI3DLayer, kLayerClass);
