/*
 * Draws a value within a range as a horizontal bar, a vertical bar or a ring. The value comes from
 * a bound game source or from the bar's own fields, and Update eases iShownValue towards it. Paint
 * turns the shown value into a 16.16 fraction of the source's range and passes it to the painter
 * for the mode; without a source it draws nothing. The painters build corners and hand them to
 * DrawPlain or DrawFace, which queue them on the HUD batch when it takes that shape and otherwise
 * draw through GL at once.
 */
#include "ZQX3DHudValueBar.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"

namespace {

// The colour's alpha byte as a GL value, without the layer's alpha.
int ByteAlpha(uint32_t argb) {
    // Byte 128 becomes 32768, one half in 16.16; 255 becomes 65280, just under one.
    return int(argb >> 24) << 8;
}

} // namespace

ZQX3DHudValueBar* ZQX3DHudValueBar::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudValueBar(layer);
}

int ZQX3DHudValueBar::GetFullValue() {
    return lpSource ? lpSource->GetGameFullValue(iValueIndex) : iFullValue;
}

int ZQX3DHudValueBar::GetValue() {
    return lpSource ? lpSource->GetGameValue(iValueIndex) : iValue;
}

int ZQX3DHudValueBar::SetFullValue(int v) {
    // While bound, the source owns the value: the bar's own full value, value and speed cannot be
    // set, and the caller gets -1.
    if (lpSource) return -1;
    iFullValue = v;
    return 0;
}

int ZQX3DHudValueBar::SetValue(int v) {
    if (lpSource) return -1;
    iValue = v;
    return 0;
}

int ZQX3DHudValueBar::SetValueSpeed(int v) {
    if (lpSource) return -1;
    iValueSpeed = v;
    return 0;
}

int ZQX3DHudValueBar::SetValueFactor(int f) {
    // Accepted while bound too, since easing applies to a source's value as well.
    iValueFactor = f;
    return 0;
}

int ZQX3DHudValueBar::UnbindValue() {
    // The source is told before the pointer is cleared. iShownValue is kept, so the bar then eases
    // from where it stood to its own iValue.
    if (lpSource) lpSource->UnbindFmHud(this);
    lpSource = nullptr;
    iValueIndex = 0;
    return 0;
}

int ZQX3DHudValueBar::BindToGameValue(ZQXGameValueSource* source, int index) {
    lpSource = source;
    iValueIndex = index;
    // Starts at the source's present value, so a new binding does not sweep over from the old one.
    if (source) iShownValue = source->GetGameValue(index);
    // The binding script's line, for the line a value without range gets.
    sBoundAt = ZQXScriptPlace::Suffix("");
    // Lets the message about an empty range appear once more for the new binding.
    iRangeTold = 0;
    return 0;
}

int ZQX3DHudValueBar::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    // The letters' order gives the mode numbers that Paint tests: h is 0, v is 1, r is 2.
    zqxHudReadMode(cx, obj, "hvr", iMode);
    zqxGetFixedProperty(cx, obj, ZQXString("r_outer"), iOuterR);
    zqxGetFixedProperty(cx, obj, ZQXString("r_inner"), iInnerR);
    zqxGetFixedProperty(cx, obj, ZQXString("r_start"), iStartAngle);
    zqxGetFixedProperty(cx, obj, ZQXString("r_end"), iEndAngle);
    zqxGetInt32Property(cx, obj, ZQXString("r_seg"), iSegments);
    const int border[4] = {255, 255, 255, 255};
    dwBorderColor = zqxHudReadARGB(cx, obj, "border_", border);
    // The face defaults to half of each border channel, alpha included, so the border has to be
    // read first. An untouched white border gives 127 for each.
    const int face[4] = {int((dwBorderColor >> 16) & 0xFF) >> 1, int((dwBorderColor >> 8) & 0xFF) >> 1,
                         int(dwBorderColor & 0xFF) >> 1, int(dwBorderColor >> 24) >> 1};
    dwFaceColor = zqxHudReadARGB(cx, obj, "face_", face);
    const int back[4] = {0, 0, 0, 0};
    dwBackColor = zqxHudReadARGB(cx, obj, "back_", back);
    zqxGetFixedProperty(cx, obj, ZQXString("value_full"), iFullValue);
    // A given start value is shown at once instead of being eased in from the old one.
    if (zqxGetFixedProperty(cx, obj, ZQXString("value_init"), iValue) == 0) iShownValue = iValue;
    static const char* const kConsumed[] = {"face_a",   "face_b",   "face_g", "face_r", "border_a",
                                            "border_b", "border_g", "border_r", "r_seg", "r_end",
                                            "r_start",  "r_inner",  "r_outer", "mode"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    // No segments reserve nothing (and draw no ring).
    const int points = iMode == 2 ? (iSegments > 0 ? ZQXFx::Clamp(iSegments, 1, kMaxSegments) + 1 : 0) : 0;
    // A ring has an inner and an outer vertex at each point: 8 segments make 9 points and 18
    // vertices.
    const int vertices = iMode == 2 ? points * 2 : 5;
    iVertices.assign(size_t(vertices) * 3, 0);
    iTexCoords.assign(size_t(vertices) * 2, 0);
    return 0;
}

int ZQX3DHudValueBar::Eased(int target) const {
    // A factor of 0 turns easing off, and the target is shown directly.
    if (!iValueFactor) return target;
    // Each call covers the factor's share of the remaining distance: at 32768 (one half), 0 moves
    // towards 100 as 50, 75, 87. The 64-bit product keeps large distances from overflowing.
    return int(iShownValue + ((int64_t(target) - iShownValue) * iValueFactor >> 16));
}

int ZQX3DHudValueBar::Update() {
    UpdateAni();
    if (lpSource) {
        iShownValue = Eased(lpSource->GetGameValue(iValueIndex));
        // Leaves before the speed step, which moves only the bar's own value.
        return 0;
    }
    iShownValue = Eased(iValue);
    if (iValueSpeed) {
        // The speed is added once per update, whatever time has passed. The sum is 64-bit so that
        // it can be clamped before it is narrowed: 98 with speed 5 and full value 100 stops at
        // 100.
        int64_t v = int64_t(iValue) + iValueSpeed;
        if (v < 1) v = 0;
        if (v > iFullValue) v = iFullValue;
        iValue = int(v < INT32_MIN ? INT32_MIN : v);
    }
    return 0;
}

int ZQX3DHudValueBar::Paint() {
    if (!lpSource || !lpEnv) return 0;
    // Held in 64 bits because the difference of two ints may not fit in an int.
    const int64_t min = lpSource->GetGameMinValue(iValueIndex);
    const int64_t range = lpSource->GetGameFullValue(iValueIndex) - min;
    // -1: no face (a source without range has no fraction). The bar's own
    // value_full does not count here, so a page would wonder why.
    int f = -1;
    if (range == 0 && !iRangeTold) {
        iRangeTold = 1;
        const std::string name = sId.Len() ? " \"" + ZQXToUtf8(sId) + "\"" : std::string();
        const std::string bound = sBoundAt.empty() ? std::string() : "; bound" + sBoundAt;
        ZQX_DPF(1, "HUD bar%s: its game value's full value equals its minimum (%g; a hit-point record without "
                   "full?), so only the outline is drawn%s",
                name.c_str(), static_cast<double>(min) / 65536, bound.c_str());
    }
    if (range != 0) {
        // The shown part of the range in 16.16: with minimum 0 and full value 100, a shown 25
        // gives 16384. The clamp below keeps a value outside the range from drawing past the bar.
        const int64_t q = (iShownValue - min) * 65536 / range;
        f = int(q < 0 ? 0 : q > 65536 ? 65536 : q);
    }
    if (iMode == 0) PaintHorizontal(f);
    if (iMode == 1) PaintVertical(f);
    if (iMode == 2) PaintRing(f);
    // Puts the current colour back to opaque white, so the bar's tint does not carry over to what
    // is drawn next.
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}

namespace {

// Queues a fan of four corners or a line strip (loop) on the HUD pass's
// batch, textured with t when it is given; false when it is drawn directly.
bool Batched(ZQX3DEnv* env, ZQX3DTex* texture, unsigned mode, const int* v, const int* t, int n, uint32_t colour,
             int alpha) {
    ZQXGLBatch* batch = ZQXGLBatch::For(env);
    if (!batch) return false;
    // Red, green and blue come from the colour, but alpha is the caller's, because the horizontal
    // bar scales it by the HUD's alpha and the other two modes do not.
    const int c[4] = {int((colour >> 16) & 0xFF) << 8, int((colour >> 8) & 0xFF) << 8, int(colour & 0xFF) << 8,
                      alpha};
    if (mode == GL_TRIANGLE_FAN && n == 4)
        return batch->Quad({texture ? texture->iTexID : 0u, texture, -1}, v, texture ? t : nullptr, c);
    // The ring's triangle strip ends up here and is drawn directly by DrawFace.
    if (mode != GL_LINE_STRIP && mode != GL_LINE_LOOP) return false;
    ZQXGLBatch::State lines;
    // Line width is GL state, so the present value is stored with the queued lines.
    ZQXGL::GetFixedv(GL_LINE_WIDTH, &lines.iLineWidth);
    return batch->Lines(lines, v, n, mode == GL_LINE_LOOP, c);
}

} // namespace

void ZQX3DHudValueBar::DrawPlain(unsigned mode, const int* v, int n, uint32_t colour, int alpha) {
    if (Batched(lpEnv, nullptr, mode, v, nullptr, n, colour, alpha)) return;
    lpEnv->SetTexture(0, 0);
    // An array left enabled by earlier drawing would be read by DrawArrays along with the
    // positions.
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    zqxHudColour(colour, alpha);
    ZQXGL::DrawArrays(GLenum(mode), 0, n);
}

namespace {

// The face: textured with coordinates t when the bar has a texture.
void DrawFace(ZQX3DEnv* env, ZQX3DTex* texture, GLenum mode, const int* v, const int* t, int n, uint32_t colour,
              int alpha) {
    if (Batched(env, texture, mode, v, t, n, colour, alpha)) return;
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    if (texture) {
        // Both branches set the texture and its coordinate array together, since either may be
        // left over from the previous draw.
        env->SetTexture(1, texture->iTexID);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    } else {
        env->SetTexture(0, 0);
        ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    zqxHudColour(colour, alpha);
    ZQXGL::DrawArrays(mode, 0, n);
}

} // namespace

void ZQX3DHudValueBar::PaintHorizontal(int f) {
    int w = iW, h = iH;
    if (iFade) { // the size factor in use, within the icon's bounds
        w = ZQXFx::Clamp(ZQXMath::FxMul(iW, iSize), iMinW, iMaxW);
        h = ZQXFx::Clamp(ZQXMath::FxMul(iH, iSize), iMinH, iMaxH);
    }
    const int x0 = zqxHudOrigin(iAnchorH, w), y0 = zqxHudOrigin(iAnchorV, h);
    const int x1 = ZQXFx::Sum(x0, w), y1 = ZQXFx::Sum(y0, h);
    const int alpha = lpEnv->iHudAlpha;
    // Four corners plus the first one again: the background fan uses the first four points, and
    // the border strip uses all five to close the box.
    const int box[15] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0, x0, y0, 0};
    DrawPlain(GL_TRIANGLE_FAN, box, 4, dwBackColor, zqxHudAlpha(dwBackColor, alpha));
    if (f >= 0) {
        // Size and texture are cut by the same fraction, so the image is uncovered rather than
        // squeezed. At f = 16384, a width of 200 draws 50 and uses a quarter of iTexW.
        const int xl = ZQXFx::Sum(x0, ZQXMath::FxMul(f, w)), ul = ZQXFx::Sum(iTexU, ZQXMath::FxMul(f, iTexW));
        const int v1 = ZQXFx::Sum(iTexV, iTexH);
        const int face[12] = {x0, y0, 0, xl, y0, 0, xl, y1, 0, x0, y1, 0};
        const int t[8] = {iTexU, iTexV, ul, iTexV, ul, v1, iTexU, v1};
        DrawFace(lpEnv, lpTexture, GL_TRIANGLE_FAN, face, t, 4, dwFaceColor, zqxHudAlpha(dwFaceColor, alpha));
    }
    // Drawn last so that the border lies over the background and the face.
    DrawPlain(GL_LINE_STRIP, box, 5, dwBorderColor, zqxHudAlpha(dwBorderColor, alpha));
}

void ZQX3DHudValueBar::PaintVertical(int f) {
    if (f >= 0) {
        // The face grows from y = 0 to the filled height, with the texture cut by the same
        // fraction. Unlike the horizontal bar, this one starts at the item's origin and uses
        // neither the anchors nor the fade size.
        const int hf = ZQXMath::FxMul(f, iH), vf = ZQXFx::Sum(iTexV, ZQXMath::FxMul(f, iTexH)),
                  u1 = ZQXFx::Sum(iTexU, iTexW);
        const int face[12] = {0, 0, 0, iW, 0, 0, iW, hf, 0, 0, hf, 0};
        const int t[8] = {iTexU, iTexV, u1, iTexV, u1, vf, iTexU, vf};
        DrawFace(lpEnv, lpTexture, GL_TRIANGLE_FAN, face, t, 4, dwFaceColor, ByteAlpha(dwFaceColor));
    }
    const int outline[12] = {0, 0, 0, iW, 0, 0, iW, iH, 0, 0, iH, 0};
    DrawPlain(GL_LINE_LOOP, outline, 4, dwBorderColor, ByteAlpha(dwBorderColor));
}

void ZQX3DHudValueBar::PaintRing(int f) {
    if (iSegments <= 0) return; // no segments: no ring
    const int segments = ZQXFx::Clamp(iSegments, 1, kMaxSegments), n = segments + 1;
    // Sized again from the present segment count, so the writes below fit even if it changed since
    // ApplyFrom. The data pointers are taken afterwards because a resize can move the storage.
    iVertices.resize(size_t(n) * 6);
    iTexCoords.resize(size_t(n) * 4);
    int* v = iVertices.data();
    auto point = [&](int slot, int angle, int radius) {
        v[3 * slot] = ZQXMath::FxMul(ZQXMath::CosB(angle), radius);
        v[3 * slot + 1] = ZQXMath::FxMul(ZQXMath::SinB(angle), radius);
        v[3 * slot + 2] = 0;
    };
    if (f >= 0) {
        // The filled part is split into the full number of segments, so a low value gives narrower
        // steps, not fewer. At half, a sweep of 6400 over 8 segments steps by 3200 / 8 = 400.
        const int step = ZQXMath::FxMul(f, ZQXFx::Diff(iEndAngle, iStartAngle)) / segments;
        const int du = ZQXMath::FxMul(f, iTexW) / segments;
        int* t = iTexCoords.data();
        for (int i = 0; i < n; ++i) {
            const int angle = ZQXFx::Sum(int64_t(step) * i, iStartAngle);
            // Inner and outer points alternate, which is the order a triangle strip needs to fill
            // the band.
            point(2 * i, angle, iInnerR);
            point(2 * i + 1, angle, iOuterR);
            t[4 * i] = t[4 * i + 2] = ZQXFx::Sum(iTexU, int64_t(i) * du);
            t[4 * i + 1] = iTexV;
            t[4 * i + 3] = ZQXFx::Sum(iTexV, iTexH);
        }
        DrawFace(lpEnv, lpTexture, GL_TRIANGLE_STRIP, v, t, 2 * n, dwFaceColor, ByteAlpha(dwFaceColor));
    }
    // The whole ring's outline: inner points forth, outer points back.
    const int step = ZQXFx::Diff(iEndAngle, iStartAngle) / segments;
    for (int i = 0; i < n; ++i) {
        const int angle = ZQXFx::Sum(int64_t(step) * i, iStartAngle);
        point(i, angle, iInnerR);
        // With 9 points, inner ones fill slots 0 to 8 and outer ones 17 down to 9, so the loop
        // runs round the band without crossing it. This overwrites the face's vertices in v, which
        // works because the strip was already drawn directly and not queued.
        point(2 * n - 1 - i, angle, iOuterR);
    }
    DrawPlain(GL_LINE_LOOP, v, 2 * n, dwBorderColor, ByteAlpha(dwBorderColor));
}
