/*
 * Applies a layer's attributes from a script object. ApplyAttr offers the key to the base item
 * first, then looks it up in a word table that also names the pass in which the word counts. A
 * matching value is converted and stored in the layer, or handed to a part such as the camera or
 * the render list. ApplyFrom wraps the run and keeps the layer alive through it.
 */
#include <js/Array.h>

#include <cstdint>

#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DSparkSys.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUIValue.h"

namespace {

enum Word { kRenderList, kFrameTime, kFrameMax, kFrameMin, kFrameUpdate, kCamera, kParticles, kSparks,
            kLODRange, kAudioRange, kTopLayer, kHudSize };

struct WordPass {
    const char* name;
    Word word;
    int pass;
};

const WordPass kWords[] = {
    {"renderlist", kRenderList, 0}, {"frame_time", kFrameTime, 0}, {"frame_max", kFrameMax, 0},
    {"frame_min", kFrameMin, 0},    {"frame_update", kFrameUpdate, 0}, {"camera", kCamera, 2},
    {"particles", kParticles, 2},   {"sparks", kSparks, 3},         {"lod_range", kLODRange, 3},
    {"audio_range", kAudioRange, 3}, {"top_layer", kTopLayer, 3},   {"hud_size", kHudSize, 3},
};

// The value as an object, or null for anything else (null included).
JSObject* ObjectOf(JS::HandleValue v) {
    return v.isObject() ? &v.toObject() : nullptr;
}

} // namespace

int ZQXUI3DLayer::ApplyFrom(JS::HandleObject obj) {
    ZQXRef<ZQXUI3DLayer> hold = zqxProtect(this); // attribute effects may run script that drops the layer
    ZQXUIItem::ApplyFrom(obj);
    // Comes after the attributes, so a buffer already set up by "renderlist" is kept and the
    // default only fills a gap.
    if (lpRenderList && !lpRenderList->lpNodes) lpRenderList->SetupBuffer(kDefaultRenderList);
    return 0;
}

// Answers 1 for a word of this pass even if its value was unusable and changed nothing; otherwise
// the base item's answer stands.
int ZQXUI3DLayer::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    const int base = ZQXUIItem::ApplyAttr(key, v, pass);
    JSContext* cx = lpEnv->GetJSCX();
    const WordPass* found = nullptr;
    for (const WordPass& w : kWords)
        if (w.pass == pass && key == ZQXString(w.name)) found = &w;
    if (!found || !cx) return base;
    int n = 0;
    JS::RootedObject obj(cx, ObjectOf(v));
    switch (found->word) {
    case kRenderList:
        if (zqxGetIntValue(cx, key, v, n) == 0 && lpRenderList) lpRenderList->SetupBuffer(n);
        break;
    // While frame_update is 0, a zero here turns catch-up off and Update takes one plain step a
    // call.
    case kFrameTime:
        // A step length below 0 would make the catch-up loop endless.
        if (zqxGetIntValue(cx, key, v, n) == 0) iFrameTime = n > 0 ? n : 0;
        break;
    // A lag above this is not caught up: Update answers it with one plain step.
    case kFrameMax:
        if (zqxGetIntValue(cx, key, v, n) == 0) iFrameMax = ZQXMemBudget::Clamp("frame_max", n, INT32_MIN, kMaxFrameMax);
        break;
    case kFrameMin:
        if (zqxGetIntValue(cx, key, v, n) == 0) iFrameMin = ZQXMemBudget::Clamp("frame_min", n, INT32_MIN, kMaxFrameMin);
        break;
    case kFrameUpdate:
        if (zqxGetIntValue(cx, key, v, n) == 0) SetUPF(n);
        break;
    case kCamera:
        if (obj && lpCamera) lpCamera->ApplyFrom(cx, obj);
        break;
    case kParticles:
        if (obj && lpParticleSys) lpParticleSys->ApplyFrom(cx, obj);
        break;
    case kSparks:
        if (obj && lpSparkSys) lpSparkSys->ApplyFrom(cx, obj);
        break;
    case kLODRange:
        if (lp3DEnv && zqxGetFixedValue(cx, key, v, n) == 0) lp3DEnv->iDefLODDist = n;
        break;
    case kAudioRange:
        // Keeps the square in 16.16: a range of 10.0 is 655360, and its product shifted by 16 is
        // 6553600, or 100.0. The product needs 64 bits before the shift.
        if (zqxGetFixedValue(cx, key, v, n) == 0) iAudioRange2 = int32_t((int64_t(n) * n) >> 16);
        break;
    case kTopLayer:
        if (JS::ToBoolean(v)) MakeTop();
        break;
    case kHudSize: {
        bool isArray = false;
        if (!obj) break;
        if (!JS::IsArrayObject(cx, obj, &isArray)) zqxJSReportPending(cx);
        if (!isArray) break;
        const ZQXString key("hud_size");
        const int w = zqxGetFixedArrayItem(cx, obj, 0, key), h = zqxGetFixedArrayItem(cx, obj, 1, key);
        // The third element, the camera switch, may be left out.
        uint32_t length = 0;
        zqxJSListLength(cx, obj, length);
        // [320, 480] ends in InitHudTM, which drops any HUD camera and ignores the sizes; [320,
        // 480, 1] sets up a HUD camera for a plane of that size.
        if (length < 3 || zqxGetIntArrayItem(cx, obj, 2, key) == 0)
            InitHudTM(w, h);
        else
            InitHudCam(w, h);
        break;
    }
    }
    return 1;
}
