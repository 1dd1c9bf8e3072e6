#pragma once
#include <jsapi.h>

#include <cstdint>

#include "ZQX3DMath.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"

class ZQX3DEnv;
class ZQXJSDynaPSandFS;
class ZQXS3DGame;
class ZQXSGamePolygon;
class ZQXString;
struct ZQColideChecker;

// The polygon walls of one game world, script class "ZQXPolySys": the
// polygons of its "lines" description and a uniform grid of cells from
// (0, 0), each listing the (polygon index, edge index) of the edges that
// pass through it. It answers segment queries (walls stopping moving balls,
// areas entered and left), point queries and point tests from the 3 x 3
// cells around the query point, and draws the edges of the cells around the
// camera as coloured or jagged flash lines in one line list.
//
// Without positive cell sizes and grid sizes (columns x rows at most
// kMaxCells) the system keeps no cells: polygons are stored but not filed,
// queries answer 0 and nothing is drawn. Line polygons ("l_polys") are
// never filed. Engine thread only.
class ZQXSGamePolygonSys {
public:
    static constexpr int64_t kMaxCells = 1 << 20;
    static constexpr int kMaxPolygons = 1 << 14;
    // One drawing pass draws at most this many line vertices.
    static constexpr int kMaxLineVertices = 1 << 20;
    // Result of an edit made while a description is being applied (a
    // script reached from that description).
    static constexpr int kBusy = -3;

    ZQXS3DGame* lpEnv;
    ZQX3DEnv* lp3DEnv;
    ZQXTArray<ZQXSGamePolygon*> iPolygons; // owned; the index is the polygon's number
    ZQXTArray<ZQXPoint>** lpCells = nullptr; // columns x rows lists, or none
    ZQXTArray<int> iLinePolygons;
    int iColumns = 0, iRows = 0;  // "grid_w", "grid_h"
    int iCellW = 0, iCellH = 0;   // "cell_w", "cell_h", 16.16
    int iViewX = 0, iViewY = 0;   // "render_w", "render_h": half-size of the drawn window in cells
    int iSeed = 1980;             // flash-line jitter
    int iPass = 0;                // drawing passes so far
    ZQXTArray<ZQXFXVECTOR> iLineVertices;
    ZQXTArray<uint32_t> iLineColours;
    ZQXJSRoot iJSObj;

    explicit ZQXSGamePolygonSys(ZQXS3DGame* env = nullptr);
    virtual ~ZQXSGamePolygonSys();
    ZQXSGamePolygonSys(const ZQXSGamePolygonSys&) = delete;
    ZQXSGamePolygonSys& operator=(const ZQXSGamePolygonSys&) = delete;

    // "grid_w", "grid_h", "cell_w", "cell_h" (InitGrids), "render_w",
    // "render_h", then the polygons of "polys" and the line polygons of
    // "l_polys". 0; kBusy while a description is being applied.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Reset, then the grid: 0, or -1 when the sizes are refused (no cells
    // are kept); kBusy.
    int InitGrids(int columns, int rows, int cellW, int cellH);
    // A new polygon at the end of the list, loaded from desc and filed into
    // the cells (not when asLine). Its index; -1 when kMaxPolygons are held
    // (reported) or the walls were dropped while it loaded.
    int AddPolygon(JSContext* cx, JS::HandleObject desc, int asLine);
    // Deletes every polygon and cell, zeroes the grid. 0; kBusy.
    int Reset();

    ZQXSGamePolygon* QGetByID(int index) const;
    ZQXSGamePolygon* GetByID(int id) const;
    ZQXSGamePolygon* GetPolygon(const ZQXString& name) const;
    int HasCells() const { return lpCells != nullptr; }

    // The 3 x 3 cells around the checker's point A; 1 at the first cell
    // with a hit, else 0.
    virtual int ColideTest(int groupMask, ZQColideChecker* checker);
    int GridColideTest(int groupMask, const ZQXTArray<ZQXPoint>* cell, ZQColideChecker* checker);
    // 1 when p is inside a solid polygon or within reach (dist2, used as a
    // squared distance) of an edge of the groups in the 3 x 3 cells around
    // it.
    virtual int PosTest(int groupMask, const ZQXFXVECTOR& p, int dist2);

    // Draws the edges in the window around the camera once each. 0.
    virtual int Render();

    // ---- Script class "ZQXPolySys" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The flag constants on the class object.
    static int InitStaticJSValues(JSContext* cx, JS::HandleObject proto);
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // Marks the walls busy while a description is read: edits that would
    // delete polygons (Reset, ApplyFrom, InitGrids) answer kBusy, and walls
    // dropped meanwhile go when the outermost busy scope ends. Not a
    // reference: the walls are no counted object.
    struct BusyScope {
        ZQXSGamePolygonSys* walls;
        explicit BusyScope(ZQXSGamePolygonSys* w) : walls(w) { ++walls->iBusy; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
    // Keeps the walls while a script call on them or on one of their
    // polygons runs (the hold of their script classes): an argument's
    // conversion may free the world, and walls dropped meanwhile go when the
    // call returns. Unlike a busy scope, edits go on.
    struct CallScope {
        ZQXSGamePolygonSys* walls;
        explicit CallScope(ZQXSGamePolygonSys* w) : walls(w) {
            if (walls) ++walls->iCalls;
        }
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
        static CallScope Protect(ZQXSGamePolygonSys* w) { return CallScope(w); }
        static CallScope Protect(ZQXSGamePolygon* polygon);
        explicit operator bool() const { return true; }
    };
    int iBusy = 0;
    int iCalls = 0;
    int iDropped = 0;
    // How the world lets go of its walls: deleted now, or when the
    // description being read, or the script call running, is done.
    static void Drop(ZQXSGamePolygonSys* walls);

private:
    int Grids(int columns, int rows, int cellW, int cellH);
    void Clear();
    // Column and row of (x, y), 64-bit (may lie outside the grid).
    void CellXY(int x, int y, int64_t& col, int64_t& row) const;
    // Clipped window of half-sizes (hx, hy) around (col, row): [c0, c1) x [r0, r1).
    void Window(int64_t col, int64_t row, int hx, int hy, int& c0, int& c1, int& r0, int& r1) const;
    void File(int index);
    void FreeCells();
};
