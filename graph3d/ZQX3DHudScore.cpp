#include "ZQX3DHudScore.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DHudIconItem.h"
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
    iCount.Drop(Engine(), this);
    ZQX3DHudTexItem::Free();
}

ZQXEngine* ZQX3DHudScore::Engine() const {
    return lpEnv ? lpEnv->GetEngine() : nullptr;
}

int ZQX3DHudScore::TargetMoved() {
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
    if (lpSource) iCount.iScore = lpSource->GetGameValue(iValueIndex) >> 16;
    iCount.Step(Engine());
    return UpdateChildren();
}

// ---- Drawing ----

void ZQX3DHudScore::DrawNum(int& x, int y, int d) {
    const int x1 = ZQXFx::Sum(x, iNumW), y1 = ZQXFx::Sum(y, iNumH);
    const int v[12] = {x, y, 0, x1, y, 0, x1, y1, 0, x, y1, 0};
    const int u0 = ZQXFx::Sum(iTexU, ZQXFx::Mul(d, iTexW)), u1 = ZQXFx::Sum(u0, iTexW);
    const int v1 = ZQXFx::Sum(iTexV, iTexH);
    const int t[8] = {u0, iTexV, u1, iTexV, u1, v1, u0, v1};
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    x = ZQXFx::Diff(x, ZQXFx::Diff(iNumW, iNumPad));
}

int ZQX3DHudScore::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    // A negative shown number (set by a script) draws its digits.
    int64_t shown = iCount.iShown;
    if (shown < 0) shown = -shown;
    int n = 0;
    for (int64_t r = shown; r; r /= 10) ++n;
    const int digits = zqxScoreFill(iCount.iDigit);
    const int cells = digits > n ? digits : n > 1 ? n : 1;
    const int advance = ZQXFx::Diff(iNumW, iNumPad);
    const int total = ZQXFx::Mul(cells, advance);
    const int x0 = zqxHudOrigin(iAnchorH, total), y0 = zqxHudOrigin(iAnchorV, iNumH);
    lpEnv->SetTexture(1, lpTexture->iTexID);
    lpTexture->SetFilter(iFilter ? GL_LINEAR : GL_NEAREST);
    zqxHudColour(dwColor, zqxHudAlpha(dwColor, lpEnv->iHudAlpha));
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    int x = ZQXFx::Sum(x0, total, -int64_t(advance));
    int64_t rest = shown;
    for (int i = 0; i < digits; ++i) {
        DrawNum(x, y0, int(rest % 10));
        rest /= 10;
    }
    while (rest) {
        DrawNum(x, y0, int(rest % 10));
        rest /= 10;
    }
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}
