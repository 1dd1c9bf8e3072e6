#include "PlatformGL.h"
#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXUITileMapLayer.h"

// The visible cells become textured quads cut from the tile strip, sent in
// one indexed draw call per kBatchQuads quads. Textures hold the picture
// bottom-up from texture row 0 and are padded to power-of-two sides, so the
// texture steps are fractions of the texture's own size: the strip's tiles
// are the bottom cellh rows, v = 0 at their bottom edge.

namespace {

// Texture corners (u, v) of V0..V3 (top-left, top-right, bottom-right,
// bottom-left on screen) per transform code: bit 2 mirrors left to right,
// bits 0-1 turn clockwise by quarter turns. 0: u0, 1: u1 / 0: 0, 1: dv.
const unsigned char kCorners[8][4][2] = {
    {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
    {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}},
    {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}},
};

int Pin(int64_t v) {
    return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// A 16.16 fraction of the texture, truncated toward zero and kept in range.
int Step(int cells, int texels) {
    const double v = double(cells) / texels * 65536.0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int>(v);
}

int Fx(int64_t pixels) {
    if (pixels > 32767) pixels = 32767;
    if (pixels < -32768) pixels = -32768;
    return static_cast<int>(pixels * 65536);
}

} // namespace

void ZQXUITileMapLayer::EmitQuad(int cx, int cy, int value, int du, int dv) {
    const int q = iVertices.Num() / 4;
    const int k = value & 0x3FF, t = (value >> 10) & 7;
    const int u[2] = {Pin(int64_t(k - 1) * du), Pin(int64_t(k) * du)};
    const int v[2] = {0, dv};
    const int64_t xs[4] = {cx, int64_t(cx) + iCellW, int64_t(cx) + iCellW, cx};
    const int64_t ys[4] = {cy, cy, int64_t(cy) + iCellH, int64_t(cy) + iCellH};
    for (int i = 0; i < 4; ++i) {
        iVertices.AddItem(ZQXFXVECTOR{Fx(xs[i]), Fx(ys[i]), 0});
        iTexCoords.AddItem(u[kCorners[t][i][0]]);
        iTexCoords.AddItem(v[kCorners[t][i][1]]);
    }
    const unsigned short b = static_cast<unsigned short>(4 * (q % kBatchQuads));
    const unsigned short idx[6] = {b, static_cast<unsigned short>(b + 1), static_cast<unsigned short>(b + 2),
                                   b, static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3)};
    for (unsigned short i : idx)
        iIndices.AddItem(i);
}

int ZQXUITileMapLayer::BuildQuads(int x, int y, int clipX, int clipY, int clipW, int clipH, int du, int dv) {
    // Emptied without the removal's shrink: a steady view allocates nothing.
    iVertices.iArrayNum = 0;
    iTexCoords.iArrayNum = 0;
    iIndices.iArrayNum = 0;
    if (iCellW <= 0 || iCellH <= 0 || iMapW <= 0 || iMapH <= 0) return 0;
    // 64-bit positions: far-off layers and huge maps cannot wrap.
    int64_t lx = int64_t(x) + iLayerX, ly = int64_t(y) + iLayerY;
    int64_t right = int64_t(clipX) + clipW, bottom = int64_t(clipY) + clipH;
    const int64_t pw = int64_t(iCellW) * iMapW, ph = int64_t(iCellH) * iMapH;
    if (lx > right || clipX > lx + pw || ly > bottom || clipY > ly + ph) return 0;
    if (right > lx + pw) right = lx + pw;
    if (bottom > ly + ph) bottom = ly + ph;
    int64_t c0 = (clipX - lx) / iCellW, r0 = (clipY - ly) / iCellH;
    if (c0 < 0)
        c0 = 0;
    else
        lx += iCellW * c0;
    if (r0 > 0)
        ly += iCellH * r0;
    else
        r0 = 0;
    if (ly >= bottom) return 0;
    const int count = iValues.Num();
    int64_t row = r0 * iMapW + c0;
    for (int64_t cy = ly; cy < bottom; cy += iCellH, row += iMapW) {
        int64_t cell = row;
        for (int64_t cx = lx; cx < right; cx += iCellW, ++cell) {
            if (cell < 0 || cell >= count) continue; // a grid without its values
            const int v = iValues[static_cast<int>(cell)];
            if (v > 0) EmitQuad(static_cast<int>(cx), static_cast<int>(cy), v, du, dv);
        }
    }
    return iVertices.Num() / 4;
}

void ZQXUITileMapLayer::Draw(ZQXCanvas* canvas, int x, int y, int clipX, int clipY, int clipW, int clipH) {
    if (!iReady) return;
    auto* gl = dynamic_cast<ZQXEGLCanvas*>(canvas);
    auto* image = dynamic_cast<ZQXEGLImage*>(Image());
    if (!gl || !image) return;
    // Only the first part's texture is bound: strips held in one texture
    // (sides up to 1024, padded with under 128 texels) draw whole.
    const int tw = image->iTexWidth > 0 ? image->iTexWidth : image->Width();
    const int th = image->iTexHeight > 0 ? image->iTexHeight : image->Height();
    if (tw <= 0 || th <= 0) return;
    const int du = Step(iCellW, tw), dv = Step(iCellH, th);
    gl->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    const int quads = BuildQuads(x, y, clipX, clipY, clipW, clipH, du, dv);
    if (!quads || !image->HasTexture()) return;
    gl->ActiveTex(image->iTexName);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (int first = 0; first < quads; first += kBatchQuads) {
        const int n = quads - first < kBatchQuads ? quads - first : kBatchQuads;
        glVertexPointer(3, GL_FIXED, 0, iVertices.Data() + 4 * first);
        glTexCoordPointer(2, GL_FIXED, 0, iTexCoords.Data() + 8 * first);
        glDrawElements(GL_TRIANGLES, 6 * n, GL_UNSIGNED_SHORT, iIndices.Data() + 6 * first);
    }
}
