// The grid unit map: setting up, filing, the step update, look-ups and
// teardown.
#include "ZQX3DGridUnitMap.h"

#include <algorithm>

#include "ZQX3DGameUnit.h"
#include "ZQXDebug.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUI3DLayer.h"

namespace {

using Wide = __int128;

// dx² >> 16 without overflow for any two 32-bit coordinates.
uint64_t Square(int64_t d) {
    // In 16.16 the result is 16.16 again: 131072 (2.0) gives 262144 (4.0). Each square stays below
    // 2^48, so a sum of three fits.
    const uint64_t a = uint64_t(d < 0 ? -d : d);
    return (a * a) >> 16;
}

} // namespace

ZQX3DGridUnitMap::ZQX3DGridUnitMap(ZQXUI3DLayer* layer)
    : lpLayer(layer), lp3DEnv(layer ? layer->Get3DEnv() : nullptr) {}

ZQX3DGridUnitMap::~ZQX3DGridUnitMap() {
    // Set first, so that scripts run by the releases find a disabled map and the calls that test
    // the flag return at once.
    iDisabled = 1;
    ReleaseAll();
    delete[] lpStaticCells;
    delete[] lpActiveCells;
    delete[] lpBlockCells;
    lpStaticCells = lpActiveCells = nullptr;
    lpBlockCells = nullptr;
    iJSObj.Reset();
}

// Hidden, static, active, then large: each list's head is cleared before
// its units go, since their "onFree" scripts may call back into the map.
void ZQX3DGridUnitMap::ReleaseAll() {
    // Hidden and large units hang on the grid links, static and active ones on the linear links;
    // `grid` says which to follow. The next unit is read before unlinking clears it, and Release
    // gives back the reference taken at filing.
    auto drain = [](ZQX3DGameUnit*& head, bool grid) {
        ZQX3DGameUnit* u = head;
        head = nullptr;
        while (u) {
            ZQX3DGameUnit* next = grid ? u->lpGridNext : u->lpLnrNext;
            if (grid)
                u->GridRemove();
            else
                u->LnrRemove();
            u->iGridCell = -1;
            u->Release();
            u = next;
        }
    };
    // Cell chains of static and active units lose their links first, so a
    // unit freed below leaves no cell pointing at it.
    for (ZQX3DGameUnit** cells : {lpStaticCells, lpActiveCells})
        if (cells)
            for (int64_t i = 0, n = int64_t(iColumns) * iRows; i < n; ++i) {
                for (ZQX3DGameUnit* u = cells[i]; u;) {
                    ZQX3DGameUnit* next = u->lpGridNext;
                    u->GridRemove();
                    u->iGridCell = -1;
                    u = next;
                }
                cells[i] = nullptr;
            }
    if (lpBlockCells)
        std::fill(lpBlockCells, lpBlockCells + (int64_t(iColumns) + 1) * (int64_t(iRows) + 1), uint8_t(0));
    drain(lpHiddenList, true);
    drain(lpStaticList, false);
    drain(lpActiveList, false);
    drain(lpLargeList, true);
}

int ZQX3DGridUnitMap::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // A second description would orphan the units already filed.
    if (!iDisabled || lpActiveCells || !cx || !desc) return -1;
    // Only w, h, cell_w and cell_h are required; the rest keep these defaults, such as a view of
    // two cells and a factor of 65536, or 1.0.
    int view = 2, w = 0, h = 0, x = 0, y = 0, cw = 0, ch = 0, border = 0, factor = 65536;
    zqxGetInt32Property(cx, desc, ZQXString("view_cells"), view);
    const bool sized = zqxGetInt32Property(cx, desc, ZQXString("w"), w) == 0 &&
                       zqxGetInt32Property(cx, desc, ZQXString("h"), h) == 0;
    zqxGetFixedProperty(cx, desc, ZQXString("x"), x);
    zqxGetFixedProperty(cx, desc, ZQXString("y"), y);
    const bool celled = zqxGetFixedProperty(cx, desc, ZQXString("cell_w"), cw) == 0 &&
                        zqxGetFixedProperty(cx, desc, ZQXString("cell_h"), ch) == 0;
    zqxGetFixedProperty(cx, desc, ZQXString("border"), border);
    zqxGetFixedProperty(cx, desc, ZQXString("colidefactor"), factor);
    for (const char* key : {"colidefactor", "view_cells", "w", "h", "cell_w", "cell_h", "border"})
        if (!JS_DeleteProperty(cx, desc, key)) zqxJSReportPending(cx);
    if (!sized || !celled) return -1;
    iBorder = border;
    iColideFactor = factor;
    return Setup(w, h, x, y, cw, ch, view);
}

// Builds the grid once. Each array is allocated only if the one before succeeded, and the map is
// enabled last. A failed allocation leaves it disabled with no cell arrays, so Setup can be called
// again. w and h are cell counts, the origin and cell sizes 16.16.
int ZQX3DGridUnitMap::Setup(int w, int h, int x, int y, int cw, int ch, int view) {
    if (!iDisabled || lpActiveCells) return -1;
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return -1;
    if (int64_t(w) * h > kMaxCells) {
        ZQX_DPF(ZQXMemBudget::kLogChannel, "unitmap w x h: %d x %d cells, more than %lld: the map stays disabled%s",
                w, h, static_cast<long long>(kMaxCells), ZQXScriptPlace::Suffix("").c_str());
        return -1;
    }
    iViewCells = view < 0 ? 0 : view;
    iColumns = w;
    iRows = h;
    iOriginX = x;
    iOriginY = y;
    iCellW = cw;
    iCellH = ch;
    iInvCellW = (int64_t(1) << 32) / cw;
    iInvCellH = (int64_t(1) << 32) / ch;
    const int64_t n = int64_t(w) * h;
    lpStaticCells = ZQXMemBudget::NewArray<ZQX3DGameUnit*>("unitmap w x h", n);
    lpActiveCells = lpStaticCells ? ZQXMemBudget::NewArray<ZQX3DGameUnit*>("unitmap w x h", n) : nullptr;
    lpBlockCells =
        lpActiveCells ? ZQXMemBudget::NewArray<uint8_t>("unitmap w x h", (int64_t(w) + 1) * (int64_t(h) + 1)) : nullptr;
    if (!lpBlockCells) {
        delete[] lpStaticCells;
        delete[] lpActiveCells;
        lpStaticCells = lpActiveCells = nullptr;
        return -1;
    }
    lpLargeList = lpActiveList = lpStaticList = nullptr;
    iDisabled = 0;
    return 0;
}

// ---- Cells ----

void ZQX3DGridUnitMap::CellXY(const ZQXFXVECTOR& pos, int64_t& col, int64_t& row) const {
    // A 1.0 cell (65536) has the reciprocal 65536, so an offset of 163840 (2.5) gives column 2.
    // The shift rounds down: -0.5 gives column -1, not 0. The product can outgrow a signed 64-bit
    // integer, hence the wide type.
    col = int64_t((Wide(int64_t(pos.x) - iOriginX) * iInvCellW) >> 32);
    row = int64_t((Wide(int64_t(pos.y) - iOriginY) * iInvCellH) >> 32);
}

// Cells are numbered row by row: with 10 columns, column 3 of row 2 is cell 23. A position off the
// grid or a disabled map gives -1.
int ZQX3DGridUnitMap::CellOf(const ZQXFXVECTOR& pos) const {
    if (iDisabled) return -1;
    int64_t col = 0, row = 0;
    CellXY(pos, col, row);
    if (col < 0 || col >= iColumns || row < 0 || row >= iRows) return -1;
    return int(row * iColumns + col);
}

// Gives the half-open ranges [c0, c1) and [r0, r1) of cells within iViewCells of pos. With 10
// columns and a view of 2, column 5 gives 3 to 8, column 9 gives 7 to 10, and column -10 gives 0
// to 0, which is empty.
void ZQX3DGridUnitMap::Window(const ZQXFXVECTOR& pos, int& c0, int& c1, int& r0, int& r1) const {
    int64_t col = 0, row = 0;
    CellXY(pos, col, row);
    auto clip = [](int64_t v, int n) { return int(v < 0 ? 0 : v > n ? n : v); };
    c0 = clip(col - iViewCells, iColumns);
    c1 = clip(col + iViewCells + 1, iColumns);
    r0 = clip(row - iViewCells, iRows);
    r1 = clip(row + iViewCells + 1, iRows);
}

// A new unit goes in right behind the head. It must arrive with clear links, since an empty chain
// takes it as it is.
void ZQX3DGridUnitMap::LinkGrid(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit) {
    if (head)
        head->GridAddNext(unit);
    else
        head = unit;
}

void ZQX3DGridUnitMap::UnlinkGrid(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit) {
    // The head moves on first, because GridRemove clears the link it needs.
    if (head == unit) head = unit->lpGridNext;
    unit->GridRemove();
}

void ZQX3DGridUnitMap::LinkList(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit) {
    if (head)
        head->LnrAddNext(unit);
    else
        head = unit;
}

void ZQX3DGridUnitMap::UnlinkList(ZQX3DGameUnit*& head, ZQX3DGameUnit* unit) {
    if (head == unit) head = unit->lpLnrNext;
    unit->LnrRemove();
}

void ZQX3DGridUnitMap::MarkCell(int cell, bool holds) {
    // The cell (c, r) is bit 3 of vertex (c, r), bit 2 of (c + 1, r), bit 1
    // of (c, r + 1) and bit 0 of (c + 1, r + 1).
    const int64_t stride = int64_t(iColumns) + 1;
    // With 4 columns the stride is 5, so cell 6 (column 2, row 1) has its first corner at vertex 7
    // and the others at 8, 12 and 13.
    uint8_t* v = lpBlockCells + (cell / iColumns) * stride + cell % iColumns;
    uint8_t* const round[4] = {v + stride + 1, v + stride, v + 1, v};
    for (int bit = 0; bit < 4; ++bit)
        *round[bit] = uint8_t(holds ? *round[bit] | 1u << bit : *round[bit] & ~(1u << bit));
}

void ZQX3DGridUnitMap::LinkCell(ZQX3DGameUnit** cells, ZQX3DGameUnit* unit, int cell) {
    const bool held = CellHolds(cell);
    unit->iGridCell = cell;
    LinkGrid(cells[cell], unit);
    if (!held) MarkCell(cell, true);
}

void ZQX3DGridUnitMap::UnlinkCell(ZQX3DGameUnit** cells, ZQX3DGameUnit* unit) {
    const int cell = unit->iGridCell;
    unit->iGridCell = -1;
    if (cell < 0) return;
    const bool held = CellHolds(cell);
    UnlinkGrid(cells[cell], unit);
    // Other units may still hold the cell, so its marks go only when the last one leaves.
    if (held && !CellHolds(cell)) MarkCell(cell, false);
}

// ---- Filing ----

int ZQX3DGridUnitMap::AddActiveUnit(ZQX3DGameUnit* unit, int addToList) {
    if (iDisabled || !unit) return -1;
    const int cell = CellOf(unit->iPos);
    if (cell >= 0) LinkCell(lpActiveCells, unit, cell);
    else unit->iGridCell = -1;
    // An active unit off the grid is still listed and stepped, and Update gives it a cell once it
    // moves in. Without addToList only the cell link is made, no reference is taken, and -1 tells
    // that there was no cell.
    if (!addToList) return cell >= 0 ? 0 : -1;
    LinkList(lpActiveList, unit);
    ++unit->iRefCount;
    return 0;
}

int ZQX3DGridUnitMap::AddStaticUnit(ZQX3DGameUnit* unit) {
    if (iDisabled || !unit) return -1;
    const int cell = CellOf(unit->iPos);
    // Update does not refile static units, so one without a cell is refused and no reference is
    // taken.
    if (cell < 0) return -1;
    LinkCell(lpStaticCells, unit, cell);
    LinkList(lpStaticList, unit);
    ++unit->iRefCount;
    return 0;
}

int ZQX3DGridUnitMap::AddLargeUnit(ZQX3DGameUnit* unit) {
    if (iDisabled || !unit) return -1;
    unit->iGridCell = -1;
    // The grid links serve this list too, so a unit must not be in a cell and here at once.
    LinkGrid(lpLargeList, unit);
    ++unit->iRefCount;
    return 0;
}

int ZQX3DGridUnitMap::AddHiddenUnit(ZQX3DGameUnit* unit) {
    if (iDisabled || !unit) return -1;
    unit->iGridCell = -1;
    LinkGrid(lpHiddenList, unit);
    ++unit->iRefCount;
    return 0;
}

int ZQX3DGridUnitMap::IsHidden(ZQX3DGameUnit* unit) const {
    for (ZQX3DGameUnit* u = lpHiddenList; u; u = u->lpGridNext)
        if (u == unit) return 1;
    return 0;
}

int ZQX3DGridUnitMap::RemoveHiddenUnit(ZQX3DGameUnit* unit) {
    // Any other unit is threaded through a cell or list the hidden chain
    // holds no reference for: unlinking it would corrupt that chain.
    if (iDisabled || !unit || !IsHidden(unit)) return 0;
    unit->iGridCell = -1;
    UnlinkGrid(lpHiddenList, unit);
    unit->Release();
    return 0;
}

// Moves a hidden unit to the static (0), active (1) or large (2) units. Any other kind files it
// nowhere, and the map then holds no reference to it.
int ZQX3DGridUnitMap::ShowHiddenUnit(ZQX3DGameUnit* unit, int kind) {
    if (iDisabled || !unit || !IsHidden(unit)) return 0;
    // Leaving the hidden list drops the map's reference before it is filed again.
    ZQXRef<ZQX3DGameUnit> hold = zqxProtect<ZQX3DGameUnit>(unit);
    RemoveHiddenUnit(unit);
    switch (kind) {
    case 0: AddStaticUnit(unit); break;
    case 1: AddActiveUnit(unit, 1); break;
    case 2: AddLargeUnit(unit); break;
    default: break;
    }
    return 0;
}

// ---- Step ----

int ZQX3DGridUnitMap::Update() {
    if (iDisabled) return 0;
    // The steps run in a pass of their own; dead units are dropped and moved ones refiled only
    // afterwards, so this loop does not itself shift cells between one unit's step and the next.
    for (ZQX3DGameUnit* u = lpActiveList; u && !iDisabled;) {
        ZQX3DGameUnit* next = u->lpLnrNext;
        // Its step's scripts may drop it from the map.
        ZQXRef<ZQX3DGameUnit> hold = zqxProtect<ZQX3DGameUnit>(u);
        u->Update();
        u = next;
    }
    for (ZQX3DGameUnit* u = lpActiveList; u && !iDisabled;) {
        ZQX3DGameUnit* next = u->lpLnrNext;
        if (u->iDead) {
            // "onAboutFree" may drop the last other reference.
            ZQXRef<ZQX3DGameUnit> hold = zqxProtect<ZQX3DGameUnit>(u);
            u->AboutFree();
            if (iDisabled) break;
            UnlinkCell(lpActiveCells, u);
            UnlinkList(lpActiveList, u);
            u->Release(); // the list's reference
        } else {
            const int cell = CellOf(u->iPos);
            // A unit that moved from cell 23 to 24 changes chains here. One that left the grid
            // gets -1 but stays in the active list, so it is still stepped and can return.
            if (cell != u->iGridCell) {
                ZQXRef<ZQX3DGameUnit> hold = zqxProtect<ZQX3DGameUnit>(u); // refiled while it sits in no cell
                UnlinkCell(lpActiveCells, u);
                if (cell >= 0) LinkCell(lpActiveCells, u, cell);
            }
        }
        u = next;
    }
    return 0;
}

// ---- Look-ups ----

ZQX3DGameUnit* ZQX3DGridUnitMap::GetUnitById(int low, int high) {
    if (iDisabled) return nullptr;
    // Active units are searched before static ones, and both ends of the id range count: 10 to 19
    // can find 10 or 19. Hidden and large units are not searched.
    for (ZQX3DGameUnit* head : {lpActiveList, lpStaticList})
        for (ZQX3DGameUnit* u = head; u; u = u->lpLnrNext)
            if (u->iUnitID >= low && u->iUnitID <= high) return u;
    return nullptr;
}

ZQX3DGameUnit* ZQX3DGridUnitMap::GetUnitByName(const ZQXString& name) {
    if (iDisabled) return nullptr;
    for (ZQX3DGameUnit* head : {lpActiveList, lpStaticList})
        for (ZQX3DGameUnit* u = head; u; u = u->lpLnrNext)
            if (u->sName.Len() && u->sName == name) return u;
    return nullptr;
}

// Finds the nearest unit closer than range that fits the mask and is not dead, crashed or
// excluded. Only cells in the window around pos are searched, so a range wider than the window
// reaches no further, and large units are not found.
ZQX3DGameUnit* ZQX3DGridUnitMap::GetNewUnitByRange(int mask, const ZQXFXVECTOR& pos, int range,
                                                   ZQX3DGameUnit* exclude) {
    if (iDisabled) return nullptr;
    int c0, c1, r0, r1;
    Window(pos, c0, c1, r0, r1);
    ZQX3DGameUnit* best = nullptr;
    uint64_t bestD2 = 0;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            for (ZQX3DGameUnit** cells : {lpActiveCells, lpStaticCells})
                for (ZQX3DGameUnit* u = cells[r * iColumns + c]; u; u = u->lpGridNext) {
                    if (u->iDead || u->iCrashed || u == exclude || !InMask(mask, u)) continue;
                    const uint64_t d2 = Square(int64_t(u->iPos.x) - pos.x) + Square(int64_t(u->iPos.y) - pos.y) +
                                        Square(int64_t(u->iPos.z) - pos.z);
                    // A unit under 256 raw units away on each axis squares to zero and is skipped,
                    // which leaves out one standing at pos. On a tie the first one found stays.
                    if (d2 == 0 || (best && d2 >= bestD2)) continue;
                    best = u;
                    bestD2 = d2;
                }
    // The test is strict: a range of 196608 (3.0) squares to 589824 (9.0), so a unit at exactly
    // 3.0 is not returned.
    return best && bestD2 < Square(range) ? best : nullptr;
}

// Searches active units only, within a cone about dir in the x-y plane. The angle test needs dir
// to have length 1.0 (65536); minCos2 is the squared cosine of the cone's half angle in 16.16, so
// 32768 means 45 degrees.
ZQX3DGameUnit* ZQX3DGridUnitMap::GetNewUnitByDit(int mask, const ZQXFXVECTOR& pos, ZQXFXVECTOR& dir, int range,
                                                 int minCos2, ZQX3DGameUnit* exclude) {
    if (iDisabled) return nullptr;
    int c0, c1, r0, r1;
    Window(pos, c0, c1, r0, r1);
    ZQX3DGameUnit* best = nullptr;
    uint64_t bestD2 = 0;
    const int64_t reach = 2 * int64_t(range);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            for (ZQX3DGameUnit* u = lpActiveCells[r * iColumns + c]; u; u = u->lpGridNext) {
                if (u->iDead || u->iCrashed || u == exclude || !InMask(mask, u)) continue;
                const int64_t dx = int64_t(u->iPos.x) - pos.x, dy = int64_t(u->iPos.y) - pos.y;
                // A unit in range has |dx| + |dy| of at most about 1.41 times range, so this cheap
                // test drops none that could qualify.
                if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) >= reach) continue;
                // For dir (1.0, 0) and a unit 1.0 away on both axes, dot is 65536 and plane
                // 131072, so cos2 is 32768 and the unit passes only if minCos2 is lower.
                const Wide dot = ((Wide(dir.x) * dx) >> 16) + ((Wide(dir.y) * dy) >> 16);
                if (dot > 0) {
                    const Wide plane = Wide(Square(dx)) + Square(dy);
                    // Within a raw unit of the query point there is no angle:
                    // the unit counts as straight ahead.
                    const Wide cos2 = plane == 0 ? Wide(65536) : (((dot * dot) >> 16) << 16) / plane;
                    if (cos2 <= minCos2) continue;
                } else if (minCos2 != 0) {
                    // Units abreast or behind pass only when minCos2 is exactly 0.
                    continue;
                }
                const uint64_t d2 = Square(dx) + Square(dy) + Square(int64_t(u->iPos.z) - pos.z);
                if (best && d2 >= bestD2) continue;
                best = u;
                bestD2 = d2;
            }
    return best && bestD2 < Square(range) ? best : nullptr;
}
