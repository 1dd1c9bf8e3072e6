/*
 * Draws a textured, tinted rectangle as a HUD item and decides whether a touch is stopped by it.
 * ApplyFrom fills size, limits, colour and touch rule from a description; Paint turns them into
 * corners and a colour, then hands the quad to a batch or draws it directly. Adjusters in the UV
 * chain move the texture over the quad through the texture matrix. Sizes and texture coordinates
 * are 16.16 fixed point, and the colour is packed ARGB with eight bits a component.
 */
#include "ZQX3DHudIconItem.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DTex.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"

namespace {

int64_t Square(int v) {
    return (int64_t(v) * v) >> 16;
}

// The 16.16 square root of f (0 < f < 1.0), which lies between f and 1.0.
int SqrtBetween(int f) {
    // Bisection that keeps Square(lo) <= f < Square(hi); the start meets this because a number
    // below 1.0 is no smaller than its square. It ends with lo and hi adjacent: 16384 (0.25) gives
    // 32768 (0.5).
    int lo = f, hi = 65536;
    while (hi - lo > 1) {
        const int mid = lo + ((hi - lo) >> 1);
        if (Square(mid) <= f)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// 0 to 256 with the cosine of the angle between the item's Z axis
// (m8, m9, m10 of the model-view matrix) and the line of sight; 0 when it
// faces away or stands edge-on.
int Facing(const GLfixed* m) {
    if (m[10] >= 0) return 0;
    // Squaring loses the sign, hence the test above. Dividing by the squared length takes out the
    // item's scale: m[8] = 0 and m[9] = m[10] = -65536 give f = 32768 and a result of 181.
    const int64_t n = Square(m[10]), d = Square(m[8]) + Square(m[9]) + n;
    const int64_t f = d > 0 ? (n << 16) / d : 0; // a matrix too small to square faces nowhere
    if (f <= 0) return 0;
    if (f >= 65536) return 256;
    return SqrtBetween(int(f)) >> 8;
}

} // namespace

void ZQX3DHudTexState::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return;
    JS::RootedObject copy(cx, zqxCloneJSObj(cx, obj, 0));
    if (!copy) return;
    zqxApplyCSS(cx, copy);
    zqxGetFixedProperty(cx, copy, ZQXString("tex_u"), u);
    zqxGetFixedProperty(cx, copy, ZQXString("tex_v"), v);
    zqxGetFixedProperty(cx, copy, ZQXString("tex_w"), tw);
    zqxGetFixedProperty(cx, copy, ZQXString("tex_h"), th);
    zqxGetFixedProperty(cx, copy, ZQXString("w"), w);
    zqxGetFixedProperty(cx, copy, ZQXString("h"), h);
    color = ZQX3DHudIconItem::ReadColour(cx, copy);
}

uint32_t ZQX3DHudIconItem::ReadColour(JSContext* cx, JS::HandleObject obj) {
    static const char* const kKeys[] = {"color_r", "color_g", "color_b", "color_a"};
    int c[4] = {255, 255, 255, 255};
    for (int k = 0; k < 4; ++k) zqxGetInt32Property(cx, obj, ZQXString(kKeys[k]), c[k]);
    // Components outside 0 to 255 are clamped, not spilt into their neighbours.
    for (int& v : c) v = v < 0 ? 0 : v > 255 ? 255 : v;
    return zqxHudPackARGB(c);
}

ZQX3DHudIconItem* ZQX3DHudIconItem::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudIconItem(layer);
}

// The base destructor runs only its own class's Free, which knows nothing of the UV chain, so the
// chain is emptied here too.
ZQX3DHudIconItem::~ZQX3DHudIconItem() {
    while (lpFirstUVAdTM) UVChain().Remove(lpFirstUVAdTM);
}

int ZQX3DHudIconItem::SetColor(const int* c) {
    dwColor = zqxHudPackARGB(c);
    return 0;
}

int ZQX3DHudIconItem::GetColor(int* c) {
    c[0] = int((dwColor >> 16) & 0xFF);
    c[1] = int((dwColor >> 8) & 0xFF);
    c[2] = int(dwColor & 0xFF);
    c[3] = int(dwColor >> 24);
    return 0;
}

int ZQX3DHudIconItem::SetW(int w) {
    iW = w;
    return 0;
}

int ZQX3DHudIconItem::SetH(int h) {
    iH = h;
    return 0;
}

int ZQX3DHudIconItem::CopyState(ZQX3DHudTexState& s) {
    s.w = iW;
    s.h = iH;
    s.color = dwColor;
    s.u = iTexU;
    s.v = iTexV;
    s.tw = iTexW;
    s.th = iTexH;
    return 0;
}

// ---- UV adjusters ----

ZQX3DAdTMChain ZQX3DHudIconItem::UVChain() {
    return ZQX3DAdTMChain(lpFirstUVAdTM, lpLastUVAdTM, lpNextUVAdTM, lpPreUVAdTM);
}

ZQX3DTMAdjuster* ZQX3DHudIconItem::LinkNewUVAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    UVChain().Link(adj, before);
    // Paint keeps its place in lpNextUVAdTM, which is null while the last adjuster renders. If a
    // handler links a new one at that moment, this lets the same walk go on to it.
    if (!lpNextUVAdTM) lpNextUVAdTM = adj;
    return adj;
}

// On an empty chain the first link is null, which LinkNewUVAdTM takes as "append".
ZQX3DTMAdjuster* ZQX3DHudIconItem::AddUVAdTMFirst(const ZQXString& kind) {
    return LinkNewUVAdTM(kind, lpFirstUVAdTM);
}

ZQX3DTMAdjuster* ZQX3DHudIconItem::AddUVAdTMLast(const ZQXString& kind) {
    return LinkNewUVAdTM(kind, nullptr);
}

ZQX3DTMAdjuster* ZQX3DHudIconItem::InsertUVAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before) {
    return before && UVChain().Has(before) ? LinkNewUVAdTM(kind, before) : nullptr;
}

int ZQX3DHudIconItem::RemoveUVAdTM(ZQX3DTMAdjuster* adj) {
    if (adj) UVChain().Remove(adj); // another owner's chain stays intact
    return 0;
}

// ---- Description, update, touches ----

int ZQX3DHudIconItem::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudTexItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    zqxGetFixedProperty(cx, obj, ZQXString("min_w"), iMinW);
    zqxGetFixedProperty(cx, obj, ZQXString("min_h"), iMinH);
    zqxGetFixedProperty(cx, obj, ZQXString("max_w"), iMaxW);
    zqxGetFixedProperty(cx, obj, ZQXString("max_h"), iMaxH);
    dwColor = ReadColour(cx, obj);
    zqxGetInt32Property(cx, obj, ZQXString("block_touch"), iBlockTouch);
    static const char* const kConsumed[] = {"block_touch", "h",       "w",       "min_h",   "min_w",  "max_h",
                                            "max_w",       "color_r", "color_g", "color_b", "color_a"};
    // The keys are removed from the caller's own object, so a description works once: applied
    // again, it has no colour keys left and the colour becomes opaque white. A key newly read
    // above belongs in kConsumed too.
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudIconItem::Update() {
    UpdateAni();
    return UpdateChildren();
}

bool ZQX3DHudIconItem::GetPenPos(int x, int y, ZQXFXVECTOR& out) {
    out = ZQXFXVECTOR{x * 65536, y * 65536, 0}; // x, y may be negative
    Scr2Local(out);
    out.x >>= 16;
    out.y >>= 16;
    out.z = 0;
    // Moves the origin from the anchor to the left edge, in whole units. With iW at 100.0 and
    // iAnchorH 1, a touch 30 left of the anchor becomes -30 + 50 = 20, inside 0 to 100.
    if (iAnchorH == 1) out.x += iW >> 17;
    if (iAnchorH == 2) out.x += iW >> 16;
    if (iAnchorV == 1) out.y += iH >> 17;
    if (iAnchorV == 2) out.y += iH >> 16;
    return out.x >= 0 && out.x <= (iW >> 16) && out.y >= 0 && out.y <= (iH >> 16);
}

int ZQX3DHudIconItem::OnTouchEvent(int type, int x, int y, int extra, int pass) {
    if (!iDisplay) return 0;
    // The event is passed on before the blocking test, so blocking changes only the answer, and
    // only in pass 1. A hidden item blocks nothing, even with iBlockTouch 2.
    const int r = CastTouchEvent(type, x, y, extra, pass);
    if (pass == 1) {
        if (iBlockTouch == 2) return 1;
        ZQXFXVECTOR pos;
        if (iBlockTouch == 1 && GetPenPos(x, y, pos)) return 1;
    }
    return r;
}

void ZQX3DHudIconItem::Free() {
    while (lpFirstUVAdTM) UVChain().Remove(lpFirstUVAdTM);
    ZQX3DHudTexItem::Free();
}

// ---- Drawing ----

void ZQX3DHudIconItem::DrawnSize(int& w, int& h) const {
    w = iW;
    h = iH;
    // Scale and limits apply only to an item anchored to a node. At iPrjDepth 0.5 a width of 64.0
    // becomes 32.0, but an iMinW of 40.0 holds it at 40.0.
    if (!lpAnchorNode) return;
    w = ZQXFx::Clamp(ZQXMath::FxMul(iPrjDepth, iW), iMinW, iMaxW);
    h = ZQXFx::Clamp(ZQXMath::FxMul(iH, iPrjDepth), iMinH, iMaxH);
}

void ZQX3DHudIconItem::PaintColour(int* out) const {
    const int a = zqxHudAlpha(dwColor, lpEnv->iHudAlpha);
    const int rgb[3] = {int((dwColor >> 16) & 0xFF), int((dwColor >> 8) & 0xFF), int(dwColor & 0xFF)};
    if (!iShade) {
        for (int i = 0; i < 3; ++i) out[i] = rgb[i] << 8;
        out[3] = a;
        return;
    }
    // Blends from the shade colour (facing away) to the own colour (facing
    // the viewer) by the item's tilt.
    GLfixed m[16];
    // The item's own transform must be the current model-view matrix when this is called.
    ZQXGL::GetFixedv(GL_MODELVIEW_MATRIX, m);
    const int k = Facing(m);
    // Shade components are clamped as the colour's are.
    const int shade[3] = {ZQXFx::Clamp(iShadeR, 0, 255), ZQXFx::Clamp(iShadeG, 0, 255),
                          ZQXFx::Clamp(iShadeB, 0, 255)};
    for (int i = 0; i < 3; ++i) out[i] = (shade[i] + (((rgb[i] - shade[i]) * k) >> 8)) << 8;
    // Shade alpha scales the item's alpha instead of replacing it: a = 65280 with iShadeA 128
    // gives as = 32640, and k = 128 then gives 48960, halfway back to a.
    const int as = int((int64_t(a) * (ZQXFx::Clamp(iShadeA, 0, 255) << 8)) >> 16);
    out[3] = as + int((int64_t(a - as) * k) >> 8);
}

int ZQX3DHudIconItem::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    int w, h;
    DrawnSize(w, h);
    const int x0 = zqxHudOrigin(iAnchorH, w), y0 = zqxHudOrigin(iAnchorV, h);
    const int x1 = ZQXFx::Sum(x0, w), y1 = ZQXFx::Sum(y0, h);
    const int u1 = ZQXFx::Sum(iTexU, iTexW), v1 = ZQXFx::Sum(iTexV, iTexH);
    const int v[12] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
    const int t[8] = {iTexU, iTexV, u1, iTexV, u1, v1, iTexU, v1};
    const int filter = iFilter ? GL_LINEAR : GL_NEAREST;
    GLfixed colour[4];
    // Without texture-coordinate adjusters the quad can join a batch.
    if (ZQXGLBatch* batch = lpFirstUVAdTM ? nullptr : ZQXGLBatch::For(lpEnv)) {
        PaintColour(colour);
        // If the batch does not take the quad, the code below draws it at once.
        if (batch->Quad({lpTexture->iTexID, lpTexture, filter}, v, t, colour)) return 0;
    }
    lpEnv->SetTexture(1, lpTexture->iTexID);
    lpTexture->SetFilter(filter);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    ZQXGL::MatrixMode(GL_TEXTURE);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    for (ZQX3DTMAdjuster* adj = lpFirstUVAdTM; adj; adj = lpNextUVAdTM) {
        // Read before Render, since a handler may unlink adj. The cursor is a field that UVChain
        // also receives, so a change to the chain can move it.
        lpNextUVAdTM = adj->GetNext();
        ZQXRef<ZQX3DTMAdjuster> hold = zqxProtect(adj); // its "onAniDone" may remove it
        adj->Render();
        // Each matrix multiplies on the right, so the last adjuster acts on the coordinates first.
        ZQXGL::MultMatrixx(adj->iTM.m);
    }
    ZQXGL::MatrixMode(GL_MODELVIEW);
    PaintColour(colour);
    ZQXGL::Color4x(colour[0], colour[1], colour[2], colour[3]);
    ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    ZQXGL::MatrixMode(GL_TEXTURE);
    // PopMatrix works on the stack of the current mode, so GL_TEXTURE must be selected first.
    ZQXGL::PopMatrix();
    ZQXGL::MatrixMode(GL_MODELVIEW);
    return 0;
}
