#include <algorithm>

#include "ZQXRef.h"
#include "ZQXUIAni.h"
#include "ZQXUIColide.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

// Layer 0's collision words answer the box collisions of the map's
// participant: positive words block the sides in their low four bits (the
// rest is the cell's kind), negative words -e are event cells.

namespace {

// The cell range [c0, c1] x [r0, r1] of layer 0 that a query covers; false
// when the layer has no collision words or no cell size.
struct CellRange {
    int64_t c0, c1, r0, r1;
};

bool Usable(const ZQXUITileMapLayer* l) {
    return l && l->iColides.Num() && l->iCellW > 0 && l->iCellH > 0 && l->iMapW > 0 && l->iMapH > 0;
}

// First column left / cellw, at least 0; last right / cellw, at most
// mapw - 1 (divisions truncate toward zero); rows likewise.
CellRange Range(const ZQXUITileMapLayer* l, int64_t left, int64_t right, int64_t top, int64_t bottom) {
    CellRange r;
    r.c0 = std::max<int64_t>(left / l->iCellW, 0);
    r.c1 = std::min<int64_t>(right / l->iCellW, l->iMapW - 1);
    r.r0 = std::max<int64_t>(top / l->iCellH, 0);
    r.r1 = std::min<int64_t>(bottom / l->iCellH, l->iMapH - 1);
    return r;
}

} // namespace

int ZQXUITileMap::RCheckColide(int x, int y, int w, int h) {
    ZQXUITileMapLayer* l = lpLayers[0];
    if (!Usable(l)) return 0;
    const CellRange r = Range(l, x, int64_t(x) + w, y, int64_t(y) + h);
    uint32_t result = 0;
    for (int64_t row = r.r0; row <= r.r1; ++row)
        for (int64_t col = r.c0; col <= r.c1; ++col) {
            const int p = l->GetCellColide(int(col), int(row));
            if (p < 0) return static_cast<int>((uint32_t(-p) << 16) | 0x20);
            if (p > 0) result = uint32_t(p) << 16;
        }
    return static_cast<int>(result);
}

int ZQXUITileMap::CheckColideEvent(const ZQXPoint& origin, ZQXColideTest* t) {
    ZQXUITileMapLayer* l = lpLayers[0];
    if (!t || !Usable(l)) return 0;
    const int64_t dx = int64_t(t->iTo.x) - origin.x, dy = int64_t(t->iTo.y) - origin.y;
    const CellRange r = Range(l, dx, dx + t->iBoxSize.w - 1, dy, dy + t->iBoxSize.h - 1);
    // The callbacks run script: the map and the layer stay while they do.
    ZQXRef<ZQXUITileMap> hold = zqxProtect(this);
    ZQXRef<ZQXUITileMapLayer> lHold = zqxProtect(l);
    for (int64_t row = r.r0; row <= r.r1; ++row)
        for (int64_t col = r.c0; col <= r.c1; ++col) {
            const int p = l->GetCellColide(int(col), int(row));
            if (p >= 0 || !t->lpMover) continue;
            t->iHitEvent = -p;
            t->iCellX = int(col);
            t->iCellY = int(row);
            t->lpMover->CallColideCbk(t);
        }
    return 0;
}

int ZQXUITileMap::CheckColideMove(const ZQXPoint& origin, ZQXColideTest* t) {
    ZQXUITileMapLayer* l = lpLayers[0];
    if (!t || !Usable(l)) return 0;
    const int64_t x0 = std::min(t->iFrom.x, t->iTo.x), x1 = std::max(t->iFrom.x, t->iTo.x);
    const int64_t y0 = std::min(t->iFrom.y, t->iTo.y), y1 = std::max(t->iFrom.y, t->iTo.y);
    const CellRange r = Range(l, x0 - origin.x, x1 - origin.x + t->iBoxSize.w, y0 - origin.y,
                              y1 - origin.y + t->iBoxSize.h);
    if (r.r1 < r.r0) return 0;
    int hit = 0;
    const ZQXPoint size(l->iCellW, l->iCellH);
    for (int64_t row = r.r0; row <= r.r1; ++row)
        for (int64_t col = r.c0; col <= r.c1; ++col) {
            const int p = l->GetCellColide(int(col), int(row));
            if (p <= 0) continue;
            const ZQXPoint pos(static_cast<int>(origin.x + col * l->iCellW),
                               static_cast<int>(origin.y + row * l->iCellH));
            if (!zqxBoxStop(pos, size, t, 0, p & 15)) continue;
            t->iHitEvent = p >> 4;
            t->iCellX = int(col);
            t->iCellY = int(row);
            hit = 1;
        }
    return hit;
}
