#include "ZQX3DHud3x3Item.h"

#include <GLES/gl.h>

#include <algorithm>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"

namespace {

// Sizes come from scripts: the grid's sums wrap instead of overflowing.
int Wrap(int64_t v) {
    return int(uint32_t(uint64_t(v)));
}

// The four grid lines from start over extent with borders lo and hi: the
// inner lines at start + min(lo, extent) and start + max(extent - hi, 0).
void GridLines(int start, int extent, int lo, int hi, int* out) {
    out[0] = start;
    out[1] = Wrap(int64_t(start) + std::min<int64_t>(lo, extent));
    out[2] = Wrap(int64_t(start) + std::max<int64_t>(int64_t(extent) - hi, 0));
    out[3] = Wrap(int64_t(start) + extent);
}

// Texture lines: u, u + lo, u + du - hi, u + du.
void TexLines(int u, int du, int lo, int hi, int* out) {
    out[0] = u;
    out[1] = Wrap(int64_t(u) + lo);
    out[2] = Wrap(int64_t(u) + du - hi);
    out[3] = Wrap(int64_t(u) + du);
}

// Four 16.16 values from the array under name, when the description has it
// (each unreadable element left); false without the key.
bool ReadFour(JSContext* cx, JS::HandleObject obj, const char* name, int* four) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return false;
    }
    if (v.isUndefined()) return false;
    for (int i = 0; i < 4; ++i)
        zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, four[i]);
    return true;
}

} // namespace

ZQX3DHud3x3Item* ZQX3DHud3x3Item::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHud3x3Item(layer);
}

int ZQX3DHud3x3Item::Set3x3Size(const int* four) {
    std::copy(four, four + 4, iSize3x3);
    return 0;
}

int ZQX3DHud3x3Item::Get3x3Size(int* four) {
    std::copy(iSize3x3, iSize3x3 + 4, four);
    return 0;
}

int ZQX3DHud3x3Item::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudIconItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    if (!ReadFour(cx, obj, "size3x3", iSize3x3)) std::fill(iSize3x3, iSize3x3 + 4, 0);
    if (!ReadFour(cx, obj, "uv3x3", iUV3x3))
        for (int i = 0; i < 4; ++i)
            iUV3x3[i] = i; // raw 16.16: at most 3/65536 of the texture
    static const char* const kConsumed[] = {"size3x3"};
    DeleteKeys(cx, obj, kConsumed, 1);
    return 0;
}

int ZQX3DHud3x3Item::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    int xs[4], ys[4], us[4], vs[4];
    GridLines(zqxHudOrigin(iAnchorH, iW), iW, iSize3x3[0], iSize3x3[2], xs);
    GridLines(zqxHudOrigin(iAnchorV, iH), iH, iSize3x3[1], iSize3x3[3], ys);
    TexLines(iTexU, iTexW, iUV3x3[0], iUV3x3[2], us);
    TexLines(iTexV, iTexH, iUV3x3[1], iUV3x3[3], vs);
    GLfixed v[16 * 3], t[16 * 2];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const int i = row * 4 + col;
            v[i * 3] = xs[col];
            v[i * 3 + 1] = ys[row];
            v[i * 3 + 2] = 0;
            t[i * 2] = us[col];
            t[i * 2 + 1] = vs[row];
        }
    GLushort idx[kIndices];
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const GLushort a = GLushort(row * 4 + col);
            const GLushort cell[6] = {a, GLushort(a + 1), GLushort(a + 5), a, GLushort(a + 5), GLushort(a + 4)};
            std::copy(cell, cell + 6, idx + n);
            n += 6;
        }
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    zqxHudColour(dwColor, zqxHudAlpha(dwColor, lpEnv->iHudAlpha));
    lpEnv->SetTexture(1, lpTexture->iTexID);
    lpTexture->SetFilter(iFilter ? GL_LINEAR : GL_NEAREST);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    ZQXGL::DrawElements(GL_TRIANGLES, kIndices, GL_UNSIGNED_SHORT, idx);
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}
