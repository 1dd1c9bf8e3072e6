// The terrain's mesh: the level-of-detail blocks over the patch and its
// neighbours, and the vertices they place.
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXFxOps.h"

ZQX3DQLODBlock* ZQX3DQPatch::AddBlock(int dx, int dy) {
    ZQX3DQTerrainRData* rd = lpRData;
    const int x = dx * iRawW, y = dy * iRawW, w = iRawW;
    ZQX3DQLODBlock* b = rd->NewBlock(x, y, w, iRawShift);
    const int p0 = rd->NewPoint(x, y), p1 = rd->NewPoint(x + w, y);
    const int p2 = rd->NewPoint(x, y + w), p3 = rd->NewPoint(x + w, y + w);
    b->lpEdges[ZQX3DQLODBlock::TOP] = rd->NewEdge(p0, p1);
    b->lpEdges[ZQX3DQLODBlock::LEFT] = rd->NewEdge(p0, p2);
    b->lpEdges[ZQX3DQLODBlock::RIGHT] = rd->NewEdge(p1, p3);
    b->lpEdges[ZQX3DQLODBlock::BOTTOM] = rd->NewEdge(p2, p3);
    return b;
}

void ZQX3DQPatch::GenRenderData() {
    ZQX3DQTerrainRData* rd = lpRData;
    ++rd->iGenCount;
    rd->Reset();
    if (!lpHeights) return; // no map: nothing to draw
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            AddBlock(dx, dy)->MarkBlock(rd, 1);
    for (int i = 0; i < rd->iDrawBlocks.Num(); ++i) {
        ZQX3DQLODBlock* b = rd->iDrawBlocks[i];
        // A block that could overflow the 16-bit indices ends the mesh.
        if (rd->iVertices.Num() + b->MaxNewVertices() > ZQX3DQTerrainRData::kMaxVertices) break;
        b->RenderBlock(rd);
    }
}

int ZQX3DQPatch::AddVertex(int cx, int cy) {
    ZQX3DQTerrainRData* rd = lpRData;
    const int shade = lpShades[((cy & iRawMask) << iRawShift) + (cx & iRawMask)];
    // Products wrap in 32 bits: a script may give any cell size.
    rd->iVertices.AddItem(
        {ZQXFx::Mul(cx, iCellSize), ZQXFx::Mul(cy, iCellSize), ZQXFx::Mul(HeightByte(cx, cy), iHFactor)});
    const uint32_t r = (shade * iColorR >> 8) & 0xFF, g = (shade * iColorG >> 8) & 0xFF,
                   b = (shade * iColorB >> 8) & 0xFF;
    // Bytes R, G, B, A in memory order on this little-endian platform.
    rd->iColors.AddItem(r | g << 8 | b << 16 | 0xFFu << 24);
    rd->iUVs.AddItem(ZQXFx::Mul(cx, 65536) >> iRawShift);
    rd->iUVs.AddItem(ZQXFx::Mul(cy, 65536) >> iRawShift);
    if (lpDecalStub) {
        rd->iDecalUVs.AddItem(ZQXFx::Mul(cx, iDecalScale));
        rd->iDecalUVs.AddItem(ZQXFx::Mul(cy, iDecalScale));
    }
    return rd->iVertices.Num() - 1;
}

void ZQX3DQPatch::AddVertex(ZQX3DQLODPoint& p) {
    p.iVertex = AddVertex(p.iX, p.iY);
}
