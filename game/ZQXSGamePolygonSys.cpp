// The polygon walls: building from the description, the cell grid, look-ups
// and collision queries.
#include "ZQXSGamePolygonSys.h"

#include <string>

#include "ZQColideChecker.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonMath.h"

namespace {

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    // Division in C++ rounds towards zero, which would put positions just left of the origin in
    // column 0. For a = -1 and b = 65536, q is 0, 0 > -1 holds, and the answer is -1.
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// n itself is allowed: callers pass the last cell's index for an inclusive range and the count for
// an exclusive end.
int Clip(int64_t v, int n) {
    return int(v < 0 ? 0 : v > n ? n : v);
}

} // namespace

// lp3DEnv is copied, so it stays set after Drop has cleared lpEnv.
ZQXSGamePolygonSys::ZQXSGamePolygonSys(ZQXS3DGame* env) : lpEnv(env), lp3DEnv(env ? env->lp3DEnv : nullptr) {}

ZQXSGamePolygonSys::~ZQXSGamePolygonSys() {
    Clear();
    iLineVertices.Free();
    iLineColours.Free();
    iJSObj.Reset();
}

void ZQXSGamePolygonSys::Drop(ZQXSGamePolygonSys* walls) {
    if (!walls) return;
    // Two counts hold the walls: iBusy for loads in progress and iCalls for script calls. Deleting
    // while either is above 0 would pull the object from under code still using it.
    if (!walls->iBusy && !walls->iCalls) {
        delete walls;
        return;
    }
    // Still reading a description or in a script call: the last scope to end
    // deletes it. The world is gone from now on.
    walls->iDropped = 1;
    // Code still running sees the null and does without the world: ReadPoints skips the ground
    // heights.
    walls->lpEnv = nullptr;
}

ZQXSGamePolygonSys::BusyScope::~BusyScope() {
    // Loads nest, as AddPolygon's scope inside ApplyFrom's, so only the outermost one reaches 0. A
    // script call still under way leaves the deletion to CallScope.
    if (--walls->iBusy == 0 && walls->iDropped && !walls->iCalls) delete walls;
}

ZQXSGamePolygonSys::CallScope::~CallScope() {
    // walls may be null, since Protect passes null for a missing polygon or one without an owner.
    if (walls && --walls->iCalls == 0 && walls->iDropped && !walls->iBusy) delete walls;
}

ZQXSGamePolygonSys::CallScope ZQXSGamePolygonSys::CallScope::Protect(ZQXSGamePolygon* polygon) {
    return CallScope(polygon ? polygon->lpOwner : nullptr);
}

// ---- Building ----

int ZQXSGamePolygonSys::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    // Refused during another load, because Grids would delete the polygon that is being read.
    if (iBusy) return kBusy;
    if (!cx || !desc) return 0;
    BusyScope busy(this);
    // The present sizes are the starting values, so a read that leaves its variable alone keeps
    // that part of the grid.
    int columns = iColumns, rows = iRows, cellW = iCellW, cellH = iCellH;
    zqxGetInt32Property(cx, desc, ZQXString("grid_w"), columns);
    zqxGetInt32Property(cx, desc, ZQXString("grid_h"), rows);
    zqxGetFixedProperty(cx, desc, ZQXString("cell_w"), cellW);
    zqxGetFixedProperty(cx, desc, ZQXString("cell_h"), cellH);
    // Runs after the four reads because it clears the sizes and deletes the earlier polygons. It
    // is Grids and not InitGrids, which would answer kBusy under this method's own scope.
    Grids(columns, rows, cellW, cellH);
    zqxGetInt32Property(cx, desc, ZQXString("render_w"), iViewX);
    zqxGetInt32Property(cx, desc, ZQXString("render_h"), iViewY);
    // "polys" is read before "l_polys", so within one load the filed polygons come first in the
    // list. iDropped is tested again before each element, as any getter may have dropped the
    // world.
    for (int asLine : {0, 1}) {
        JS::RootedObject list(cx, zqxGameObjectProperty(cx, desc, asLine ? "l_polys" : "polys"));
        if (list && !iDropped)
            zqx3DForEachObject(cx, list, [&](JS::HandleObject element) {
                if (!iDropped) AddPolygon(cx, element, asLine);
            });
    }
    return 0;
}

int ZQXSGamePolygonSys::InitGrids(int columns, int rows, int cellW, int cellH) {
    return iBusy ? kBusy : Grids(columns, rows, cellW, cellH);
}

int ZQXSGamePolygonSys::Grids(int columns, int rows, int cellW, int cellH) {
    // Clearing comes first, so refused sizes leave the walls empty and without a grid.
    Clear();
    // The product is taken in 64 bits: 70000 by 70000 is 4900000000, which would wrap in an int
    // and could pass the limit.
    if (columns <= 0 || rows <= 0 || cellW <= 0 || cellH <= 0 || int64_t(columns) * rows > kMaxCells) return -1;
    iColumns = columns;
    iRows = rows;
    iCellW = cellW;
    iCellH = cellH;
    const int cells = columns * rows;
    // Cells are stored row by row: column c of row r is at r * iColumns + c, the formula the
    // filing, drawing and test loops use.
    lpCells = new ZQXTArray<ZQXPoint>*[size_t(cells)];
    for (int i = 0; i < cells; ++i)
        lpCells[i] = new ZQXTArray<ZQXPoint>();
    return 0;
}

void ZQXSGamePolygonSys::FreeCells() {
    if (!lpCells) return;
    // The sizes must still be those the cells were made with, which is why Clear zeroes them only
    // afterwards.
    for (int i = 0; i < iColumns * iRows; ++i)
        delete lpCells[i];
    delete[] lpCells;
    lpCells = nullptr;
}

int ZQXSGamePolygonSys::Reset() {
    // A reset from a getter would delete the polygon being loaded, so it is refused while a load
    // runs.
    if (iBusy) return kBusy;
    Clear();
    return 0;
}

void ZQXSGamePolygonSys::Clear() {
    FreeCells();
    // Each polygon leaves the list before it goes: its script object's
    // native is cleared by its destructor.
    while (int n = iPolygons.Num()) {
        // Taken from the end, so removing one does not shift the others.
        ZQXSGamePolygon* p = iPolygons[n - 1];
        iPolygons.Remove(n - 1, 1);
        delete p;
    }
    // This list holds indices, not polygons, so there is nothing in it to delete.
    iLinePolygons.Remove(0, iLinePolygons.Num());
    iColumns = iRows = iCellW = iCellH = 0;
}

int ZQXSGamePolygonSys::AddPolygon(JSContext* cx, JS::HandleObject desc, int asLine) {
    if (iDropped) return -1;
    // The limit is tested before anything is made, so a refused polygon leaves the list as it was.
    if (iPolygons.Num() >= kMaxPolygons) {
        if (cx)
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString(("polygon walls hold at most " + std::to_string(kMaxPolygons) +
                                       " polygons: one more was not added")
                                          .c_str()));
        return -1;
    }
    // Keeps the walls alive through the getters below, so iDropped can still be read after the
    // load.
    BusyScope busy(this);
    ZQXSGamePolygon* polygon = new ZQXSGamePolygon(this);
    // Listed before it is loaded, so the walls own it from the start and delete it with the rest
    // if the world goes.
    const int index = iPolygons.AddItem(polygon);
    // The result does not decide whether the polygon stays: one refused for too many points keeps
    // its index, with no edges to file.
    polygon->ApplyFrom(cx, desc);
    // The polygon is already in the list and goes with the walls when the last scope ends, so it
    // is not deleted here.
    if (iDropped) return -1;
    if (asLine)
        iLinePolygons.AddItem(index);
    else
        File(index);
    return index;
}

// Each edge is tested against the cells near it, row by row, within the
// polygon's bounds widened by two cells: the cells it meets are those a test
// of the whole window would give, each receiving the polygon's edges in
// order, at a cost that grows with the edge's length, not the window's area.
void ZQXSGamePolygonSys::File(int index) {
    // Without a grid the polygon is still found by index, id and name, but not by the tests that
    // go through cells.
    if (!lpCells) return;
    const ZQXSGamePolygon& p = *iPolygons[index];
    // These are inclusive indices, clipped to the grid. With cells 1.0 wide and a box starting at
    // x 5.0, the first column is 5 - 2 = 3.
    const int c0 = Clip(FloorDiv(p.iBoxMin.x, iCellW) - 2, iColumns - 1);
    const int c1 = Clip(FloorDiv(p.iBoxMax.x, iCellW) + 2, iColumns - 1);
    const int r0 = Clip(FloorDiv(p.iBoxMin.y, iCellH) - 2, iRows - 1);
    const int r1 = Clip(FloorDiv(p.iBoxMax.y, iCellH) + 2, iRows - 1);
    for (int e = 0; e < p.EdgeCount(); ++e) {
        const ZQXFXVECTOR& a = p.iPoints[e];
        // The last edge of a closed polygon ends at point 0.
        const ZQXFXVECTOR& b = p.iPoints[e + 1 < p.Num() ? e + 1 : 0];
        const int ec0 = std::max(c0, Clip(FloorDiv(std::min(a.x, b.x), iCellW) - 2, iColumns - 1));
        const int ec1 = std::min(c1, Clip(FloorDiv(std::max(a.x, b.x), iCellW) + 2, iColumns - 1));
        const int er0 = std::max(r0, Clip(FloorDiv(std::min(a.y, b.y), iCellH) - 2, iRows - 1));
        const int er1 = std::min(r1, Clip(FloorDiv(std::max(a.y, b.y), iCellH) + 2, iRows - 1));
        for (int r = er0; r <= er1; ++r) {
            // Only the columns around where the edge crosses this row's band
            // can meet it (two columns of margin for rounding).
            int rc0 = ec0, rc1 = ec1;
            // A level edge keeps its full range of columns, since the division by dy below needs a
            // height.
            if (a.y != b.y) {
                const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
                const int64_t low = std::min(a.y, b.y), high = std::max(a.y, b.y);
                auto xAt = [&](int64_t y) {
                    // Rows reaching past the edge's ends use the end itself, so the line is not
                    // carried on beyond them.
                    y = y < low ? low : y > high ? high : y;
                    // Both factors can be close to 2^32, so their product needs more than 64 bits.
                    return a.x + int64_t(__int128(y - a.y) * dx / dy);
                };
                // For an edge from (0, 0) to (8.0, 4.0) and cells of 1.0, row 1 gives x 2.0 and
                // 4.0, so columns 0 to 6 are tested and not 0 to 10.
                const int64_t x0 = xAt(int64_t(r) * iCellH), x1 = xAt((int64_t(r) + 1) * iCellH);
                rc0 = std::max(rc0, Clip(FloorDiv(std::min(x0, x1), iCellW) - 2, iColumns - 1));
                rc1 = std::min(rc1, Clip(FloorDiv(std::max(x0, x1), iCellW) + 2, iColumns - 1));
            }
            // The ranges above only narrow the search; EdgeInGrid decides. An entry holds the
            // polygon's list index in x and the edge in y, so it stays valid only while the list
            // keeps its order.
            for (int c = rc0; c <= rc1; ++c)
                if (p.EdgeInGrid(e, zqxpoly::Sat(int64_t(c) * iCellW), zqxpoly::Sat(int64_t(r) * iCellH),
                                 iCellW, iCellH))
                    lpCells[r * iColumns + c]->AddItem(ZQXPoint(index, e));
        }
    }
}

// ---- Look-ups ----

ZQXSGamePolygon* ZQXSGamePolygonSys::QGetByID(int index) const {
    // Cell entries are resolved here, and a bad index gives null instead of reading outside the
    // list.
    return index >= 0 && index < iPolygons.Num() ? iPolygons[index] : nullptr;
}

ZQXSGamePolygon* ZQXSGamePolygonSys::GetByID(int id) const {
    // The search goes in list order, so of several polygons with one id the earliest is found.
    for (int i = 0; i < iPolygons.Num(); ++i)
        if (iPolygons[i]->iID == id) return iPolygons[i];
    return nullptr;
}

ZQXSGamePolygon* ZQXSGamePolygonSys::GetPolygon(const ZQXString& name) const {
    // The first polygon whose name is equal is the answer, so a later one with the same name is
    // not reached this way.
    for (int i = 0; i < iPolygons.Num(); ++i)
        if (iPolygons[i]->sName == name) return iPolygons[i];
    return nullptr;
}

// ---- Queries ----

void ZQXSGamePolygonSys::CellXY(int x, int y, int64_t& col, int64_t& row) const {
    // Needs cell sizes above 0, which holds whenever lpCells is set; callers test that first. The
    // result may lie outside the grid.
    col = FloorDiv(x, iCellW);
    row = FloorDiv(y, iCellH);
}

void ZQXSGamePolygonSys::Window(int64_t col, int64_t row, int hx, int hy, int& c0, int& c1, int& r0, int& r1) const {
    // The range is half open. In a grid of 10 columns, column 0 with hx 1 gives 0 to 2, and column
    // 20 gives 10 to 10, an empty range.
    c0 = Clip(col - hx, iColumns);
    c1 = Clip(col + hx + 1, iColumns);
    r0 = Clip(row - hy, iRows);
    r1 = Clip(row + hy + 1, iRows);
}

int ZQXSGamePolygonSys::ColideTest(int groupMask, ZQColideChecker* checker) {
    if (!lpCells || !checker) return 0;
    int64_t col, row;
    // The start position alone chooses the cells, also for a move with two points. One outside the
    // grid answers 0 even right beside it.
    CellXY(checker->iPos1.x, checker->iPos1.y, col, row);
    if (col < 0 || col >= iColumns || row < 0 || row >= iRows) return 0;
    int c0, c1, r0, r1;
    // The cell and its eight neighbours, fewer at the border. The search stops at the first cell
    // that reports a hit.
    Window(col, row, 1, 1, c0, c1, r0, r1);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            if (GridColideTest(groupMask, lpCells[r * iColumns + c], checker)) return 1;
    return 0;
}

int ZQXSGamePolygonSys::GridColideTest(int groupMask, const ZQXTArray<ZQXPoint>* cell, ZQColideChecker* checker) {
    if (!cell || !checker || cell->Num() == 0) return 0;
    const uint32_t kind = checker->dwKind;
    if (!(kind & ZQColideChecker::TEST_GROUND)) return 0;
    // Without USE_RADIUS the reach is 0, so only an edge that the position lies on can match.
    const int r = (kind & ZQColideChecker::USE_RADIUS) ? checker->iRadius : 0;
    // Entries are copied out before a resolver runs: it may edit the walls.
    auto polygonOf = [&](const ZQXPoint& entry) -> ZQXSGamePolygon* {
        ZQXSGamePolygon* p = QGetByID(entry.x);
        return p && p->InGroup(groupMask) ? p : nullptr;
    };
    auto resolve = [&]() {
        if (checker->lpResolver) checker->lpResolver->OnColideResolve(checker);
        return 1;
    };
    if (!(kind & ZQColideChecker::TWO_POINTS)) {
        // The radius is the squared reach here, as it stands.
        for (int i = 0; i < cell->Num(); ++i) {
            const ZQXPoint entry = (*cell)[i];
            const ZQXSGamePolygon* p = polygonOf(entry);
            if (!p || !p->BallVsEdge(entry.y, checker->iPos1, r)) continue;
            // ANY_HIT asks only whether something was hit, so the resolver is not called.
            return (kind & ZQColideChecker::ANY_HIT) ? 1 : resolve();
        }
        return 0;
    }
    // Here the radius is a length and has to be squared: 131072 (2.0) becomes 262144 (4.0).
    const int dist2 = zqxpoly::Sat((int64_t(r) * r) >> 16);
    if (kind & ZQColideChecker::ENTER_LEAVE) {
        // Entering and leaving are told only through the resolver, so without one there is nothing
        // to do.
        if (!checker->lpResolver) return 0;
        for (int i = 0; i < cell->Num(); ++i) {
            const ZQXPoint entry = (*cell)[i];
            const ZQXSGamePolygon* p = polygonOf(entry);
            if (!p) continue;
            const int a = p->BallVsEdge(entry.y, checker->iPos1, dist2);
            const int b = p->BallVsEdge(entry.y, checker->iPos2, dist2);
            // The sign tells the direction: for id 7, coming within reach gives 7 and going out of
            // reach gives -7. As 0 means no change, a polygon needs a nonzero id to be reported
            // here.
            const int value = !a && b ? p->iID : a && !b ? -p->iID : 0;
            if (!value) continue;
            checker->iClassIn[0] = value;
            return resolve();
        }
        return 0;
    }
    const uint32_t queryClass = kind >> ZQColideChecker::CLASS_SHIFT;
    // Only query classes 1 and 2 are stopped by walls; others pass.
    if (queryClass != 1 && queryClass != 2) return 0;
    for (int i = 0; i < cell->Num(); ++i) {
        const ZQXPoint entry = (*cell)[i];
        const ZQXSGamePolygon* p = polygonOf(entry);
        if (!p || !(p->iFlags & ZQXSGamePolygon::COLIDEMOVE)) continue;
        const int h = p->BallVsEdge(entry.y, checker->iPos2, dist2);
        // Only coming into reach counts. A mover that already starts within reach of an edge is
        // not held by it and can move away.
        if (!h || p->BallVsEdge(entry.y, checker->iPos1, dist2)) continue;
        // Written before the ANY_HIT return, so that kind of query learns the id too, though no
        // normal.
        checker->iClassIn[0] = p->iID;
        if (kind & ZQColideChecker::ANY_HIT) return 1;
        const int edge = entry.y;
        // The code from BallVsEdge picks the normal: beside the edge its own, at the start that of
        // point edge, at the end that of the next point, wrapping to 0.
        const ZQXFXVECTOR normal = h == 1    ? p->EdgeNormal(edge)
                                   : h == -1 ? p->CornerNormal(edge, edge)
                                             : p->CornerNormal(edge + 1 < p->Num() ? edge + 1 : 0, edge);
        if (kind & ZQColideChecker::WANT_NORMAL) checker->iNormal = normal;
        if (kind & ZQColideChecker::WANT_REFLECT) {
            const ZQXFXVECTOR& v = checker->iDir;
            const int64_t dot = ((int64_t(normal.x) * v.x) >> 16) + ((int64_t(normal.y) * v.y) >> 16) +
                                ((int64_t(normal.z) * v.z) >> 16);
            // Twice the dot product, the factor by which a mirror reflection takes the normal off
            // the direction. Direction (0, -1.0) against normal (0, 1.0) gives -131072 (-2.0).
            checker->iReflect = zqxpoly::Sat(2 * dot);
            checker->iFactor = p->iColideFactor;
            checker->iMoveWord = p->iBounce;
        }
        // The resolver comes last, when all results are in the checker; p is not used afterwards,
        // since the resolver may have edited the walls.
        return resolve();
    }
    return 0;
}

int ZQXSGamePolygonSys::PosTest(int groupMask, const ZQXFXVECTOR& p, int dist2) {
    if (!lpCells) return 0;
    int64_t col, row;
    CellXY(p.x, p.y, col, row);
    // Outside the grid the answer is 0, even when the reach would touch an edge inside it.
    if (col < 0 || col >= iColumns || row < 0 || row >= iRows) return 0;
    int c0, c1, r0, r1;
    Window(col, row, 1, 1, c0, c1, r0, r1);
    // File puts a polygon's edges in a cell one after another, so remembering the last index
    // spares repeating IsPosIn, which walks all edges, for each entry of a run.
    int previous = -1;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const ZQXTArray<ZQXPoint>& cell = *lpCells[r * iColumns + c];
            for (int i = 0; i < cell.Num(); ++i) {
                const ZQXSGamePolygon* polygon = QGetByID(cell[i].x);
                if (!polygon) continue;
                // The inside test applies to solid polygons whatever their group; the group mask
                // limits only the distance test below.
                if (cell[i].x != previous && (polygon->iFlags & ZQXSGamePolygon::SOLID) && polygon->IsPosIn(p))
                    return 1;
                previous = cell[i].x;
                if (polygon->InGroup(groupMask) && polygon->BallVsEdge(cell[i].y, p, dist2)) return 1;
            }
        }
    return 0;
}
