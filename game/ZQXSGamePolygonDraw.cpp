// The polygon walls' drawing: straight and flash lines of the edges around
// the camera, collected into one line list.
#include <GLES/gl.h>

#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQXGL.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonMath.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXUI3DLayer.h"

namespace {

// Just short of the middle, so that a line's joints never sit on a grid of
// halves.
const int64_t kNearHalf = 32678;

void AddLine(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b, uint32_t colour, ZQXTArray<ZQXFXVECTOR>& vertices,
             ZQXTArray<uint32_t>& colours) {
    vertices.AddItem(a);
    vertices.AddItem(b);
    colours.AddItem(colour);
    colours.AddItem(colour);
}

// 2^(depth - 1) segments from a to b, each joint moved across the line by
// up to a quarter of its length times size.
void Flash(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b, uint32_t colour, int depth, int size, int& seed,
           ZQXTArray<ZQXFXVECTOR>& vertices, ZQXTArray<uint32_t>& colours) {
    if (depth <= 1) {
        AddLine(a, b, colour, vertices, colours);
        return;
    }
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y, dz = int64_t(b.z) - a.z;
    const int64_t j = int64_t(ZQXMath::Rand(seed) & 255) * 128 - 16384;
    const int64_t k = (j * size) >> 16;
    const ZQXFXVECTOR m = {zqxpoly::Sat(a.x + ((dx * kNearHalf) >> 16) + ((k * -dy) >> 16)),
                           zqxpoly::Sat(a.y + ((dy * kNearHalf) >> 16) + ((k * dx) >> 16)),
                           zqxpoly::Sat(a.z + ((dz * kNearHalf) >> 16) + ((k * dz) >> 16))};
    Flash(a, m, colour, depth - 1, size, seed, vertices, colours);
    Flash(m, b, colour, depth - 1, size, seed, vertices, colours);
}

} // namespace

int ZQXSGamePolygon::RenderEdge(int edge, ZQXTArray<ZQXFXVECTOR>& vertices, ZQXTArray<uint32_t>& colours,
                                int& seed) const {
    if (edge < 0 || edge >= EdgeCount()) return 0;
    const ZQXFXVECTOR& a = iPoints[edge];
    const ZQXFXVECTOR& b = iPoints[NextPoint(edge)];
    if (iFlags & DRAWASFLASH)
        Flash(a, b, dwColor, ClampFlashDepth(iFlashDepth), iFlashSize, seed, vertices, colours);
    else
        AddLine(a, b, dwColor, vertices, colours);
    return 0;
}

int ZQXSGamePolygonSys::Render() {
    ++iPass;
    // Refilled every frame: emptied in place, their capacity kept (Remove
    // would shrink them and the frame would grow them again).
    iLineVertices.iArrayNum = 0;
    iLineColours.iArrayNum = 0;
    if (!lpCells) return 0;
    ZQXFXVECTOR eye = {0, 0, 0};
    ZQX3DCamera* camera = lpEnv && lpEnv->lpLayer ? lpEnv->lpLayer->GetCamera() : nullptr;
    if (camera) eye = camera->iPos;
    int64_t col, row;
    CellXY(eye.x, eye.y, col, row);
    int c0, c1, r0, r1;
    Window(col, row, std::max(iViewX, 0), std::max(iViewY, 0), c0, c1, r0, r1);
    const int most = kMaxLineVertices - 2 * (1 << (ZQXSGamePolygon::kMaxFlashDepth - 1));
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const ZQXTArray<ZQXPoint>& cell = *lpCells[r * iColumns + c];
            for (int i = 0; i < cell.Num() && iLineVertices.Num() <= most; ++i) {
                ZQXSGamePolygon* p = QGetByID(cell[i].x);
                const int edge = cell[i].y;
                if (!p || !(p->iFlags & (ZQXSGamePolygon::DRAWASLINE | ZQXSGamePolygon::DRAWASFLASH))) continue;
                // A drawing flag set after loading, or edges added since,
                // get their stamps here.
                p->EnsureStamps();
                if (edge < 0 || edge >= p->iStamps.Num() || p->iStamps[edge] == iPass) continue;
                p->iStamps[edge] = iPass;
                p->RenderEdge(edge, iLineVertices, iLineColours, iSeed);
            }
        }
    if (!iLineVertices.Num()) return 0;
    if (lp3DEnv) lp3DEnv->SetTexture(0, 0);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iLineVertices.Data());
    ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, iLineColours.Data());
    ZQXGL::DrawArrays(GL_LINES, 0, iLineVertices.Num());
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    return 0;
}
