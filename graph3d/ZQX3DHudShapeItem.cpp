#include "ZQX3DHudShapeItem.h"

#include <GLES/gl.h>

#include <cstring>
#include <string>

#include "ZQX3DEnv.h"
#include "ZQX3DHudJS.h"
#include "ZQX3DJSHandler.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"

namespace {

uint32_t Pack(const int* c) {
    return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
}

void Unpack(uint32_t word, int* c) {
    c[0] = int((word >> 16) & 0xFF);
    c[1] = int((word >> 8) & 0xFF);
    c[2] = int(word & 0xFF);
    c[3] = int(word >> 24);
}

bool Same(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}


void SetColour(uint32_t word, int alpha) {
    ZQXGL::Color4x(int((word >> 16) & 0xFF) << 8, int((word >> 8) & 0xFF) << 8, int(word & 0xFF) << 8, alpha);
}

// The colour of the keys prefix_r, _g, _b, _a, each 0 when absent.
uint32_t ReadColour(JSContext* cx, JS::HandleObject obj, const char* prefix) {
    static const char* const kParts[] = {"_r", "_g", "_b", "_a"};
    int c[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        zqxGetInt32Property(cx, obj, ZQXString((std::string(prefix) + kParts[k]).c_str()), c[k]);
    return Pack(c);
}

int Mul(int a, int b) {
    return int((int64_t(a) * b) >> 16);
}

// Sizes come from scripts: sums beyond 32 bits wrap instead of overflowing.
int Add(int a, int b) {
    return int(uint32_t(a) + uint32_t(b));
}

int Neg(int a) {
    return int(0u - uint32_t(a));
}

// Where a box starts for an anchor of 0, 1 or 2.
int Origin(int anchor, int extent) {
    return anchor == 1 ? -(extent / 2) : anchor == 2 ? Neg(extent) : 0;
}

} // namespace

ZQX3DHudShapeItem* ZQX3DHudShapeItem::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudShapeItem(layer);
}

ZQX3DHudShapeItem::~ZQX3DHudShapeItem() {
    ZQX3DHudShapeItem::Free();
}

void ZQX3DHudShapeItem::Free() {
    iShapeMode = 0;
    iLineW = 1;
    iPoints.Free();
    ZQX3DHudItem::Free();
}

int ZQX3DHudShapeItem::SetMode(int mode) {
    iShapeMode = mode;
    return 0;
}

int ZQX3DHudShapeItem::SetSegNum(int n) {
    iSegNum = n;
    return 0;
}

int ZQX3DHudShapeItem::SetLineW(int w) {
    iLineW = w;
    return 0;
}

int ZQX3DHudShapeItem::SetW(int w) {
    iW = w;
    return 0;
}

int ZQX3DHudShapeItem::SetH(int h) {
    iH = h;
    return 0;
}

int ZQX3DHudShapeItem::SetFaceColor(const int* c) {
    dwFaceColor = Pack(c);
    return 0;
}

int ZQX3DHudShapeItem::GetFaceColor(int* c) {
    Unpack(dwFaceColor, c);
    return 0;
}

int ZQX3DHudShapeItem::SetBorderColor(const int* c) {
    dwBorderColor = Pack(c);
    return 0;
}

int ZQX3DHudShapeItem::GetBorderColor(int* c) {
    Unpack(dwBorderColor, c);
    return 0;
}

// ---- Points ----

int ZQX3DHudShapeItem::ClearPoints(int) {
    iPoints.Free();
    return 0;
}

int ZQX3DHudShapeItem::AddPoint(const ZQXFXVECTOR& p) {
    const int n = iPoints.Num();
    if (n && Same(iPoints[n - 1], p)) return -1;
    return iPoints.AddItem(p);
}

int ZQX3DHudShapeItem::AddBreak() {
    const int n = iPoints.Num();
    if (n) iPoints.AddItem(iPoints[n - 1]);
    return 0;
}

int ZQX3DHudShapeItem::GetPoint(int i, ZQXFXVECTOR& p) {
    if (i < 0 || i >= iPoints.Num()) {
        p = ZQXFXVECTOR{0, 0, 0};
        return -1;
    }
    p = iPoints[i];
    return 0;
}

int ZQX3DHudShapeItem::SetPoint(int i, const ZQXFXVECTOR& p) {
    if (i < 0 || i >= iPoints.Num()) return -1;
    iPoints[i] = p;
    return 0;
}

int ZQX3DHudShapeItem::DelPoint(int i) {
    if (i < 0 || i >= iPoints.Num()) return -1;
    iPoints.Remove(i, 1);
    return 0;
}

// ---- Description ----

int ZQX3DHudShapeItem::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudModeKey(cx, obj, "bcrp", iShapeMode);
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    zqxGetInt32Property(cx, obj, ZQXString("seg"), iSegNum);
    dwBorderColor = ReadColour(cx, obj, "border");
    dwFaceColor = ReadColour(cx, obj, "face");
    static const char* const kConsumed[] = {"face_a",   "face_b",   "face_g", "face_r", "border_a", "border_b",
                                            "border_g", "border_r", "seg",    "h",      "w"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudShapeItem::Update() {
    UpdateAni();
    return UpdateChildren();
}

// ---- Drawing ----

int ZQX3DHudShapeItem::Paint() {
    if (!lpEnv || (iShapeMode != 0 && iShapeMode != 1)) return 0;
    lpEnv->SetTexture(0, 0);
    if (iShapeMode == 0)
        PaintBox();
    else
        PaintCircle();
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}

void ZQX3DHudShapeItem::PaintBox() {
    ZQX3DTempMemLink* mem = lpEnv->GetTempMem();
    int* v = reinterpret_cast<int*>(mem->Data());
    const int x0 = Origin(iAnchorH, iW), y0 = Origin(iAnchorV, iH);
    const int x1 = Add(x0, iW), y1 = Add(y0, iH);
    const int corners[12] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
    std::memcpy(v, corners, sizeof corners);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    if (dwFaceColor) {
        SetColour(dwFaceColor, Mul(int(((dwFaceColor >> 24) << 8) | 0xFF), lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    if (dwBorderColor) {
        SetColour(dwBorderColor, Mul(int(((dwBorderColor >> 24) << 8) | 0xFF), lpEnv->iHudAlpha));
        ZQXGL::DrawArrays(GL_LINE_LOOP, 0, 4);
    }
    lpEnv->FreeTempMem(mem);
}

void ZQX3DHudShapeItem::PaintCircle() {
    // No segments: nothing to draw (and no step to divide by); more than a
    // scratch buffer holds: as many as fit.
    if (iSegNum <= 0) return;
    const int segments = iSegNum < kMaxSegments ? iSegNum : kMaxSegments;
    const int r = iW;
    const int cx = iAnchorH == 0 ? r : iAnchorH == 2 ? Neg(r) : 0;
    const int cy = iAnchorV == 0 ? r : iAnchorV == 2 ? Neg(r) : 0;
    ZQX3DTempMemLink* mem = lpEnv->GetTempMem();
    int* v = reinterpret_cast<int*>(mem->Data());
    v[0] = cx;
    v[1] = cy;
    v[2] = 0;
    const int step = 411774 / segments;
    for (int i = 0; i < segments; ++i) {
        int* p = v + 3 * (i + 1);
        p[0] = Add(cx, Mul(ZQXMath::CosB(i * step), r));
        p[1] = Add(cy, Mul(ZQXMath::SinB(i * step), r));
        p[2] = 0;
    }
    int* last = v + 3 * (segments + 1);
    last[0] = Add(cx, r);
    last[1] = cy;
    last[2] = 0;
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    if (dwFaceColor) {
        SetColour(dwFaceColor, int(dwFaceColor >> 24) << 8);
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, segments + 2);
    }
    if (dwBorderColor) {
        SetColour(dwBorderColor, int(dwBorderColor >> 24) << 8);
        ZQXGL::DrawArrays(GL_LINE_LOOP, 1, segments);
    }
    lpEnv->FreeTempMem(mem);
}
