/*
 * Shows progress towards a full value on an icon. Update either polls both values from a bound
 * source or, without one, adds the speed on each call and tells the script when the value passes
 * full. Paint then picks a look by mode: two grey bands, a clockwise sweep, or one of two stored
 * looks. Sizes, values and texture coordinates are 16.16 fixed point.
 */
#include "ZQX3DHudCDIcon.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {

// The vertex and texture-coordinate arrays of one draw, in a scratch buffer.
struct Arrays {
    ZQX3DEnv* env;
    ZQX3DTempMemLink* mem;
    int* v;  // x, y, z per vertex
    int* t;  // u, v per vertex
    int n = 0;
    explicit Arrays(ZQX3DEnv* e) : env(e), mem(e->GetTempMem()) {
        v = reinterpret_cast<int*>(mem->Data());
        // Leaves 48 ints for positions, room for 16 vertices before they would run into the
        // texture coordinates. The longest fan here uses 7.
        t = v + 3 * 16;
    }
    // Returns the buffer at the end of the scope, so the quad's is back in the pool before the fan
    // asks for one.
    ~Arrays() { env->FreeTempMem(mem); }
    void Add(int x, int y, int u, int w) {
        v[3 * n] = x;
        v[3 * n + 1] = y;
        v[3 * n + 2] = 0;
        t[2 * n] = u;
        t[2 * n + 1] = w;
        ++n;
    }
    void Fan() {
        ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, n);
    }
};

} // namespace

ZQX3DHudCDIcon* ZQX3DHudCDIcon::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudCDIcon(layer);
}

int ZQX3DHudCDIcon::SetFullVal(int v) {
    iFullVal = v;
    return 0;
}

int ZQX3DHudCDIcon::SetValSpeed(int v) {
    iValSpeed = v;
    return 0;
}

int ZQX3DHudCDIcon::SetCurVal(int v) {
    iCurVal = v;
    return 0;
}

int ZQX3DHudCDIcon::SetDarkColor(const int* c) {
    dwDarkColor = zqxHudPackARGB(c);
    return 0;
}

int ZQX3DHudCDIcon::GetDarkColor(int* c) {
    zqxHudUnpackARGB(dwDarkColor, c);
    return 0;
}

int ZQX3DHudCDIcon::SetLightColor(const int* c) {
    dwLightColor = zqxHudPackARGB(c);
    return 0;
}

int ZQX3DHudCDIcon::GetLightColor(int* c) {
    zqxHudUnpackARGB(dwLightColor, c);
    return 0;
}

// Takes the current value at once, but the full value only at the next Update. A null source goes
// back to charging by speed from the last values read.
int ZQX3DHudCDIcon::BindToGameValue(ZQXGameValueSource* source, int index) {
    lpSource = source;
    iValIndex = index;
    if (source) iCurVal = source->GetGameValue(index);
    return 0;
}

int ZQX3DHudCDIcon::JSCallback(int a, int b, int c) {
    zqxHudCall3(this, "onValEvent", a, b, c);
    return 0;
}

// Overwrites the item's own size, colour and texture rectangle, so the change outlasts the paint
// that made it. Anchors are left as they are.
int ZQX3DHudCDIcon::ApplyState(const ZQX3DHudTexState& look) {
    iW = look.w;
    iH = look.h;
    dwColor = look.color;
    iTexU = look.u;
    iTexV = look.v;
    iTexW = look.tw;
    iTexH = look.th;
    return 0;
}

int ZQX3DHudCDIcon::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadMode(cx, obj, "hvri", iMode);
    int c[4];
    GetColor(c);
    // Default colours derive from the item's own: dark quarters the first three components (200
    // becomes 50) and keeps the fourth, while light keeps three and halves the fourth.
    const int dark[4] = {c[0] >> 2, c[1] >> 2, c[2] >> 2, c[3]};
    dwDarkColor = zqxHudReadARGB(cx, obj, "color_d", dark);
    const int light[4] = {c[0], c[1], c[2], c[3] >> 1};
    dwLightColor = zqxHudReadARGB(cx, obj, "color_l", light);
    zqxGetInt32Property(cx, obj, ZQXString("block_touch"), iBlockTouch);
    zqxGetFixedProperty(cx, obj, ZQXString("charge_gap"), iChargeGap);
    zqxGetFixedProperty(cx, obj, ZQXString("val_speed"), iValSpeed);
    zqxGetFixedProperty(cx, obj, ZQXString("val_full"), iFullVal);
    zqxGetFixedProperty(cx, obj, ZQXString("val_cur"), iCurVal);
    // Both looks are seeded here, before the state objects are applied, so this has to come after
    // the base has read the item's own keys.
    CopyState(iReadyLook);
    CopyState(iChargeLook);
    JS::RootedValue look(cx);
    if (!JS_GetProperty(cx, obj, "state_ready", &look)) zqxJSReportPending(cx);
    if (look.isObject()) {
        JS::RootedObject o(cx, &look.toObject());
        iReadyLook.ApplyFrom(cx, o);
    }
    if (!JS_GetProperty(cx, obj, "state_charge", &look)) zqxJSReportPending(cx);
    if (look.isObject()) {
        JS::RootedObject o(cx, &look.toObject());
        iChargeLook.ApplyFrom(cx, o);
    }
    static const char* const kConsumed[] = {"mode"};
    DeleteKeys(cx, obj, kConsumed, 1);
    return 0;
}

int ZQX3DHudCDIcon::Update() {
    UpdateAni();
    if (lpSource) {
        iFullVal = lpSource->GetGameFullValue(iValIndex);
        iCurVal = lpSource->GetGameValue(iValIndex);
    } else if (iCurVal < iFullVal) {
        // The 64-bit sum cannot wrap. From 90 with speed 20 and full 100, next is 110, so the
        // value stops at 100 and the event fires. A negative speed counts down, held at INT32_MIN.
        const int64_t next = int64_t(iCurVal) + iValSpeed;
        if (next > iFullVal) {
            // Full first: a handler that restarts the charge keeps its value.
            iCurVal = iFullVal;
            JSCallback(0, 0, 0);
        } else {
            iCurVal = int(next < INT32_MIN ? INT32_MIN : next);
        }
    }
    return UpdateChildren();
}

int ZQX3DHudCDIcon::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    switch (iMode) {
    case 0:
        PaintSplit();
        break;
    case 2:
        PaintSweep();
        break;
    case 3:
        // With no source the charge look is always used. Otherwise it shows while the value is
        // below the gap: with a gap of 65536, 32768 gives charge and 65536 gives ready.
        ApplyState(!lpSource || iChargeGap > lpSource->GetGameValue(iValIndex) ? iChargeLook : iReadyLook);
        ZQX3DHudIconItem::Paint();
        break;
    default:
        break; // mode 1 has no look of its own
    }
    return 0;
}

// Dark above the filled fraction, light below it.
void ZQX3DHudCDIcon::PaintSplit() {
    if (iFullVal <= 0) return; // no fraction of nothing
    // The fraction in 16.16: 30 of 40 gives 49152, or 0.75. The clamp keeps the dividing line
    // inside the icon and its texture rectangle when the value is negative or above full.
    int64_t f = int64_t(iCurVal) * 65536 / iFullVal;
    f = f < 0 ? 0 : f > 65536 ? 65536 : f;
    const int x0 = zqxHudOrigin(iAnchorH, iW), y0 = zqxHudOrigin(iAnchorV, iH), x1 = ZQXFx::Sum(x0, iW);
    const int ym = ZQXFx::Sum(y0, ZQXMath::FxMul(int(f), iH)), y1 = ZQXFx::Sum(y0, iH);
    const int vm = ZQXFx::Sum(iTexV, ZQXMath::FxMul(int(f), iTexH)), u1 = ZQXFx::Sum(iTexU, iTexW),
              v1 = ZQXFx::Sum(iTexV, iTexH);
    // The dividing edge appears twice, as vertices 2-3 and 4-5, so each band keeps a flat grey
    // instead of blending into the other.
    const int v[24] = {x0, y0, 0, x1, y0, 0, x1, ym, 0, x0, ym, 0, x0, ym, 0, x1, ym, 0, x1, y1, 0, x0, y1, 0};
    const int t[16] = {iTexU, iTexV, u1, iTexV, u1, vm, iTexU, vm, iTexU, vm, u1, vm, u1, v1, iTexU, v1};
    unsigned char colours[32];
    for (int i = 0; i < 8; ++i) {
        const unsigned char grey = i < 4 ? 0x30 : 0x90;
        colours[4 * i] = colours[4 * i + 1] = colours[4 * i + 2] = grey;
        // Alpha is fully opaque here; neither the item's colour nor the HUD alpha takes part in
        // this mode.
        colours[4 * i + 3] = 0xFF;
    }
    static const unsigned short kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // SetTexture flushes queued draws first, so the state changes that follow cannot affect them.
    lpEnv->SetTexture(1, lpTexture->iTexID);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    ZQXGL::DrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, kIndices);
    // The colour pointer refers to a local array, so a later draw must not find it still enabled.
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
}

// The whole icon in the dark colour, then the filled sweep in the light
// colour as a fan from the centre, clock-wise from twelve o'clock.
void ZQX3DHudCDIcon::PaintSweep() {
    // The sweep is measured in 512ths of a turn: a quarter full gives 16384 >> 7 = 128, which is
    // three o'clock. A value at or above full, or a full value of zero or less, counts as 512.
    int s = 512;
    if (iCurVal < iFullVal && iFullVal > 0) s = int((int64_t(iCurVal) * 65536 / iFullVal) >> 7);
    if (s < 0) s = 0;
    const int w2 = iW >> 1, h2 = iH >> 1, tw2 = iTexW >> 1, th2 = iTexH >> 1;
    // Anchor 1 puts the centre on the origin, 2 puts the icon before it, and other values put it
    // after.
    const int cx = iAnchorH == 1 ? 0 : iAnchorH == 2 ? -w2 : w2;
    const int cy = iAnchorV == 1 ? 0 : iAnchorV == 2 ? -h2 : h2;
    const int top = cy - h2, bottom = cy + h2, left = cx - w2, right = cx + w2;
    const int u0 = iTexU, u1 = ZQXFx::Sum(iTexU, iTexW), um = ZQXFx::Sum(iTexU, tw2);
    const int v0 = iTexV, v1 = ZQXFx::Sum(iTexV, iTexH), vm = ZQXFx::Sum(iTexV, th2);
    const int alpha = lpEnv->iHudAlpha;
    lpEnv->SetTexture(1, lpTexture->iTexID);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    {
        Arrays quad(lpEnv);
        quad.Add(left, top, u0, v0);
        quad.Add(right, top, u1, v0);
        quad.Add(right, bottom, u1, v1);
        quad.Add(left, bottom, u0, v1);
        // From 511 on, the sweep counts as complete: the quad alone is drawn, in the item's normal
        // colour.
        const uint32_t colour = s >= 511 ? dwColor : dwDarkColor;
        zqxHudColour(colour, zqxHudAlpha(colour, alpha));
        quad.Fan();
    }
    if (s < 511) {
        Arrays fan(lpEnv);
        fan.Add(cx, cy, um, vm);
        fan.Add(cx, top, um, v0);
        auto t = [](int a) { return ZQXMath::QTan(a); };
        // Each branch ends the fan on the edge that the sweep has reached, and the tangent gives
        // the distance from that edge's middle. Corners fall at 64, 192, 320 and 448. Each corner
        // passed must be added on the way, or the fan would cut straight across it.
        if (s < 64) {
            fan.Add(ZQXFx::Sum(cx, ZQXMath::FxMul(t(s), h2)), top, ZQXFx::Sum(um, ZQXMath::FxMul(t(s), tw2)),
                    v0);
        } else {
            fan.Add(right, top, u1, v0);
            if (s < 192) {
                // At s = 96 the tangent of -32 is about -0.41, so the point lies above the middle
                // of the right edge; at 128 it is exactly level with the centre.
                fan.Add(right, ZQXFx::Sum(cy, ZQXMath::FxMul(t(s - 128), h2)), u1,
                        ZQXFx::Sum(vm, ZQXMath::FxMul(t(s - 128), th2)));
            } else {
                fan.Add(right, bottom, u1, v1);
                if (s < 320) {
                    fan.Add(ZQXFx::Diff(cx, ZQXMath::FxMul(t(s - 256), w2)), bottom,
                            ZQXFx::Diff(um, ZQXMath::FxMul(t(s - 256), tw2)), v1);
                } else {
                    fan.Add(left, bottom, u0, v1);
                    if (s < 448) {
                        fan.Add(left, ZQXFx::Diff(cy, ZQXMath::FxMul(t(s - 384), h2)), u0,
                                ZQXFx::Diff(vm, ZQXMath::FxMul(t(s - 384), th2)));
                    } else {
                        fan.Add(left, top, u0, v0);
                        // The angle is negative here, so the point starts left of centre and
                        // closes on twelve o'clock as s nears 512.
                        fan.Add(ZQXFx::Sum(cx, ZQXMath::FxMul(t(s - 512), w2)), top,
                                ZQXFx::Sum(um, ZQXMath::FxMul(t(s - 512), tw2)), v0);
                    }
                }
            }
        }
        zqxHudColour(dwLightColor, zqxHudAlpha(dwLightColor, alpha));
        fan.Fan();
    }
    // The current colour is GL state that later draws inherit, so it goes back to opaque white.
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
}
