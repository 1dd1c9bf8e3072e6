/*
 * Turns world positions into places on a small HUD map. Update builds iMapTM from the anchor node
 * or the map's own position, and each mark then calls Spc2Map while the map renders its children,
 * so a changed zoom or anchor shows only after the next Update. Results are relative to the map's
 * origin, with its centre at half the width and height.
 */
#include "ZQX3DHudMap.h"

#include "ZQX3DEnv.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {

// 16.16 product with a 64-bit factor (a zoom negated without overflow).
int Mul(int a, int64_t b) {
    return ZQXMath::FxWrap((int64_t(a) * b) >> 16);
}

// a / l x r in 16.16, for a length l > 0 of a vector that a belongs to
// (so |a / l| <= 1.0).
int Along(int a, int64_t l, int r) {
    // With a = 3.0, l = 5.0 and r = 10.0 this gives just under 6.0, as the division drops the
    // remainder. A length of 0 would divide by zero, so callers test it first.
    return Mul(r, (int64_t(a) * 65536) / l);
}

} // namespace

ZQX3DHudMap* ZQX3DHudMap::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudMap(layer);
}

int ZQX3DHudMap::SetZoom(int zoom) {
    iZoom = zoom;
    return 0;
}

int ZQX3DHudMap::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadMode(cx, obj, "bcr", iMode);
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    zqxGetInt32Property(cx, obj, ZQXString("rot"), iRotate);
    zqxGetInt32Property(cx, obj, ZQXString("edge_mark"), iEdgeMark);
    zqxGetFixedProperty(cx, obj, ZQXString("zoom"), iZoom);
    zqxGetFixedProperty(cx, obj, ZQXString("edge_size"), iEdgeSize);
    return 0;
}

void ZQX3DHudMap::BuildMapTM() {
    ZQXFXMATRIX& m = iMapTM;
    if (lpAnchorNode && iRotate) {
        lpAnchorNode->UpdateInvTM();
        m = lpAnchorNode->iInvTM;
        // Scales the axes and the translation but skips elements 3, 7, 11 and 15, so the matrix
        // stays affine.
        for (int i = 0; i < 15; ++i)
            if (i % 4 != 3) m.m[i] = Mul(m.m[i], iZoom);
        return;
    }
    ZQXFXVECTOR c = iPos;
    if (lpAnchorNode) lpAnchorNode->GetWorldPos(c);
    // The map's y runs against the world's: (z (x - cx), -z (y - cy), z (z - cz)).
    m = ZQX3DMath::IdentityMatrix();
    const int64_t scale[3] = {iZoom, -int64_t(iZoom), iZoom};
    const int centre[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k) {
        // Elements 0, 5 and 10 are the diagonal, 12 to 14 the translation. With zoom 2.0 and
        // centre x 10, a world x of 13 gives 26 - 20 = 6.
        m.m[k * 5] = Mul(65536, scale[k]);
        m.m[12 + k] = Mul(ZQXMath::FxWrap(-int64_t(centre[k])), scale[k]);
    }
}

int ZQX3DHudMap::Update() {
    UpdateAni();
    BuildMapTM();
    return UpdateChildren();
}

int ZQX3DHudMap::Spc2Map(ZQXFXVECTOR& v) {
    const ZQXFXVECTOR t = ZQX3DMath::TransformVector(v, iMapTM);
    const int hw = iW / 2, hh = iH / 2;
    if (iMode == RING) {
        const int64_t l =
            ZQX3DMath::SqrtBisectWide(ZQXFx::WideSq(t.x) + ZQXFx::WideSq(t.y) + ZQXFx::WideSq(t.z));
        if (l <= 0) return 0; // no direction to put it on the ring
        const int r = ZQXFx::Sum(iW, iEdgeSize);
        v = ZQXFXVECTOR{ZQXFx::Sum(hw, Along(t.x, l, r)), ZQXFx::Sum(hh, Along(t.y, l, r)), Along(t.z, l, r)};
        return 1;
    }
    const int x = iRotate ? ZQXMath::FxWrap(-int64_t(t.y)) : t.x;
    const int y = iRotate ? ZQXMath::FxWrap(-int64_t(t.x)) : t.y;
    // Written before the bounds test, so the caller's vector changes even when the answer is 0.
    v = ZQXFXVECTOR{ZQXFx::Sum(hw, x), ZQXFx::Sum(hh, y), 0};
    if (iMode != CIRCLE) return -hw <= x && x <= hw && -hh <= y && y <= hh ? 1 : 0;
    const int64_t d2 = ZQXFx::WideSq(x) + ZQXFx::WideSq(y);
    // Only the width sets the radius, and a point exactly on it counts as outside. With a half
    // width of 50 and an edge size of 5, (30, 40) is moved out to about (33, 44).
    if (d2 < ZQXFx::WideSq(hw)) return 1;
    if (!iEdgeMark) return 0;
    const int64_t l = ZQX3DMath::SqrtBisectWide(d2);
    if (l <= 0) return 1; // a map without width: the point stays at its centre
    const int r = ZQXFx::Sum(hw, iEdgeSize);
    v = ZQXFXVECTOR{ZQXFx::Sum(hw, Along(x, l, r)), ZQXFx::Sum(hh, Along(y, l, r)), 0};
    return iEdgeMark;
}

int ZQX3DHudMap::Render() {
    if (iDisplay != 1) return 0;
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(iPos.x, iPos.y, iPos.z);
    const int savedAlpha = ApplyFadeAndFlash(false);
    RenderChildren();
    // Restores the alpha that ApplyFadeAndFlash changed, so the map's fade does not reach items
    // drawn after it.
    if (lpEnv) lpEnv->iHudAlpha = savedAlpha;
    ZQXGL::PopMatrix();
    return 0;
}
