#include "ZQXEGLCanvas.h"

#include "ZQXEGLFixed.h"

#include <algorithm>

namespace {

using Cell = ZQXEGLCanvas::MeshCell;

// The tiles of a run that starts at `start` in the box and covers `length`
// pixels with copies of the picture range [p0, p0 + period), the last one
// cut. Tiles wholly outside [v0, v1) are left out, so the count follows the
// visible part of the box rather than its size.
void AddRun(ZQXTArray<Cell>& cells, int start, int length, int period, int p0, int64_t v0, int64_t v1) {
    if (period <= 0 || length <= 0) return;
    int64_t rem = length, cursor = start;
    if (cursor + period <= v0) {
        const int64_t skip = std::min((v0 - cursor) / period, (rem - 1) / period);
        cursor += skip * period;
        rem -= skip * period;
    }
    for (; rem > period; rem -= period, cursor += period) {
        if (cursor >= v1) return;
        if (cursor + period > v0) cells.AddItem(Cell{int(cursor), int(cursor + period), p0, p0 + period});
    }
    if (cursor < v1 && cursor + rem > v0)
        cells.AddItem(Cell{int(cursor), int(cursor + rem), p0, int(p0 + rem)});
}

// Left or top cell, run of centre tiles, right or bottom cell.
void AddCells(ZQXTArray<Cell>& cells, int picture, int box, int near, int far, bool farAlways, int64_t v0,
              int64_t v1) {
    cells.AddItem(Cell{0, near, 0, near});
    const int centre = picture - near - far;
    if (centre > 0) AddRun(cells, near, box - near - far, centre, near, v0, v1);
    if (farAlways ? far != 0 : far > 0) cells.AddItem(Cell{box - far, box, picture - far, picture});
}

} // namespace

int ZQXEGLCanvas::Build3x3Mesh(int w, int h, int tw, int th, int boxW, int boxH, const ZQXRect& margins,
                               const ZQXRect& visible) {
    iMeshVerts.iArrayNum = 0;
    iMeshUVs.iArrayNum = 0;
    iMeshIndices.iArrayNum = 0;
    iMeshColumns.iArrayNum = 0;
    iMeshRows.iArrayNum = 0;
    if (tw <= 0 || th <= 0) return 0;
    ZQXTArray<Cell>& columns = iMeshColumns;
    ZQXTArray<Cell>& rows = iMeshRows;
    const int64_t vx1 = int64_t(visible.x) + visible.width, vy1 = int64_t(visible.y) + visible.height;
    // A right cell comes with any non-zero right margin, a bottom row only
    // with a positive bottom margin.
    AddCells(columns, w, boxW, margins.left, margins.right, true, visible.x, vx1);
    AddCells(rows, h, boxH, margins.top, margins.bottom, false, visible.y, vy1);
    // Exact for power-of-two sides: u(n) = n / tw, v(n) = (h - n) / th.
    auto u = [tw](int n) { return int(int64_t(n) * 65536 / tw); };
    auto v = [h, th](int n) { return int((int64_t(h) - n) * 65536 / th); };
    int quads = 0;
    for (int r = 0; r < rows.Num(); ++r) {
        const Cell& row = rows[r];
        for (int c = 0; c < columns.Num(); ++c, ++quads) {
            const Cell& col = columns[c];
            const int xy[8] = {ZQXFx(col.d0), ZQXFx(row.d0), ZQXFx(col.d1), ZQXFx(row.d0),
                               ZQXFx(col.d1), ZQXFx(row.d1), ZQXFx(col.d0), ZQXFx(row.d1)};
            const int uv[8] = {u(col.p0), v(row.p0), u(col.p1), v(row.p0),
                               u(col.p1), v(row.p1), u(col.p0), v(row.p1)};
            int at = iMeshVerts.Grow(8, sizeof(int));
            std::copy(xy, xy + 8, iMeshVerts.Data() + at);
            at = iMeshUVs.Grow(8, sizeof(int));
            std::copy(uv, uv + 8, iMeshUVs.Data() + at);
            // 16-bit indices reach 16384 quads: the mesh is drawn in batches
            // of that many, each indexing from its own first vertex.
            const auto b = static_cast<unsigned short>(4 * (quads % kMeshBatchQuads));
            const unsigned short idx[6] = {
                b, static_cast<unsigned short>(b + 1), static_cast<unsigned short>(b + 2),
                b, static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3)};
            at = iMeshIndices.Grow(6, sizeof(unsigned short));
            std::copy(idx, idx + 6, iMeshIndices.Data() + at);
        }
    }
    return quads;
}
