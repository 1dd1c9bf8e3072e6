/*
 * Shows a number as textured digits that count toward a score. Update takes the score from the
 * bound game value, if there is one, and lets iCount move the shown number and handle the sounds;
 * Paint then draws the shown number, not the score. Engine gives iCount its audio device and
 * resource library by way of lpEnv.
 */
#include "ZQX3DHudScore.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DTex.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"

ZQX3DHudScore* ZQX3DHudScore::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudScore(layer);
}

ZQX3DHudScore::~ZQX3DHudScore() {
    iCount.Drop(Engine(), this);
}

void ZQX3DHudScore::Free() {
    // Done before the base is freed, because Engine still needs lpEnv to stop the loop and drop
    // the sounds.
    iCount.Drop(Engine(), this);
    ZQX3DHudTexItem::Free();
}

ZQXEngine* ZQX3DHudScore::Engine() const {
    return lpEnv ? lpEnv->GetEngine() : nullptr;
}

int ZQX3DHudScore::TargetMoved() {
    // A grow factor above 200 skips the counting and shows the new score at once.
    if (iCount.iGrow > 200) iCount.iShown = iCount.iScore;
    return 0;
}

int ZQX3DHudScore::BindToGameValue(ZQXGameValueSource* source, int index) {
    lpSource = source;
    iValueIndex = index;
    return 0;
}

// Through the source, so that it stops listing this item.
int ZQX3DHudScore::UnbindValue() {
    if (lpSource) lpSource->UnbindFmHud(this);
    lpSource = nullptr;
    iValueIndex = 0;
    return 0;
}

int ZQX3DHudScore::OnResError(ZQXResStub* stub, unsigned long param) {
    iCount.OnResError(stub, Engine(), this);
    return ZQX3DHudTexItem::OnResError(stub, param);
}

int ZQX3DHudScore::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudTexItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxGetFixedProperty(cx, obj, ZQXString("num_w"), iNumW);
    zqxGetFixedProperty(cx, obj, ZQXString("num_h"), iNumH);
    zqxGetFixedProperty(cx, obj, ZQXString("num_pad"), iNumPad);
    dwColor = ZQX3DHudIconItem::ReadColour(cx, obj);
    iCount.ApplyFrom(cx, obj, Engine(), this);
    static const char* const kConsumed[] = {"score",   "digit",   "grow",    "fake_zero", "color_a", "color_b",
                                            "color_g", "color_r", "num_w",   "num_h",     "num_pad"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudScore::Update() {
    UpdateAni();
    // The source's value is 16.16 and its fraction is dropped, so 12.75 shows as 12. While bound,
    // this replaces any score set by script on each update.
    if (lpSource) iCount.iScore = lpSource->GetGameValue(iValueIndex) >> 16;
    iCount.Step(Engine());
    return UpdateChildren();
}

// ---- Drawing ----

void ZQX3DHudScore::DrawNum(ZQXHudStrip& strip, int& x, int y, int d) {
    // The digits sit side by side in the texture, digit d starting d widths to the right of iTexU.
    zqxHudDrawCell(strip, x, iNumW, y, ZQXFx::Sum(y, iNumH), ZQXFx::Sum(iTexU, ZQXFx::Mul(d, iTexW)), iTexW, iTexV,
                   ZQXFx::Sum(iTexV, iTexH));
    // Steps left, as digits are drawn from the lowest up. iNumPad is an overlap: 20 wide with a
    // pad of 4 advances 16.
    x = ZQXFx::Diff(x, ZQXFx::Diff(iNumW, iNumPad));
}

int ZQX3DHudScore::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    // A negative shown number (set by a script) draws its digits.
    int64_t shown = iCount.iShown;
    // Negated in 64 bits, because the lowest int has no positive counterpart.
    if (shown < 0) shown = -shown;
    int n = 0;
    for (int64_t r = shown; r; r /= 10) ++n;
    const int digits = zqxScoreFill(iCount.iDigit);
    // The wider of the fixed digit count and the number's own length, and at least one cell, so
    // that anchoring has a width to work with.
    const int cells = digits > n ? digits : n > 1 ? n : 1;
    const int advance = ZQXFx::Diff(iNumW, iNumPad);
    const int total = ZQXFx::Mul(cells, advance);
    const int x0 = zqxHudOrigin(iAnchorH, total), y0 = zqxHudOrigin(iAnchorV, iNumH);
    ZQXHudStrip strip = zqxHudBeginStrip(lpEnv, lpTexture, dwColor, iFilter ? GL_LINEAR : GL_NEAREST);
    // Starts at the rightmost cell.
    int x = ZQXFx::Sum(x0, total, -int64_t(advance));
    int64_t rest = shown;
    // Fixed cells come first and pad with zeros: 42 in four cells draws 2, 4, 0, 0 from the right
    // and reads 0042. A longer number goes on in the loop below.
    for (int i = 0; i < digits; ++i) {
        DrawNum(strip, x, y0, int(rest % 10));
        rest /= 10;
    }
    while (rest) {
        DrawNum(strip, x, y0, int(rest % 10));
        rest /= 10;
    }
    // Back to opaque white, so the score's colour does not tint what is drawn next.
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}
