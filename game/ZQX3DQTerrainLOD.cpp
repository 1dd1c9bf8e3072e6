/*
 * Builds a quadtree of terrain blocks, finer near the hot cell, and turns its leaves into triangle
 * indices. MarkBlock splits downwards and lists each leaf to draw in iDrawBlocks; RenderBlock then
 * writes the triangles of one leaf. Blocks split from one parent share their inner edge objects,
 * so a split made from one side is seen from the other, and the coarser block fans out to the
 * extra points. Marking must therefore be finished before rendering starts, and Reset comes before
 * a new build.
 */
#include <cstdlib>

#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"

namespace {

// Every link of store back on its free list, in the order they were made.
template <class L> void ReturnAll(ZQXTLinkStore<L>& store) {
    ZQXTLinkList<L>& free = store.iFreeItems;
    // Cleared first, so that Append builds the list anew instead of adding to links still in it.
    // Block and edge pointers from before the call are stale afterwards, as GetLink may hand the
    // same links out again.
    free.lpHead = free.lpTail = free.lpNextItem = free.lpPreItem = nullptr;
    for (int i = 0; i < store.iAllItems.Num(); ++i)
        free.Append(store.iAllItems[i]);
    store.iUsedNum = 0;
}

} // namespace

ZQX3DQTerrainRData::ZQX3DQTerrainRData(ZQX3DQPatch* owner) : lpPatch(owner) {
    iEdges.MakeLinks(kFirstLinks);
    iBlocks.MakeLinks(kFirstLinks);
}

void ZQX3DQTerrainRData::Reset() {
    // Counts only: the arrays keep their capacity for the next rebuild.
    ReturnAll(iBlocks);
    ReturnAll(iEdges);
    iDrawBlocks.iArrayNum = 0;
    iPoints.iArrayNum = 0;
    iVertices.iArrayNum = 0;
    iColors.iArrayNum = 0;
    iUVs.iArrayNum = 0;
    iDecalUVs.iArrayNum = 0;
    iIndices.iArrayNum = 0;
}

ZQX3DQLODBlock* ZQX3DQTerrainRData::NewBlock(int x, int y, int size, int level) {
    ZQX3DQLODBlock* b = iBlocks.GetLink();
    b->iX = x;
    b->iY = y;
    b->iSize = size;
    b->iLevel = level;
    // A reused link still carries the pointers of its last use.
    for (int i = 0; i < 4; ++i) {
        b->lpEdges[i] = nullptr;
        b->lpSubs[i] = nullptr;
    }
    return b;
}

ZQX3DQLODEdge* ZQX3DQTerrainRData::NewEdge(int p0, int p1) {
    ZQX3DQLODEdge* e = iEdges.GetLink();
    e->iP0 = p0;
    e->iP1 = p1;
    e->iX0 = iPoints[p0].iX;
    e->iY0 = iPoints[p0].iY;
    e->iX1 = iPoints[p1].iX;
    e->iY1 = iPoints[p1].iY;
    // A null lpSub0 is what marks an edge as unsplit.
    e->lpSub0 = e->lpSub1 = nullptr;
    return e;
}

int ZQX3DQTerrainRData::NewPoint(int x, int y) {
    return iPoints.AddItem({static_cast<int16_t>(x), static_cast<int16_t>(y), -1});
}

int ZQX3DQTerrainRData::PointVertex(int i) {
    // The vertex is made on first use, so blocks that share a point share its vertex; NewPoint's
    // -1 means none yet.
    if (iPoints[i].iVertex < 0) lpPatch->AddVertex(iPoints[i]);
    return iPoints[i].iVertex;
}

void ZQX3DQLODEdge::GenSub(ZQX3DQTerrainRData* rd) {
    // The block on the other side may have split this edge already; its midpoint is then kept, so
    // both sides meet at the same point.
    if (lpSub0) return;
    const int16_t mx = static_cast<int16_t>(iX0 + ((iX1 - iX0) >> 1));
    const int16_t my = static_cast<int16_t>(iY0 + ((iY1 - iY0) >> 1));
    const int mid = rd->NewPoint(mx, my);
    lpSub0 = rd->NewEdge(iP0, mid);
    lpSub1 = rd->NewEdge(mid, iP1);
}

void ZQX3DQLODEdge::AddRIndexes(int centre, ZQX3DQTerrainRData* rd, int reverse) {
    // A split edge passes the work to its halves; in reverse the second half goes first and the
    // ends swap, so the triangles stay in order around the centre.
    if (lpSub0) {
        (reverse ? lpSub1 : lpSub0)->AddRIndexes(centre, rd, reverse);
        (reverse ? lpSub0 : lpSub1)->AddRIndexes(centre, rd, reverse);
        return;
    }
    const int a = rd->PointVertex(iP0);
    const int b = rd->PointVertex(iP1);
    rd->iIndices.AddItem(static_cast<unsigned short>(centre));
    rd->iIndices.AddItem(static_cast<unsigned short>(reverse ? b : a));
    rd->iIndices.AddItem(static_cast<unsigned short>(reverse ? a : b));
}

int ZQX3DQLODEdge::MaxNewVertices() const {
    // An upper bound that counts shared ends twice: a block with four unsplit edges gives 1 + 4 *
    // 2 = 9, and one side split once makes it 11.
    return lpSub0 ? lpSub0->MaxNewVertices() + lpSub1->MaxNewVertices() : 2;
}

void ZQX3DQLODBlock::MarkBlock(ZQX3DQTerrainRData* rd, int) {
    const int hx = rd->iHotX, hy = rd->iHotY;
    const int64_t x0 = iX, x1 = int64_t(iX) + iSize, y0 = iY, y1 = int64_t(iY) + iSize;
    // A hot cell on the border counts as inside, and such a block is split down to level 0.
    bool full = hx >= x0 && hx <= x1 && hy >= y0 && hy <= y1;
    bool split = false;
    if (!full) {
        // The hot cell is not wrapped: it may lie far beyond the 32-bit
        // squares, so distances are taken in 64 bits.
        const int64_t dx = hx < x0 ? x0 - hx : hx > x1 ? hx - x1 : 0;
        const int64_t dy = hy < y0 ? y0 - hy : hy > y1 ? hy - y1 : 0;
        // Squared distance to the nearest point of the block: for a block from 0 to 16 and a hot
        // cell at (19, 20) it is 9 + 16 = 25.
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 >= rd->iViewClip2) return;
        if (d2 >= rd->iViewMax2) {
            split = false;
        } else if (d2 <= rd->iViewMin2) {
            full = true;
        } else {
            // Here iViewMin2 < d2 < iViewMax2, so the divisor is positive.
            const int64_t wanted =
                (d2 - rd->iViewMin2) * rd->lpPatch->iRawShift / (int64_t(rd->iViewMax2) - rd->iViewMin2);
            // With iViewMin2 100, iViewMax2 1100, iRawShift 5 and d2 500, wanted is 400 * 5 / 1000
            // = 2, so level 4 splits and level 3 is drawn whole.
            split = iLevel > wanted + 1;
        }
    }
    if (full) split = iLevel > 0;
    // One split adds at most five points, four midpoints and a centre, so the count ends no higher
    // than kMaxTreePoints + 4.
    if (split && rd->iPoints.Num() >= ZQX3DQTerrainRData::kMaxTreePoints) split = false;
    if (!split) {
        rd->iDrawBlocks.AddItem(this);
        return;
    }
    Split(rd);
    for (ZQX3DQLODBlock* sub : lpSubs)
        sub->MarkBlock(rd, 1);
}

void ZQX3DQLODBlock::Split(ZQX3DQTerrainRData* rd) {
    // iSize must be even here, or the four halves would not cover the block.
    const int h = iSize / 2, l = iLevel - 1;
    lpSubs[0] = rd->NewBlock(iX, iY, h, l);
    lpSubs[1] = rd->NewBlock(iX + h, iY, h, l);
    lpSubs[2] = rd->NewBlock(iX, iY + h, h, l);
    lpSubs[3] = rd->NewBlock(iX + h, iY + h, h, l);
    for (ZQX3DQLODEdge* e : lpEdges)
        e->GenSub(rd);
    ZQX3DQLODEdge *top = lpEdges[TOP], *right = lpEdges[RIGHT], *bottom = lpEdges[BOTTOM],
                  *left = lpEdges[LEFT];
    const int c = rd->NewPoint((iX + (iX + iSize)) >> 1, (iY + (iY + iSize)) >> 1);
    // Inner edges run left to right or top to bottom, like the outer ones; RenderBlock's winding
    // depends on it.
    ZQX3DQLODEdge* i0 = rd->NewEdge(top->lpSub0->iP1, c);
    ZQX3DQLODEdge* i1 = rd->NewEdge(c, right->lpSub0->iP1);
    ZQX3DQLODEdge* i2 = rd->NewEdge(c, bottom->lpSub0->iP1);
    ZQX3DQLODEdge* i3 = rd->NewEdge(left->lpSub0->iP1, c);
    // One row for each sub-block, its sides in the order top, right, bottom, left.
    ZQX3DQLODEdge* const edges[4][4] = {{top->lpSub0, i0, i3, left->lpSub0},
                                        {top->lpSub1, right->lpSub0, i1, i0},
                                        {i3, i2, bottom->lpSub0, left->lpSub1},
                                        {i1, right->lpSub1, bottom->lpSub1, i2}};
    for (int s = 0; s < 4; ++s)
        for (int e = 0; e < 4; ++e)
            lpSubs[s]->lpEdges[e] = edges[s][e];
}

int ZQX3DQLODBlock::MaxNewVertices() const {
    int n = 1;
    for (const ZQX3DQLODEdge* e : lpEdges)
        n += e->MaxNewVertices();
    return n;
}

void ZQX3DQLODBlock::RenderBlock(ZQX3DQTerrainRData* rd) {
    ZQX3DQLODEdge *top = lpEdges[TOP], *right = lpEdges[RIGHT], *bottom = lpEdges[BOTTOM],
                  *left = lpEdges[LEFT];
    if (!top->lpSub0 && !right->lpSub0 && !bottom->lpSub0 && !left->lpSub0) {
        // No neighbour is finer, so the four corners and two triangles are enough.
        const int a = rd->PointVertex(top->iP0), b = rd->PointVertex(top->iP1);
        const int c = rd->PointVertex(right->iP1), d = rd->PointVertex(bottom->iP0);
        for (int v : {a, b, c, a, c, d})
            rd->iIndices.AddItem(static_cast<unsigned short>(v));
        return;
    }
    const int h = iSize / 2;
    const int v = rd->lpPatch->AddVertex(iX + h, iY + h);
    top->AddRIndexes(v, rd, 0);
    right->AddRIndexes(v, rd, 0);
    // Bottom and left edges run against the direction of the fan, so they are walked in reverse.
    bottom->AddRIndexes(v, rd, 1);
    left->AddRIndexes(v, rd, 1);
}
