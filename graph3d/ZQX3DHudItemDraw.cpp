#include <GLES/gl.h>

#include <cstdlib>

#include "ZQX3DEnv.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXDate.h"
#include "ZQXGL.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXUI3DLayer.h"

// Animation, drawing and touch dispatch.

namespace {

// start + (target - start) x t; the difference of two 16.16 values may
// not fit 32 bits.
int Lerp(int start, int target, int t) {
    return int(start + ((int64_t(target) - start) * t >> 16));
}

// (target - current) x factor.
int Step(int current, int target, int factor) {
    return int((int64_t(target) - current) * factor >> 16);
}

} // namespace

// ---- Walks ----
// Each child is held across its call: a handler that removes it (or its
// father's walk moving on) must not free it while its code still runs.

int ZQX3DHudItem::UpdateChildren() {
    for (ZQX3DHudItem* c = lpFirstChild; c; c = lpNextChild) {
        lpNextChild = c->lpNextItem;
        ZQXRef<ZQX3DHudItem> hold = zqxProtect(c); // its handlers may remove it from this list
        c->Update();
    }
    return 0;
}

int ZQX3DHudItem::RenderChildren() {
    if (iDisplay != 1) return 0;
    for (ZQX3DHudItem* c = lpFirstChild; c; c = lpNextChild) {
        lpNextChild = c->lpNextItem;
        ZQXRef<ZQX3DHudItem> hold = zqxProtect(c); // its handlers may remove it from this list
        c->Render();
    }
    return 0;
}

int ZQX3DHudItem::Update() {
    return UpdateChildren();
}

int ZQX3DHudItem::JSCallback(int code) {
    CallHandler("onHUDEvent", code);
    return 0;
}

// ---- Animation ----

int ZQX3DHudItem::StartAni(int frames, int mode, int kind) {
    if (iAnimating && iKind != 0 && kind == 0) return 0; // a plain animation never interrupts a fade
    iStartPos = iPos;
    iStartSize = iSize;
    iStartAlpha = iAlpha;
    iCounter = 0;
    iFrames = frames;
    iAniMode = mode;
    iAnimating = 1;
    iKind = kind;
    return 0;
}

int ZQX3DHudItem::StartAniEx_JS(const ZQXFXVECTOR& pos, int size, int alpha, int frames, int mode) {
    // Refused during a fade, which keeps its own targets.
    if (iAnimating && iKind != 0) return 0;
    iTgtPos = pos;
    iTgtSize = size;
    iTgtAlpha = alpha;
    return StartAni(frames, mode, 0);
}

int ZQX3DHudItem::FadeIn(int frames, int mode) {
    SetDisplay(1);
    iPos = iFadePos;
    iTgtPos = iShowPos;
    iSize = iFadeSize;
    iTgtSize = kOne;
    iAlpha = iFadeAlpha;
    iTgtAlpha = kOne;
    return StartAni(frames, mode, 1);
}

int ZQX3DHudItem::FadeOut(int frames, int mode) {
    SetDisplay(1);
    iTgtPos = iFadePos;
    iTgtSize = iFadeSize;
    iTgtAlpha = iFadeAlpha;
    return StartAni(frames, mode, 2);
}

void ZQX3DHudItem::FinishAni() {
    if (iKind == 2) SetDisplay(0);
    iAnimating = 0;
    CallHandler(iKind == 0 ? "onAniDone" : "onFadeDone", iDisplay);
}

int ZQX3DHudItem::UpdateAni() {
    if (iAnimating != 1) return 0;
    if (iAniMode == 3) {
        // Factor mode: a fraction of the remaining way per step, until the
        // steps become small. Nothing sets the factor, so it ends at once.
        iAnimating = 0;
        int* cur[3] = {&iPos.x, &iPos.y, &iPos.z};
        const int tgt[3] = {iTgtPos.x, iTgtPos.y, iTgtPos.z};
        int64_t moved = 0;
        for (int k = 0; k < 3; ++k) {
            const int d = Step(*cur[k], tgt[k], iFactor);
            *cur[k] += d;
            moved += std::llabs(d);
        }
        if (moved > 128) iAnimating = 1;
        const int ds = Step(iSize, iTgtSize, iFactor);
        iSize += ds;
        const int da = Step(iAlpha, iTgtAlpha, iFactor);
        iAlpha += da;
        if (std::abs(ds) > 64 || std::abs(da) > 64) iAnimating = 1;
        if (!iAnimating) FinishAni();
        return 0;
    }
    ++iCounter;
    const bool done = iCounter >= iFrames;
    iProgress = done ? kOne : int((int64_t(iCounter) << 16) / iFrames);
    SetPos(ZQXFXVECTOR{Lerp(iStartPos.x, iTgtPos.x, iProgress), Lerp(iStartPos.y, iTgtPos.y, iProgress),
                       Lerp(iStartPos.z, iTgtPos.z, iProgress)});
    iAlpha = Lerp(iStartAlpha, iTgtAlpha, iProgress);
    iSize = Lerp(iStartSize, iTgtSize, iProgress);
    // The handler runs after the last values are set, so one that starts a
    // new animation starts it from the targets.
    if (done) FinishAni();
    return 0;
}

// ---- Drawing ----

int ZQX3DHudItem::PlaceAnchored() {
    ZQXFXVECTOR w = {0, 0, 0};
    lpAnchorNode->GetWorldPos(w);
    w.x += iPos.x;
    w.y += iPos.y;
    w.z += iPos.z;
    int d = lpLayer->Space2Screen(w);
    d = lpLayer->Screen2Hud(w, d);
    iPrjPos = w;
    iPrjDepth = d;
    // Behind the camera, too far, or beyond the view range.
    if (d <= 128 || (iViewRange && d < iViewRange)) return 0;
    if (iCallbacks) {
        ZQXPoint size(0, 0);
        lpLayer->GetSize(size);
        if (!iPlaced) {
            iOnScreen = 1;
        } else {
            const bool off = w.x < 0 || w.y < 0 || int64_t(w.x) >= int64_t(size.w) * kOne ||
                             int64_t(w.y) >= int64_t(size.h) * kOne;
            if (off && iOnScreen) {
                iOnScreen = 0;
                JSCallback(0);
            } else if (!off && !iOnScreen) {
                iOnScreen = 1;
                JSCallback(1);
            }
        }
    }
    ZQXGL::Translatex(iPrjPos.x, iPrjPos.y, iPrjPos.z);
    return 1;
}

int ZQX3DHudItem::Render() {
    if (iDisplay != 1) return 0;
    ZQXGL::PushMatrix();
    if (lpAnchorNode && lpLayer && lpLayer->GetCamera()) {
        if (!PlaceAnchored()) {
            ZQXGL::PopMatrix();
            return 0;
        }
    } else {
        ZQXGL::Translatex(iPos.x, iPos.y, iPos.z);
    }
    const int savedAlpha = ApplyFadeAndFlash(true);
    iPlaced = 1;
    for (ZQX3DTMAdjuster* adj = lpFirstAdTM; adj; adj = lpNextAdTM) {
        lpNextAdTM = adj->GetNext();
        ZQXRef<ZQX3DTMAdjuster> hold = zqxProtect(adj); // its "onAniDone" may remove it
        adj->Render();
        ZQXGL::MultMatrixx(adj->iTM.m);
    }
    Paint();
    RenderChildren();
    if (lpEnv) lpEnv->iHudAlpha = savedAlpha;
    ZQXGL::PopMatrix();
    return 0;
}

int ZQX3DHudItem::ApplyFadeAndFlash(bool flash) {
    ZQX3DEnv* env = lpEnv;
    const int savedAlpha = env ? env->iHudAlpha : kOne;
    if (iFade) {
        if (env) env->iHudAlpha = ZQXMath::FxMul(iAlpha, env->iHudAlpha);
        ZQXGL::Scalex(iSize, iSize, kOne);
    }
    if (flash && iFlash && env) {
        const int t = int(ZQXDate::Timer() & 1023);
        if (iFlash == 2) {
            const int f = t < 512 ? kOne + ZQXMath::FxMul(t * 128, iFlashAlpha - kOne)
                                  : iFlashAlpha + ZQXMath::FxMul((t - 512) * 128, kOne - iFlashAlpha);
            env->iHudAlpha = ZQXMath::FxMul(f, env->iHudAlpha);
        } else if (t > 512) {
            env->iHudAlpha = ZQXMath::FxMul(iFlashAlpha, env->iHudAlpha);
        }
    }
    return savedAlpha;
}

// ---- Touches ----

int ZQX3DHudItem::OnTouchEvent(int type, int x, int y, int extra, int pass) {
    return iDisplay ? CastTouchEvent(type, x, y, extra, pass) : 0;
}

int ZQX3DHudItem::CastTouchEvent(int type, int x, int y, int extra, int pass) {
    ZQXRef<ZQX3DHudItem> hold = zqxProtect(this); // a handler may remove this item from the tree
    int taken = 0;
    const bool forward = pass == 0;
    for (ZQX3DHudItem* c = forward ? lpFirstChild : lpLastChild; c && !taken; c = forward ? lpNextChild : lpPreChild) {
        if (forward)
            lpNextChild = c->lpNextItem;
        else
            lpPreChild = c->lpPreItem;
        if (!c->iUIEvent) continue;
        ZQXRef<ZQX3DHudItem> childHold = zqxProtect(c); // its touch handler may remove it
        taken = c->OnTouchEvent(type, x, y, extra, forward ? 0 : pass);
    }
    return taken;
}

// ---- Transform adjusters ----

ZQX3DAdTMChain ZQX3DHudItem::AdTMChain() {
    return ZQX3DAdTMChain(lpFirstAdTM, lpLastAdTM, lpNextAdTM, lpPreAdTM);
}

ZQX3DTMAdjuster* ZQX3DHudItem::NewAdTM(const ZQXString& kind) {
    return ZQX3DAdTMChain::New(lpEnv, kind);
}

// A forward walk that has passed the end still visits the new adjuster.
ZQX3DTMAdjuster* ZQX3DHudItem::LinkNewAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    AdTMChain().Link(adj, before);
    if (!lpNextAdTM) lpNextAdTM = adj;
    return adj;
}

ZQX3DTMAdjuster* ZQX3DHudItem::AddAdTMFirst(const ZQXString& kind) {
    return LinkNewAdTM(kind, lpFirstAdTM);
}

ZQX3DTMAdjuster* ZQX3DHudItem::AddAdTMLast(const ZQXString& kind) {
    return LinkNewAdTM(kind, nullptr);
}

ZQX3DTMAdjuster* ZQX3DHudItem::InsertAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before) {
    // Linking in front of another chain's adjuster would join the chains.
    return before && HasAdTM(before) ? LinkNewAdTM(kind, before) : nullptr;
}

int ZQX3DHudItem::HasAdTM(ZQX3DTMAdjuster* adj) {
    return AdTMChain().Has(adj);
}

int ZQX3DHudItem::RemoveAdTM(ZQX3DTMAdjuster* adj) {
    AdTMChain().Remove(adj); // another owner's chain stays intact
    return 0;
}
