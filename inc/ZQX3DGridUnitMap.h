#pragma once
#include <jsapi.h>

#include <cstdint>

#include "ZQColideChecker.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQXJSDynaPSandFS;
class ZQXUI3DLayer;

// The spatial index of one game world's units, script class "UnitMap".
// A grid of columns x rows cells over the ground plane files units by kind:
// active units (updated every step and re-filed as they cross cells, dropped
// when dead), static units (filed once), large units (drawn whatever the
// view) and hidden units (kept only). It draws the units near the camera
// and the grid outline, hands collision queries to the units around the
// query point and tests the grid border, and finds units by id, name,
// distance and direction.
//
// Cell lookup multiplies by the stored reciprocal 2^32 / cell size
// (truncated), so a position exactly on a grid line may fall in the cell
// below it. Each of the four lists holds one reference on its units; cells
// hold none. The map is disabled (every call does nothing, queries answer
// null or 0) until ApplyFrom accepts a description, and again from the start
// of its destruction. Engine thread only.
class ZQX3DGridUnitMap {
public:
    // w x h beyond this leaves the map disabled.
    static constexpr int64_t kMaxCells = 1 << 20;

    ZQXUI3DLayer* lpLayer;
    ZQX3DEnv* lp3DEnv;
    int iOriginX = 0, iOriginY = 0, iOriginZ = 0; // "x", "y"
    int iColumns = 0, iRows = 0;                  // "w", "h"
    int iViewCells = 2;                           // "view_cells"
    int iBorder = 0;                              // "border": draw the outline
    int iCellW = 0, iCellH = 0;                   // "cell_w", "cell_h"
    int64_t iInvCellW = 0, iInvCellH = 0;         // 2^32 / cell size, truncated
    int iColideFactor = 65536;                    // "colidefactor"
    int iDisabled = 1;
    ZQXJSRoot iJSObj;
    ZQX3DGameUnit** lpStaticCells = nullptr;
    ZQX3DGameUnit** lpActiveCells = nullptr;
    // Per grid vertex, (columns + 1) x (rows + 1) row by row: which of the
    // four cells round it hold a unit, static or active (bit 0 the cell at
    // column - 1, row - 1; bit 1 column, row - 1; bit 2 column - 1, row; bit
    // 3 column, row). Kept by every filing and unfiling, so whether the
    // block round a point holds a unit is one load.
    uint8_t* lpBlockCells = nullptr;
    ZQX3DGameUnit* lpLargeList = nullptr;
    ZQX3DGameUnit* lpActiveList = nullptr;
    ZQX3DGameUnit* lpStaticList = nullptr;
    ZQX3DGameUnit* lpHiddenList = nullptr;

    explicit ZQX3DGridUnitMap(ZQXUI3DLayer* layer = nullptr);
    virtual ~ZQX3DGridUnitMap();
    ZQX3DGridUnitMap(const ZQX3DGridUnitMap&) = delete;
    ZQX3DGridUnitMap& operator=(const ZQX3DGridUnitMap&) = delete;

    // Reads "view_cells", "w", "h", "x", "y", "cell_w", "cell_h", "border",
    // "colidefactor" and deletes them all but "x" and "y". 0 when the map is
    // enabled; -1 (the map stays disabled) when it was already set up, or
    // when a size is missing, zero or negative, or w x h exceeds kMaxCells.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // The grid itself: w x h cells of cw x ch from (x, y), view half-width
    // view (below 0 counts as 0). 0, or -1 as for ApplyFrom.
    int Setup(int w, int h, int x, int y, int cw, int ch, int view);
    // Updates every active unit, drops the dead ones ("onAboutFree") and
    // re-files the ones that moved to another cell. 0.
    virtual int Update();
    // Draws the units in the view window around the camera's target (or the
    // camera), the large units, and the outline when "border" is set. 0.
    virtual int Render();
    // The units around the query's first point whose group bit is in mask
    // (never the asking unit), then the grid border; the results ORed, or
    // the first hit for a query that stops at the first.
    virtual int ColideTest(int mask, ZQColideChecker* checker);
    // What finding the block round a point reads, copied out for a caller
    // that asks about many points between calls out (the bullets' walk), so
    // the map's fields are not read again after each of its stores. Good
    // until the next filing or unfiling; a disabled map's finder finds no
    // vertex.
    struct BlockFinder {
        int64_t iOriginX = 0, iOriginY = 0, iInvW = 0, iInvH = 0;
        uint64_t iVertsX = 0, iVertsY = 0; // columns + 1 and rows + 1; 0 when disabled
        const uint8_t* lpCells = nullptr;
        // The grid vertex nearest to a, whose block (the 2 x 2 cells of which
        // it is the corner, clipped to the grid) a query from a asks; false
        // when it lies outside the grid (the block has no cell).
        bool VertexAt(const ZQXFXVECTOR& a, int64_t& vx, int64_t& vy) const {
            const int64_t dx = int64_t(a.x) - iOriginX, dy = int64_t(a.y) - iOriginY;
            // (d x 2^32 / cell >> 16) rounded to the nearest 1.0, in 128 bits
            // for any cell size (one multiply either way).
            vx = int64_t((__int128(dx) * iInvW + 0x80000000LL) >> 32);
            vy = int64_t((__int128(dy) * iInvH + 0x80000000LL) >> 32);
            return uint64_t(vx) < iVertsX && uint64_t(vy) < iVertsY;
        }
        // Some unit is filed in the block a query from a asks (round the
        // vertex vx, vy).
        bool Meets(const ZQXFXVECTOR& a, int64_t& vx, int64_t& vy) const {
            return VertexAt(a, vx, vy) && lpCells[vy * int64_t(iVertsX) + vx];
        }
        bool Meets(const ZQXFXVECTOR& a) const {
            int64_t vx, vy;
            return Meets(a, vx, vy);
        }
    };
    BlockFinder Finder() const {
        BlockFinder f;
        if (iDisabled || !lpBlockCells) return f;
        f.iOriginX = iOriginX;
        f.iOriginY = iOriginY;
        f.iInvW = iInvCellW;
        f.iInvH = iInvCellH;
        f.iVertsX = uint64_t(iColumns) + 1;
        f.iVertsY = uint64_t(iRows) + 1;
        f.lpCells = lpBlockCells;
        return f;
    }
    // ColideTest's work, inline for the callers that ask it many times a
    // step (bullets) and know the map is not a subclass: the units of the
    // block round the query's first point, cell by cell (row by row), each
    // cell's static units before its active ones.
    int Query(int mask, ZQColideChecker* checker) {
        if (iDisabled || !checker) return 0;
        int64_t vx = -1, vy = -1;
        Finder().VertexAt(checker->iPos1, vx, vy);
        return QueryAt(mask, checker, vx, vy);
    }
    // Query for a first point whose vertex a finder of this map found (any
    // vertex outside the grid: no unit, only the border).
    int QueryAt(int mask, ZQColideChecker* checker, int64_t vx, int64_t vy) {
        if (iDisabled) return 0;
        const bool first = (checker->dwKind & ZQColideChecker::ANY_HIT) != 0;
        int result = 0, out = 0;
        // True when the query ends at once with out.
        auto chain = [&](ZQX3DGameUnit* u) {
            while (u) {
                ZQX3DGameUnit* next = u->lpGridNext;
                if (u != checker->lpAsker && InMask(mask, u)) {
                    const int hit = u->ColideTest(checker);
                    if (iDisabled) {
                        out = result | hit;
                        return true;
                    }
                    if (hit && first) {
                        out = hit;
                        return true;
                    }
                    result |= hit;
                }
                u = next;
            }
            return false;
        };
        if (uint64_t(vx) <= uint64_t(iColumns) && uint64_t(vy) <= uint64_t(iRows)) {
            const int64_t v = vy * (int64_t(iColumns) + 1) + vx, corner = (vy - 1) * iColumns + vx - 1;
            // Only the cells that hold units, each looked at as it stands when
            // its turn comes (a unit's test may file or unfile units).
            for (unsigned held = lpBlockCells[v]; held;) {
                const int k = __builtin_ctz(held);
                const int64_t cell = corner + (k & 1) + (k >> 1) * int64_t(iColumns);
                if (chain(lpStaticCells[cell]) || chain(lpActiveCells[cell])) return out;
                held = lpBlockCells[v] & (~0u << (k + 1));
            }
        }
        // Only point queries and segment queries of class 1 meet the border.
        const uint32_t kind = checker->dwKind;
        if ((kind & 3) == 3 && (kind >> 16) != 1) return result;
        return BorderTest(checker, result);
    }

    // Filing: 0 when filed (the map then holds its own reference), -1 not
    // (disabled; a static unit outside the grid).
    virtual int AddActiveUnit(ZQX3DGameUnit* unit, int addToList);
    virtual int AddLargeUnit(ZQX3DGameUnit* unit);
    virtual int AddStaticUnit(ZQX3DGameUnit* unit);
    virtual int AddHiddenUnit(ZQX3DGameUnit* unit);
    // Only for a unit in the hidden list; any other unit is left alone. The
    // unit is filed again by kind (0 static, 1 active, 2 large, else
    // nowhere, which frees it unless someone else holds it). 0.
    virtual int ShowHiddenUnit(ZQX3DGameUnit* unit, int kind);
    virtual int RemoveHiddenUnit(ZQX3DGameUnit* unit);
    // 1 when unit is in the hidden list.
    int IsHidden(ZQX3DGameUnit* unit) const;

    // The first unit (active list, then static) whose id lies in [low, high].
    virtual ZQX3DGameUnit* GetUnitById(int low, int high);
    ZQX3DGameUnit* GetUnitByName(const ZQXString& name);
    // The nearest live unit of mask within range (never at distance 0) in
    // the view window around pos.
    ZQX3DGameUnit* GetNewUnitByRange(int mask, const ZQXFXVECTOR& pos, int range, ZQX3DGameUnit* exclude);
    ZQX3DGameUnit* GetUnitByRange(int mask, const ZQXFXVECTOR& pos, int range) {
        return GetNewUnitByRange(mask, pos, range, nullptr);
    }
    // The nearest live active unit of mask within range whose plane angle
    // from dir has a squared cosine above minCos2 (minCos2 0: any angle).
    ZQX3DGameUnit* GetNewUnitByDit(int mask, const ZQXFXVECTOR& pos, ZQXFXVECTOR& dir, int range, int minCos2,
                                   ZQX3DGameUnit* exclude);
    ZQX3DGameUnit* GetUnitByDit(int mask, const ZQXFXVECTOR& pos, ZQXFXVECTOR& dir, int range, int minCos2) {
        return GetNewUnitByDit(mask, pos, dir, range, minCos2, nullptr);
    }

    // The cell index of pos, -1 outside the grid.
    int CellOf(const ZQXFXVECTOR& pos) const;
    // The outline's four corners (x, y, z each), in drawing order.
    void Outline(int out[12]) const;

    // ---- Script class "UnitMap" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

private:
    // Only the low 8 bits of a group count; groups 32 to 255 match no mask.
    // Inline: every collision query tests it for every unit it meets.
    static bool InMask(int mask, const ZQX3DGameUnit* unit) {
        const unsigned g = unsigned(unit->iGroup) & 0xFF;
        return g < 32 && (unsigned(mask) >> g & 1u);
    }
    // Column and row of pos (64-bit, may lie outside the grid).
    void CellXY(const ZQXFXVECTOR& pos, int64_t& col, int64_t& row) const;
    // Clipped window of half-width view around pos's cell: [c0, c1) x [r0, r1).
    void Window(const ZQXFXVECTOR& pos, int& c0, int& c1, int& r0, int& r1) const;
    void LinkCell(ZQX3DGameUnit** cells, ZQX3DGameUnit* unit, int cell);
    // The vertices round cell note whether it holds units.
    void MarkCell(int cell, bool holds);
    bool CellHolds(int cell) const { return lpStaticCells[cell] || lpActiveCells[cell]; }
    void UnlinkCell(ZQX3DGameUnit** cells, ZQX3DGameUnit* unit);
    static void LinkList(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit);
    static void UnlinkList(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit);
    static void LinkGrid(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit);
    static void UnlinkGrid(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit);
    int BorderTest(ZQColideChecker* checker, int result);
    void RenderChain(ZQX3DGameUnit* unit, const ZQXFXVECTOR& ref, int nearLimit);
    void RenderOutline();
    void ReleaseAll();
};
