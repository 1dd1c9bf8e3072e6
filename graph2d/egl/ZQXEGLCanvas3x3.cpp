/*
 * Draws a picture stretched over a box in nine parts: corners keep their size, while edges and
 * centre are repeated as tiles. Draw3x3Image sets the GL state, narrows the clip to the box and
 * picks one of two ways. A picture in a single texture becomes one mesh drawn in batches; one
 * split over several textures is drawn tile by tile, each tile cut to its band and then divided
 * among the parts it touches. Both take the visible area, so that tiles out of sight cost little.
 */
#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"

#include <algorithm>

namespace {

// Edges (left, top, right, bottom) of the rectangle r.
ZQXRect Edges(const ZQXRect& r) {
    // The result holds right and bottom where a normal rectangle holds width and height, so it
    // must not be passed on as a clip.
    return ZQXRect(r.x, r.y, ZQXPin32(int64_t(r.x) + r.width), ZQXPin32(int64_t(r.y) + r.height));
}

// The band `edges` narrowed to columns [left, right) and rows [top, bottom).
ZQXRect Narrow(const ZQXRect& edges, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Bands that don't meet give right <= left or bottom <= top; Draw3x3Piece then finds nothing
    // left to draw.
    return ZQXRect(ZQXPin32(std::max<int64_t>(edges.left, left)), ZQXPin32(std::max<int64_t>(edges.top, top)),
                   ZQXPin32(std::min<int64_t>(edges.right, right)),
                   ZQXPin32(std::min<int64_t>(edges.bottom, bottom)));
}

// Tiles of a run start at `start` and every `period` pixels after it until
// `end`; the first one worth drawing is the first that ends after `from`.
struct Run {
    int64_t first, end;
};
Run TilesOf(int64_t start, int64_t end, int64_t period, int64_t from) {
    // With start 10, period 20 and from 75, three whole tiles are skipped and the first is at 70,
    // covering 70 to 90.
    int64_t first = start;
    if (period > 0 && from > start) first += (from - start) / period * period;
    return Run{first, end};
}

} // namespace

int ZQXEGLCanvas::Draw3x3Image(ZQXImage* img, int x, int y, int w, int h, const ZQXRect& margins) {
    auto* part = dynamic_cast<ZQXEGLImage*>(img);
    if (!part) return -1;
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    // An empty picture leaves before the clip is touched, so there is nothing to restore.
    if (int64_t(part->Width()) * part->Height() <= 0) return 0;
    // Draw3x3Mesh relies on the mode, texture and client arrays set up here; the tile path sets
    // them again for each quad.
    SwitchMode(MODE_IMAGE);
    if (part->HasTexture()) ActiveTex(part->iTexName);
    ZQXRect saved;
    GetClip(saved);
    // This intersects with the caller's clip instead of replacing it, so a box partly outside that
    // clip stays cut. The saved clip goes back at the end.
    SetClipIn(ZQXRect(x, y, w, h));
    ZQXRect clip;
    GetClip(clip);
    // Tiles are only made where they can show: within the clip and, once
    // the canvas has a size, within the surface. A tiny centre over a huge
    // box then costs no more than the screen holds.
    if (iWidth > 0 && iHeight > 0) {
        // Narrowing to the surface changes just this local copy, which limits the tiles made; the
        // clip held by the canvas stays as it is. Edges are turned back into a width and height on
        // the next line.
        const ZQXRect surface = Narrow(Edges(clip), 0, 0, iWidth, iHeight);
        clip = ZQXRect(surface.left, surface.top, surface.right - surface.left, surface.bottom - surface.top);
    }
    if (clip.width > 0 && clip.height > 0) {
        // Child parts mean the picture spans several textures, which one mesh with one bound
        // texture can't show.
        if (part->lpRight || part->lpBottom)
            Draw3x3Tiles(part, x, y, w, h, margins, clip);
        else
            Draw3x3Mesh(part, x, y, w, h, margins, clip);
    }
    SetClip(saved);
    return 0;
}

void ZQXEGLCanvas::Draw3x3Mesh(ZQXEGLImage* img, int x, int y, int w, int h, const ZQXRect& margins,
                               const ZQXRect& clip) {
    // A picture too large for a texture has none: nothing to draw.
    if (!img->HasTexture()) return;
    // The mesh is built with the box at 0, 0, so the clip is moved into box coordinates: a clip at
    // x 100 over a box at x 80 starts at 20. The translation below moves the mesh back.
    const ZQXRect visible(ZQXPin32(int64_t(clip.x) - x), ZQXPin32(int64_t(clip.y) - y), clip.width,
                          clip.height);
    const int quads =
        Build3x3Mesh(img->Width(), img->Height(), img->iTexWidth, img->iTexHeight, w, h, margins, visible);
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(ZQXFx(x), ZQXFx(y), 0);
    // Every quad has 8 vertex numbers, 8 texture numbers and 6 indices. Indices restart at 0 in
    // each batch, so the array pointers must advance along with them, and the step here must match
    // the batch size used by Build3x3Mesh.
    for (int first = 0; first < quads; first += kMeshBatchQuads) {
        const int n = std::min(kMeshBatchQuads, quads - first);
        ZQXGL::VertexPointer(2, GL_FIXED, 0, iMeshVerts.Data() + 8 * first);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, iMeshUVs.Data() + 8 * first);
        ZQXGL::DrawElements(GL_TRIANGLES, 6 * n, GL_UNSIGNED_SHORT, iMeshIndices.Data() + 6 * first);
    }
    ZQXGL::PopMatrix();
}

void ZQXEGLCanvas::Draw3x3Tiles(ZQXEGLImage* img, int x, int y, int w, int h, const ZQXRect& margins,
                                const ZQXRect& clip) {
    const int W = img->Width(), H = img->Height();
    const int L = margins.left, T = margins.top, R = margins.right, B = margins.bottom;
    // The size of the centre tile is what the margins leave of the picture. It can be zero or
    // negative, and then the matching runs are skipped.
    const int64_t CW = int64_t(W) - L - R, CH = int64_t(H) - T - B;
    // Where the right column and the bottom row start: the runs end there.
    const int64_t farX = int64_t(x) + w - R, farY = int64_t(y) + h - B;
    const ZQXRect C = Edges(clip);
    // The bands stop the last tile where the far column or row starts. For a picture 30 wide with
    // margins of 10 in a box 95 wide at 0, tiles start at 10, 20 and so on to 80, and the last is
    // cut to 5 pixels at 85. Without that, translucent pixels would blend twice under the right
    // column.
    const ZQXRect topBand = Narrow(C, x, INT32_MIN, farX, INT32_MAX);
    const ZQXRect midBand = Narrow(C, x, y, farX, farY);
    const ZQXRect rightBand = Narrow(C, INT32_MIN, y, INT32_MAX, farY);
    const Run across = TilesOf(int64_t(x) + L, farX, CW, C.left);
    const Run down = TilesOf(int64_t(y) + T, farY, CH, C.top);
    // Draws one horizontal run of centre columns at height dy. Callers check CW > 0 first, since
    // otherwise dx would not advance and the loop would not end.
    auto runX = [&](int64_t dy, int sy, int sh, const ZQXRect& band) {
        for (int64_t dx = across.first; dx < across.end && dx < band.right; dx += CW)
            Draw3x3Piece(img, ZQXPin32(dx), ZQXPin32(dy), L, sy, int(CW), sh, band);
    };

    Draw3x3Piece(img, x, y, 0, 0, L, T, C);
    if (CW > 0) runX(y, 0, T, topBand);
    if (R > 0) Draw3x3Piece(img, ZQXPin32(farX), y, W - R, 0, R, T, C);
    if (CH > 0) {
        for (int64_t dy = down.first; dy < down.end && dy < midBand.bottom; dy += CH)
            Draw3x3Piece(img, x, ZQXPin32(dy), 0, T, L, int(CH), midBand);
        if (CW > 0)
            for (int64_t dy = down.first; dy < down.end && dy < midBand.bottom; dy += CH)
                runX(dy, T, int(CH), midBand);
        if (R > 0)
            for (int64_t dy = down.first; dy < down.end && dy < rightBand.bottom; dy += CH)
                Draw3x3Piece(img, ZQXPin32(farX), ZQXPin32(dy), W - R, T, R, int(CH), rightBand);
    }
    if (B > 0) {
        Draw3x3Piece(img, x, ZQXPin32(farY), 0, H - B, L, B, C);
        // The top band serves the bottom row too, because it limits columns and leaves rows to the
        // clip.
        if (CW > 0) runX(farY, H - B, B, topBand);
        if (R > 0) Draw3x3Piece(img, ZQXPin32(farX), ZQXPin32(farY), W - R, H - B, R, B, C);
    }
}

// Cuts one unscaled piece to its band and to the picture. Source and destination move together so
// that the pixels stay in place: a piece at 5 of width 10 in a band from 8 starts at 8, reads from
// source column 3 and is 7 wide.
void ZQXEGLCanvas::Draw3x3Piece(ZQXEGLImage* img, int dx, int dy, int sx, int sy, int sw, int sh,
                                const ZQXRect& band) {
    int64_t DX = dx, DY = dy, SX = sx, SY = sy, SW = sw, SH = sh;
    // Margins wider than the picture give negative sources.
    if (SX < 0) DX -= SX, SW += SX, SX = 0;
    if (SY < 0) DY -= SY, SH += SY, SY = 0;
    // DX must change last, as the two steps before it use its old value.
    if (DX < band.left) SX += band.left - DX, SW -= band.left - DX, DX = band.left;
    if (DX + SW > band.right) SW = band.right - DX;
    if (DY < band.top) SY += band.top - DY, SH -= band.top - DY, DY = band.top;
    if (DY + SH > band.bottom) SH = band.bottom - DY;
    if (SX + SW > img->Width()) SW = img->Width() - SX;
    if (SY + SH > img->Height()) SH = img->Height() - SY;
    if (SW > 0 && SH > 0) DrawRegionOfParts(img, 0, 0, int(DX), int(DY), int(SX), int(SY), int(SW), int(SH));
}

// Draws the part of a picture region that each texture holds. ox and oy are where this part begins
// in the whole picture, while sx and sy stay in whole-picture coordinates through the recursion.
void ZQXEGLCanvas::DrawRegionOfParts(ZQXEGLImage* part, int ox, int oy, int dx, int dy, int sx, int sy,
                                     int sw, int sh) {
    if (part->lpRight) DrawRegionOfParts(part->lpRight, ox + part->iTexWidth, oy, dx, dy, sx, sy, sw, sh);
    if (part->lpBottom) DrawRegionOfParts(part->lpBottom, ox, oy + part->iTexHeight, dx, dy, sx, sy, sw, sh);
    // This test comes after the children, so a part without a texture still passes the region on
    // to them.
    if (!part->HasTexture()) return;
    // With a first part 256 wide, a region from 250 of width 20 is split: columns 250 to 256 come
    // from it, and 256 to 270 from the right child, drawn 6 pixels further right.
    const int64_t a0 = std::max(sx, ox), a1 = std::min<int64_t>(int64_t(sx) + sw, ox + part->PartWidth());
    const int64_t b0 = std::max(sy, oy), b1 = std::min<int64_t>(int64_t(sy) + sh, oy + part->PartHeight());
    if (a0 >= a1 || b0 >= b1) return;
    const int64_t X = dx + (a0 - sx), Y = dy + (b0 - sy);
    const int v[8] = {ZQXFx(X), ZQXFx(Y),           ZQXFx(X + a1 - a0), ZQXFx(Y),
                      ZQXFx(X), ZQXFx(Y + b1 - b0), ZQXFx(X + a1 - a0), ZQXFx(Y + b1 - b0)};
    // Texture positions are counted from this part's own corner, in 16.16 pixels; DrawPartQuad
    // scales them to the texture and flips the rows.
    DrawPartQuad(part, MODE_IMAGE, v, (a0 - ox) * 65536, (b0 - oy) * 65536, (a1 - ox) * 65536,
                 (b1 - oy) * 65536);
}
