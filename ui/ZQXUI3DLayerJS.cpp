// The script class "ZQX3DLayer": the item methods, then the layer's own.
#include <js/Array.h>

#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUIValue.h"

namespace {

const JSClass kLayerClass = ZQXJS_CLASS("ZQX3DLayer");
const int kOne = ZQXUI3DLayer::kFixedOne;

typedef bool (*LayerBody)(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer);

template <LayerBody body> bool LayerItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    auto* layer = dynamic_cast<ZQXUI3DLayer*>(item);
    return layer ? body(cx, args, layer) : true;
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    return zqxArgInt(cx, args, i, 0);
}

// A number argument as 16.16 (0 when absent or not convertible).
int FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    int n = 0;
    if (args.length() > i && zqxJSToFixed(cx, args[i], n) != 0) n = 0;
    return n;
}

void SetObjectResult(JS::CallArgs& args, JSObject* obj) {
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
}

void SetFixedResult(JS::CallArgs& args, int v) {
    args.rval().setNumber(double(v) / kOne);
}

// A point array argument: items 0 to 2 as 16.16; false when it is no array.
bool ReadPoint(JSContext* cx, const JS::CallArgs& args, unsigned i, JS::MutableHandleObject arr, ZQXFXVECTOR& p) {
    if (args.length() <= i || !zqxIsArray(cx, args[i], arr)) return false;
    int v[3] = {0, 0, 0};
    zqxGetFixedArrayItems(cx, arr, 0, 3, v);
    p = {v[0], v[1], v[2]};
    return true;
}

void WritePoint(JSContext* cx, JS::HandleObject arr, const ZQXFXVECTOR& p) {
    const int v[3] = {p.x, p.y, p.z};
    for (uint32_t i = 0; i < 3; ++i) {
        JS::RootedValue n(cx, JS::NumberValue(double(v[i]) / kOne));
        if (!JS_SetElement(cx, arr, i, n)) zqxJSReportPending(cx);
    }
}

JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return args.length() > i && args[i].isObject() ? &args[i].toObject() : nullptr;
}

bool getCameraBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetCamera_JS());
    return true;
}

bool getLightBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetLight_JS(IntArg(cx, args, 0)));
    return true;
}

bool setEnvMapBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    layer->SetEnvMap_JS(zqxUIText(cx, args.get(0)), zqxUIText(cx, args.get(1)));
    args.rval().setNull();
    return true;
}

bool space2ScreenBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR p;
    if (!ReadPoint(cx, args, 0, &arr, p)) return true;
    const int depth = layer->Space2Screen(p);
    WritePoint(cx, arr, p);
    SetFixedResult(args, depth);
    return true;
}

bool space2ViewBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR p;
    if (!ReadPoint(cx, args, 0, &arr, p)) return true;
    layer->Space2View(p);
    WritePoint(cx, arr, p);
    return true;
}

bool setDefAmbientBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    for (unsigned i = 0; i < 3; ++i)
        layer->iDefAmbient[i] = FixedArg(cx, args, i);
    return true;
}

bool screen2HudBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR p;
    if (!ReadPoint(cx, args, 0, &arr, p)) return true;
    const int size = layer->Screen2Hud(p, FixedArg(cx, args, 1));
    WritePoint(cx, arr, p);
    SetFixedResult(args, size);
    return true;
}

bool space2HudBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR p;
    if (!ReadPoint(cx, args, 0, &arr, p)) return true;
    const int depth = layer->Space2Hud(p);
    WritePoint(cx, arr, p);
    SetFixedResult(args, depth);
    return true;
}

bool hud2SpaceBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject arr(cx);
    ZQXFXVECTOR p;
    if (!ReadPoint(cx, args, 0, &arr, p)) return true;
    SetFixedResult(args, layer->Hud2Space(p));
    WritePoint(cx, arr, p);
    return true;
}

bool getParticleSysBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetParticleSys_JS());
    return true;
}

bool getSparksBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetSparks_JS());
    return true;
}

bool getAniSpSysBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetAniSpSys_JS());
    return true;
}

bool initGameBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    SetObjectResult(args, desc ? layer->InitGame(desc) : nullptr);
    return true;
}

bool getGameBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    SetObjectResult(args, layer->GetGame_JS());
    return true;
}

bool freeGameBody(JSContext*, JS::CallArgs&, ZQXUI3DLayer* layer) {
    layer->FreeGame();
    return true;
}

bool getTPFBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->GetTPF());
    return true;
}

bool setTPFBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    layer->SetTPF(IntArg(cx, args, 0));
    return true;
}

bool getUPFBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->GetUPF());
    return true;
}

bool setUPFBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    layer->SetUPF(IntArg(cx, args, 0));
    return true;
}

// Only "ZQX3DNode" objects count; anything else is null (-1).
bool addNodeBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->AddNode(ZQX3DNode::NodeOf(args.get(0))));
    return true;
}

bool removeNodeBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->RemoveNode(ZQX3DNode::NodeOf(args.get(0))));
    return true;
}

bool addHudItemBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    ZQX3DHudItem* item = layer->AddHudItem(desc);
    SetObjectResult(args, item ? item->GetJSObject(1) : nullptr);
    return true;
}

bool getHudItemBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    ZQX3DHudItem* item = layer->GetHudItem(zqxUIText(cx, args.get(0)));
    SetObjectResult(args, item ? item->GetJSObject(1) : nullptr);
    return true;
}

// Only objects of a HUD item class count; anything else is null (-1).
bool removeHudItemBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->RemoveHudItem(ZQX3DHudItem::ItemOf(ObjectArg(args, 0))));
    return true;
}

bool initHudTMBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    layer->InitHudTM(FixedArg(cx, args, 0), FixedArg(cx, args, 1));
    return true;
}

bool initHudCamBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    layer->InitHudCam(FixedArg(cx, args, 0), FixedArg(cx, args, 1));
    return true;
}

bool makeTopBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->MakeTop());
    return true;
}

template <int (ZQXUI3DLayer::*set)(int, JS::HandleValue, JS::HandleObject)>
bool TimerBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    JS::RootedObject self(cx, ObjectArg(args, 2));
    args.rval().setInt32((layer->*set)(IntArg(cx, args, 0), args.get(1), self));
    return true;
}

bool clearTimeoutBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->ClearTimeout(IntArg(cx, args, 0)));
    return true;
}

bool isPausedBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->IsPaused());
    return true;
}

bool pauseBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->Pause());
    return true;
}

bool resumeBody(JSContext*, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    args.rval().setInt32(layer->Resume());
    return true;
}

bool setClipPlaneBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    int plane[4] = {0, 0, 0, 0};
    JS::RootedObject arr(cx);
    if (args.length() > 2 && zqxIsArray(cx, args[2], &arr)) zqxGetFixedArrayItems(cx, arr, 0, 4, plane);
    args.rval().setInt32(layer->SetClipPlane(IntArg(cx, args, 0), IntArg(cx, args, 1), plane));
    return true;
}

// The array is read, never written: scripts get only the enable flag.
bool getClipPlaneBody(JSContext* cx, JS::CallArgs& args, ZQXUI3DLayer* layer) {
    int plane[4] = {0, 0, 0, 0};
    JS::RootedObject arr(cx);
    if (args.length() > 1 && zqxIsArray(cx, args[1], &arr)) zqxGetFixedArrayItems(cx, arr, 0, 4, plane);
    args.rval().setInt32(layer->GetClipPlane(IntArg(cx, args, 0), plane));
    return true;
}

#define ZQX_LAYER_METHODS(X)                                                                                 \
    X(getCamera, getCameraBody) X(getLight, getLightBody) X(setEnvMap, setEnvMapBody)                        \
    X(space2Screen, space2ScreenBody) X(space2View, space2ViewBody) X(setDefAmbient, setDefAmbientBody)      \
    X(screen2Hud, screen2HudBody) X(space2Hud, space2HudBody) X(hud2Space, hud2SpaceBody)                    \
    X(getParticleSys, getParticleSysBody) X(getSparks, getSparksBody) X(getAniSpSys, getAniSpSysBody)        \
    X(initGame, initGameBody) X(getGame, getGameBody) X(freeGame, freeGameBody) X(getTPF, getTPFBody)        \
    X(setTPF, setTPFBody) X(getUPF, getUPFBody) X(setUPF, setUPFBody) X(addNode, addNodeBody)                \
    X(removeNode, removeNodeBody) X(addHudItem, addHudItemBody) X(getHudItem, getHudItemBody)                \
    X(removeHudItem, removeHudItemBody) X(initHudTM, initHudTMBody) X(initHudCam, initHudCamBody)            \
    X(makeTop, makeTopBody) X(setTimeout, TimerBody<&ZQXUI3DLayer::SetTimeout>)                              \
    X(setFrameout, TimerBody<&ZQXUI3DLayer::SetFrameout>) X(clearTimeout, clearTimeoutBody)                  \
    X(isPaused, isPausedBody) X(pause, pauseBody) X(resume, resumeBody) X(setClipPlane, setClipPlaneBody)    \
    X(getClipPlane, getClipPlaneBody)

#define ZQX_LAYER_NATIVE(name, ...) ZQX_ITEM_NATIVE(name, LayerItemBody<__VA_ARGS__>, false)
ZQX_LAYER_METHODS(ZQX_LAYER_NATIVE)
#undef ZQX_LAYER_NATIVE

} // namespace

int ZQXUI3DLayer::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIItem::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_LAYER_FS(name, ...) JS_FN(#name, name, 0, 0),
        ZQX_LAYER_METHODS(ZQX_LAYER_FS)
#undef ZQX_LAYER_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXUI3DLayer::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kLayerClass);
    // Movers of the scene graph join a layer's update list from script.
    zqx3DSetUpdateHostLookup([](JSObject* obj) -> ZQX3DUpdateHost* { return LayerOf(obj); });
    return zqxJSInitDynaClass<ZQXUI3DLayer>(cx, global, kLayerClass);
}

ZQXUI3DLayer* ZQXUI3DLayer::LayerOf(JSObject* obj) {
    return static_cast<ZQXUI3DLayer*>(zqxJSNative<ZQXUIItem>(obj, kLayerClass));
}

JSObject* ZQXUI3DLayer::CreateJSObject(JSContext* cx) {
    if (!zqxJSGetProto(cx, kLayerClass)) {
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!global || !InitClass(cx, global)) return nullptr;
    }
    return ZQXJSUIItem::NewItemObject(cx, kLayerClass, this);
}

JSObject* ZQXUI3DLayer::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        if (JSObject* obj = CreateJSObject(cx)) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}
