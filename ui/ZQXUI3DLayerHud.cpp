#include "ZQX3DCamera.h"
#include "ZQX3DHudItem.h"
#include "ZQXRef.h"
#include "ZQXUI3DLayer.h"

// HUD units, coordinate conversions and touches.

int ZQXUI3DLayer::InitHudTM(int, int) {
    if (ZQX3DCamera* hud = lpHudCamera) {
        lpHudCamera = nullptr;
        ReleaseCamera(hud);
    }
    return 0;
}

int ZQXUI3DLayer::InitHudCam(int w, int h) {
    // A plane without area has no y scale (it would divide by zero).
    if (w <= 0 || h <= 0) return 0;
    if (!lpHudCamera) lpHudCamera = ZQX3DCamera::Create(lp3DEnv, this);
    if (!lpHudCamera) return 0;
    lpHudCamera->SetPerspective(102943, 32768, w);
    lpHudCamera->iPrjTM.m[0] = kFixedOne;
    lpHudCamera->iPrjTM.m[5] = int32_t((int64_t(w) << 16) / h);
    const ZQXFXVECTOR eye = {w >> 1, h >> 1, -(w >> 1)};
    const ZQXFXVECTOR dir = {0, 0, kFixedOne};
    const ZQXFXVECTOR up = {0, -kFixedOne, 0};
    lpHudCamera->PlaceAtAndViewTo(eye, dir, up);
    iHudW = w;
    iHudH = h;
    return 0;
}

void ZQXUI3DLayer::Space2View(ZQXFXVECTOR& p) {
    if (lpCamera) lpCamera->Space2View(p);
}

int ZQXUI3DLayer::Space2Screen(ZQXFXVECTOR& p) {
    return lpCamera ? lpCamera->Space2Screen(p) : 0;
}

// The screen-to-HUD ratios (16.16); 1.0 while the item has no size yet.
void ZQXUI3DLayer::SetScale(int& fx, int& fy) {
    fx = fy = kFixedOne;
    if (iSize.w > 0) fx = int32_t((int64_t(iHudW) << 16) / (int64_t(iSize.w) << 16));
    if (iSize.h > 0) fy = int32_t((int64_t(iHudH) << 16) / (int64_t(iSize.h) << 16));
}

int ZQXUI3DLayer::Screen2Hud(ZQXFXVECTOR& p, int size) {
    if (!lpHudCamera) return size;
    int fx = 0, fy = 0;
    SetScale(fx, fy);
    p.z = 0;
    p.x = int32_t((int64_t(fx) * p.x) >> 16);
    p.y = int32_t((int64_t(fy) * p.y) >> 16);
    return int32_t((int64_t(fx) * size) >> 16);
}

int ZQXUI3DLayer::Space2Hud(ZQXFXVECTOR& p) {
    return Screen2Hud(p, Space2Screen(p));
}

int ZQXUI3DLayer::Hud2Space(ZQXFXVECTOR& p) {
    if (!lpHudCamera) return 0;
    p.x -= iHudW >> 1;
    p.y -= iHudH >> 1;
    return 0;
}

int ZQXUI3DLayer::OnTouchEvent(int phase, int x, int y, int extra, int order) {
    if (iPaused) return 0;
    ZQXPoint origin(0, 0);
    Local2Screen(origin);
    x -= origin.x;
    y -= origin.y;
    // Before layout the item has no size to scale by: the units stay pixels.
    if (lpHudCamera && iSize.w > 0 && iSize.h > 0) {
        x = int32_t(int64_t(x) * (iHudW >> 8) / iSize.w) >> 8;
        y = int32_t(int64_t(y) * (iHudH >> 8) / iSize.h) >> 8;
    }
    ZQXRef<ZQXUI3DLayer> hold = zqxProtect(this); // a HUD item's handler may drop the layer
    int taken = 0;
    // Order 0 walks front to back with the forward cursor, any other order
    // back to front with the backward one; an item may remove itself.
    const bool forward = order == 0;
    for (ZQX3DHudItem* item = forward ? lpHudHead : lpHudTail; item && !taken;
         item = forward ? lpHudNext : lpHudPrev) {
        if (forward)
            lpHudNext = item->lpNextItem;
        else
            lpHudPrev = item->lpPreItem;
        if (!item->iUIEvent) continue;
        ZQXRef<ZQX3DHudItem> itemHold = zqxProtect(item); // its touch handler may remove it
        taken = item->OnTouchEvent(phase, x, y, extra, order) ? 1 : 0;
    }
    return taken;
}
