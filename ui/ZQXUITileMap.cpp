/*
 * Keeps a stack of tile layers as one UI item: it builds them from script attributes, waits until
 * they are ready, and paints them in slot order. Slot 0 is the layer described by the map's own
 * attributes, and the entries of "layers" fill the slots after it. Layers report back through
 * CheckReady, and Paint draws nothing until that has set iReady. Paint also drives the animation
 * clock that the layers read.
 */
#include "ZQXUITileMap.h"

#include <algorithm>

#include <js/Array.h>

#include "ZQXCanvas.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUITileMap.h"
#include "ZQXRef.h"
#include "ZQXUIKeys.h"
#include "ZQXUITileMapLayer.h"
#include "ZQXUIValue.h"

ZQXUITileMap* ZQXUITileMap::Create(ZQXGenUIEnv* env) {
    return new ZQXUITileMap(env);
}

ZQXUITileMap::ZQXUITileMap(ZQXGenUIEnv* env) : ZQXUIDiv(env) {
    iClassID.dwLow = 4;
    lpLayers[0] = ZQXUITileMapLayer::Create(this);
}

ZQXUITileMap::~ZQXUITileMap() {
    ZQXUITileMap::Free();
    // Free leaves a new layer 0 behind, so that one still has to be released here.
    if (lpLayers[0]) lpLayers[0]->Release();
    lpLayers[0] = nullptr;
}

void ZQXUITileMap::Free() {
    for (ZQXUITileMapLayer*& layer : lpLayers)
        if (layer) {
            ZQXUITileMapLayer* l = layer;
            // The slot is emptied before the release, so nothing that runs during it can find the
            // old layer there.
            layer = nullptr;
            l->Release();
        }
    // Other methods use lpLayers[0] without a null test, so the slot must be filled again.
    lpLayers[0] = ZQXUITileMapLayer::Create(this);
    ZQXUIDiv::Free();
}

JSObject* ZQXUITileMap::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUITileMap::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

void ZQXUITileMap::ApplyOwn(ZQXUIKeys& keys) {
    ZQXRef<ZQXUITileMap> hold = zqxProtect(this); // attribute effects may run script that drops the map
    // Layer 0 reads the keys first; the map's ApplyAttr then merely answers 1 for several that
    // belong to the layer.
    lpLayers[0]->ApplyKeys(keys);
    ApplyKeys(keys);
}

void ZQXUITileMap::FitToLayers() {
    int64_t w = 0, h = 0;
    for (ZQXUITileMapLayer* layer : lpLayers) {
        if (!layer) continue;
        // The size reaches the furthest layer edge: a layer at 32 that is 320 wide needs 352.
        // Starting from 0 keeps layers at negative places from making it negative.
        w = std::max<int64_t>(w, int64_t(layer->iLayerX) + layer->iPixelW);
        h = std::max<int64_t>(h, int64_t(layer->iLayerY) + layer->iPixelH);
    }
    SetSize(static_cast<int>(std::min<int64_t>(w, INT32_MAX)), static_cast<int>(std::min<int64_t>(h, INT32_MAX)));
    iAutoW = iAutoH = 0;
}

int ZQXUITileMap::ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) {
    const int base = ZQXUIDiv::ApplyAttr(key, value, pass);
    if (pass == 0 && (zqxUIKeyIs(key, "cellw") || zqxUIKeyIs(key, "cellh"))) return 1;
    if (pass == 1 && (zqxUIKeyIs(key, "mapw") || zqxUIKeyIs(key, "maph") || zqxUIKeyIs(key, "mapdef")))
        return 1;
    if (pass == 2 && zqxUIKeyIs(key, "prefill")) return 1;
    if (pass == 1 && zqxUIKeyIs(key, "layers") && value.isObject()) {
        JSContext* cx = lpEnv->GetJSCX();
        JS::RootedObject arr(cx, &value.toObject());
        bool isArray = false;
        // If the test fails, isArray stays false and no layers are built.
        if (!JS::IsArrayObject(cx, arr, &isArray)) zqxJSReportPending(cx);
        if (isArray) BuildLayers(cx, arr);
    }
    return base;
}

void ZQXUITileMap::BuildLayers(JSContext* cx, JS::HandleObject arr) {
    JS::RootedObject element(cx);
    zqxJSEachElement(cx, arr, {"layers", kLayers - 1}, [&](uint32_t i, JS::HandleValue v) {
        // An entry that is not an object leaves its slot as it was.
        if (!v.isObject()) return true;
        element = &v.toObject();
        if (ZQXUITileMapLayer* old = lpLayers[i + 1]) {
            lpLayers[i + 1] = nullptr;
            old->Release();
        }
        ZQXUITileMapLayer* layer = ZQXUITileMapLayer::Create(this);
        // The layer goes into its slot before its attributes are applied, because it may become
        // ready during that and CheckReady looks only at the slots.
        lpLayers[i + 1] = layer;
        layer->ApplyFrom(element);
        return true;
    });
}

void ZQXUITileMap::CheckReady() {
    // Once set, a layer added later is not waited for; its own Draw skips it until it is ready.
    if (iReady) return;
    for (ZQXUITileMapLayer* layer : lpLayers)
        if (layer && !layer->IsReady()) return;
    iReady = 1;
}

int ZQXUITileMap::Paint(ZQXCanvas* canvas, ZQXPoint& pos) {
    if (!iReady || !canvas) return 0;
    ZQXRect clip;
    canvas->GetClip(clip);
    const int64_t clipRight = int64_t(clip.x) + clip.width, clipBottom = int64_t(clip.y) + clip.height;
    // Returning here also skips the clock below, so animations stand still while the map is
    // outside the clip.
    if (pos.x > clipRight || clip.x > int64_t(pos.x) + iSize.w || pos.y > clipBottom ||
        clip.y > int64_t(pos.y) + iSize.h)
        return 0;
    for (ZQXUITileMapLayer* layer : lpLayers)
        if (layer) layer->Draw(canvas, pos.x, pos.y, clip.x, clip.y, clip.width, clip.height);
    // Stepped after drawing: the first paint shows every animation's first
    // frame, and each frame holds for aniSkip paints.
    if (++iAniCount >= iAniSkip) {
        // With iAniSkip 3 and both counters at 0, paints one to three show step 0 and the fourth
        // shows step 1.
        iAniCount = 0;
        ++iAniFrame;
    }
    return 0;
}
