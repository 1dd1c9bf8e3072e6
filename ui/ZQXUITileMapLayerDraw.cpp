#include <algorithm>
#include <cmath>

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXDebug.h"
#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

// The visible cells become textured quads cut from the tile strip, sent in
// one indexed draw call per kBatchQuads quads. Textures hold the picture
// bottom-up from texture row 0 and are padded to power-of-two sides, so the
// texture steps are fractions of the texture's own size: the strip's tiles
// are the bottom cellh rows, v = 0 at their bottom edge.
//
// A cell holding -k plays tile animation k: it shows frame (step mod frame
// count), step being the tile map's animation clock, which advances once
// every aniSkip visible paints. Animations that run slower repeat a frame
// in their list. A missing animation, one without frames, or a frame that
// names no tile of the strip shows nothing.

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

int UITileMapLayerDrawFx(int64_t pixels) {
    if (pixels > 32767) pixels = 32767;
    if (pixels < -32768) pixels = -32768;
    return static_cast<int>(pixels * 65536);
}

} // namespace

void ZQXUITileMapLayer::PushQuad(const int64_t xy[8], const int uv[8]) {
    const int q = iVertices.Num() / 4;
    for (int i = 0; i < 4; ++i) {
        iVertices.AddItem(ZQXFXVECTOR{Pin(xy[2 * i]), Pin(xy[2 * i + 1]), 0});
        iTexCoords.AddItem(uv[2 * i]);
        iTexCoords.AddItem(uv[2 * i + 1]);
    }
    const unsigned short b = static_cast<unsigned short>(4 * (q % kBatchQuads));
    const unsigned short idx[6] = {b, static_cast<unsigned short>(b + 1), static_cast<unsigned short>(b + 2),
                                   b, static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3)};
    for (unsigned short i : idx)
        iIndices.AddItem(i);
}

void ZQXUITileMapLayer::EmitQuad(int cx, int cy, int value, int du, int dv) {
    const int k = value & 0x3FF, t = (value >> 10) & 7;
    const int u[2] = {Pin(int64_t(k - 1) * du), Pin(int64_t(k) * du)};
    const int v[2] = {0, dv};
    const int64_t xs[4] = {cx, int64_t(cx) + iCellW, int64_t(cx) + iCellW, cx};
    const int64_t ys[4] = {cy, cy, int64_t(cy) + iCellH, int64_t(cy) + iCellH};
    int64_t xy[8];
    int uv[8];
    for (int i = 0; i < 4; ++i) {
        xy[2 * i] = int64_t(UITileMapLayerDrawFx(xs[i]));
        xy[2 * i + 1] = int64_t(UITileMapLayerDrawFx(ys[i]));
        uv[2 * i] = u[kCorners[t][i][0]];
        uv[2 * i + 1] = v[kCorners[t][i][1]];
    }
    PushQuad(xy, uv);
}

// The piece of the cell's tile that one texture part holds. The tile's
// picture rectangle is cut to the part; each corner of the cut keeps its
// place in the tile (as fractions), goes through the cell's mirror and
// quarter turns, and lands in the cell; its texture coordinate is read in
// the part's own texture.
void ZQXUITileMapLayer::EmitPartQuad(int cx, int cy, int value, const TilePart& part, int pictureH) {
    const int k = value & 0x3FF, t = (value >> 10) & 7;
    const int64_t sx0 = int64_t(k - 1) * iCellW, sx1 = sx0 + iCellW;
    const int64_t sy0 = int64_t(pictureH) - iCellH, sy1 = pictureH;
    const int64_t ix0 = std::max(sx0, int64_t(part.x)), ix1 = std::min(sx1, int64_t(part.x) + part.w);
    const int64_t iy0 = std::max(sy0, int64_t(part.y)), iy1 = std::min(sy1, int64_t(part.y) + part.h);
    if (ix0 >= ix1 || iy0 >= iy1) return;
    const int64_t px[4] = {ix0, ix1, ix1, ix0}, py[4] = {iy0, iy0, iy1, iy1};
    int64_t xy[8];
    int uv[8];
    for (int i = 0; i < 4; ++i) {
        double fx = double(px[i] - sx0) / iCellW, fy = double(py[i] - sy0) / iCellH;
        if (t & 4) fx = 1 - fx;
        for (int q = 0; q < (t & 3); ++q) {
            const double turned = 1 - fy;
            fy = fx;
            fx = turned;
        }
        xy[2 * i] = std::llround((cx + fx * iCellW) * 65536.0);
        xy[2 * i + 1] = std::llround((cy + fy * iCellH) * 65536.0);
        uv[2 * i] = Step(int(px[i] - part.x), part.texW);
        uv[2 * i + 1] = Step(int(part.h - (py[i] - part.y)), part.texH);
    }
    PushQuad(xy, uv);
}

int ZQXUITileMapLayer::StripTiles() const {
    const ZQXImage* image = Image();
    return image && iCellW > 0 ? image->Width() / iCellW : 0;
}

int ZQXUITileMapLayer::ShownValue(int v, int step, int tiles) const {
    if (v >= 0) return v;
    const int k = -v;
    if (k > iAnis.Num()) return 0; // a script may write any number
    const ZQXTArray<short>& frames = iAnis[k - 1].iFrames;
    const int n = frames.Num();
    if (n <= 0) return 0;
    const int i = step % n;
    const int frame = frames[i < 0 ? i + n : i];
    const int tile = frame & 0x3FF;
    return frame > 0 && tile >= 1 && tile <= tiles ? frame : 0;
}

template <class Visit>
int ZQXUITileMapLayer::VisitCells(int x, int y, int clipX, int clipY, int clipW, int clipH, Visit visit) {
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
    const int step = lpOwner ? lpOwner->iAniFrame : 0;
    const int tiles = StripTiles();
    int64_t row = r0 * iMapW + c0;
    for (int64_t cy = ly; cy < bottom; cy += iCellH, row += iMapW) {
        int64_t cell = row;
        for (int64_t cx = lx; cx < right; cx += iCellW, ++cell) {
            if (cell < 0 || cell >= count) continue; // a grid without its values
            const int v = ShownValue(iValues[static_cast<int>(cell)], step, tiles);
            if (v > 0) visit(static_cast<int>(cx), static_cast<int>(cy), v);
        }
    }
    return iVertices.Num() / 4;
}

int ZQXUITileMapLayer::BuildQuads(int x, int y, int clipX, int clipY, int clipW, int clipH, int du, int dv) {
    return VisitCells(x, y, clipX, clipY, clipW, clipH,
                      [&](int cx, int cy, int v) { EmitQuad(cx, cy, v, du, dv); });
}

void ZQXUITileMapLayer::Submit(ZQXEGLCanvas* gl, unsigned int texture, int quads) {
    gl->ActiveTex(texture);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    for (int first = 0; first < quads; first += kBatchQuads) {
        const int n = quads - first < kBatchQuads ? quads - first : kBatchQuads;
        ZQXGL::VertexPointer(3, GL_FIXED, 0, iVertices.Data() + 4 * first);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, iTexCoords.Data() + 8 * first);
        ZQXGL::DrawElements(GL_TRIANGLES, 6 * n, GL_UNSIGNED_SHORT, iIndices.Data() + 6 * first);
    }
}

void ZQXUITileMapLayer::CollectParts(ZQXEGLImage* part, int x, int y, ZQXTArray<TilePart>& out) {
    if (!part) return;
    if (part->HasTexture())
        out.AddItem(TilePart{part->iTexName, x, y, part->PartWidth(), part->PartHeight(), part->iTexWidth,
                             part->iTexHeight});
    CollectParts(part->lpRight, x + part->iTexWidth, y, out);
    CollectParts(part->lpBottom, x, y + part->iTexHeight, out);
}

void ZQXUITileMapLayer::Draw(ZQXCanvas* canvas, int x, int y, int clipX, int clipY, int clipW, int clipH) {
    if (!iReady) return;
    auto* gl = dynamic_cast<ZQXEGLCanvas*>(canvas);
    auto* image = dynamic_cast<ZQXEGLImage*>(Image());
    if (!gl || !image) return;
    gl->SwitchMode(ZQXEGLCanvas::MODE_IMAGE);
    if (!image->lpRight && !image->lpBottom) {
        // A strip in one texture: one draw call, steps of its texture's sides.
        const int tw = image->iTexWidth, th = image->iTexHeight;
        if (tw <= 0 || th <= 0) return;
        const int quads = BuildQuads(x, y, clipX, clipY, clipW, clipH, Step(iCellW, tw), Step(iCellH, th));
        if (quads && image->HasTexture()) Submit(gl, image->iTexName, quads);
        return;
    }
    // A strip cut into texture parts: one draw call per part, each drawing
    // the pieces of the tiles it holds.
    ZQXTArray<TilePart> parts;
    CollectParts(image, 0, 0, parts);
    for (int i = 0; i < parts.Num(); ++i) {
        const TilePart part = parts[i];
        const int quads = VisitCells(x, y, clipX, clipY, clipW, clipH, [&](int cx, int cy, int v) {
            EmitPartQuad(cx, cy, v, part, image->Height());
        });
        if (quads) Submit(gl, part.name, quads);
    }
}

int ZQXUITileMapLayer::MissingTextures(ZQXEGLImage* part) {
    if (!part) return 0;
    return (part->HasTexture() ? 0 : 1) + MissingTextures(part->lpRight) + MissingTextures(part->lpBottom);
}

void ZQXUITileMapLayer::ReportImage() {
    ZQXImage* image = Image();
    if (!image) return;
    auto* textures = dynamic_cast<ZQXEGLImage*>(image);
    if (!textures)
        ZQX_DPF(2, "Tile image %s is not a texture image: the layer draws nothing", sImageURL);
    else if (image->Width() <= 0 || image->Height() <= 0)
        ZQX_DPF(2, "Tile image %s could not be decoded: the layer draws nothing", sImageURL);
    else if (const int missing = MissingTextures(textures))
        ZQX_DPF(2, "Tile image %s (%d x %d): %d texture part(s) could not be made; their tiles are not drawn",
                sImageURL, image->Width(), image->Height(), missing);
}
