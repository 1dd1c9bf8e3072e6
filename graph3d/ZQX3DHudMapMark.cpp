#include "ZQX3DHudMapMark.h"

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DHudMap.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DNode.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"

namespace {

// Elements 0 to 2 of the array under name into v, when the key is there
// (each unreadable element left).
void ReadOffset(JSContext* cx, JS::HandleObject obj, const char* name, ZQXFXVECTOR& v) {
    int* c[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i)
        zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, *c[i]);
}

} // namespace

ZQX3DHudMapMark* ZQX3DHudMapMark::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudMapMark(layer);
}

ZQX3DHudMapMark::ZQX3DHudMapMark(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {
    iAnchorH = 1; // centred on its map position
    iAnchorV = 1;
}

int ZQX3DHudMapMark::SetFX(int kind, int length, int a, int b, const int* rgba) {
    iFXKind = kind;
    iFXCounter = 0;
    iFXLength = length;
    iFXA = a;
    iFXB = b;
    const int none[4] = {0, 0, 0, 0};
    dwFXColor = zqxHudPackARGBClamped(rgba ? rgba : none);
    return 0;
}

int ZQX3DHudMapMark::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadMode(cx, obj, "ivr", iMarkMode);
    ReadOffset(cx, obj, "offset_local", iLocalOffset);
    ReadOffset(cx, obj, "offset_world", iWorldOffset);
    static const char* const kConsumed[] = {"mode"};
    DeleteKeys(cx, obj, kConsumed, 1);
    return 0;
}

int ZQX3DHudMapMark::Update() {
    UpdateAni();
    if (iFXKind && ++iFXCounter >= iFXLength) iFXKind = 0;
    return 0;
}

int ZQX3DHudMapMark::Render() {
    // Only a map can place a mark; under any other father it is not drawn.
    auto* map = dynamic_cast<ZQX3DHudMap*>(lpFather);
    if (iDisplay != 1 || !map) return 0;
    ZQXFXVECTOR p = iPos;
    if (lpAnchorNode) {
        p = iLocalOffset;
        lpAnchorNode->GetLocalPos(p);
        p = ZQXFXVECTOR{ZQXFx::Sum(p.x, iWorldOffset.x), ZQXFx::Sum(p.y, iWorldOffset.y),
                        ZQXFx::Sum(p.z, iWorldOffset.z)};
    }
    if (!map->Spc2Map(p)) return 0;
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(p.x, p.y, p.z);
    const int savedAlpha = ApplyFadeAndFlash(true);
    iPrjDepth = kOne; // drawn at its own size: the map does not scale with distance
    Paint();
    if (lpEnv) lpEnv->iHudAlpha = savedAlpha;
    ZQXGL::PopMatrix();
    return 0;
}

int ZQX3DHudMapMark::Paint() {
    if (iMarkMode != 0) return 0;
    if (iFXKind == BLINK && iFXCounter % (2 * kBlinkHalf) >= kBlinkHalf) return 0;
    return ZQX3DHudIconItem::Paint();
}
