#pragma once
#include <jsapi.h>

#include <cstdint>

#include "ZQX3DMath.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQXJSDynaPSandFS;
class ZQXSGamePolygonSys;

// One wall, zone or decorative line of a game world, script class
// "ZQXPolygon": points in the ground plane (x, y) with heights, closed (the
// last point joins the first) or open. Edge i runs from point i to point
// i + 1, the closing edge from the last point to point 0. With EDGEINFO the
// polygon keeps per edge its unit direction and length, and per point a
// unit corner normal; distance tests need them. Owned by its system, not
// counted. Engine thread only.
//
// Edits after loading (AddPoint, InsertPoint, a new closed flag) make edges
// the edge info does not cover until BuildEdgeInfo runs again: such an edge
// touches no ball, and a corner without a normal takes its edge's normal.
class ZQXSGamePolygon {
public:
    enum Flag {
        COLIDEMOVE = 1,      // edges stop moving balls
        EVENTCHECK = 2,      // kept for scripts
        DRAWASLINE = 4,      // drawn as straight coloured lines
        DRAWASFLASH = 8,     // drawn as jagged flash lines (before DRAWASLINE)
        COLIDECALLBACK = 16, // kept for scripts
        ENTERCALLBACK = 32,  // kept for scripts
        LEAVECALLBACK = 64,  // kept for scripts
        EDGEINFO = 128,      // edge info built after loading
        SOLID = 256,         // the inside counts in point tests
        GROUNDZ = 512,       // heights raised by the ground under each point
    };
    // A polygon holds at most this many points.
    static constexpr int kMaxPoints = 1 << 14;
    // Flash lines subdivide each edge into 2^(depth - 1) segments.
    static constexpr int kMaxFlashDepth = 10;
    // Result of point edits and loads that would pass kMaxPoints.
    static constexpr int kTooManyPoints = -2;

    ZQXSGamePolygonSys* lpOwner;
    ZQXString sName;                 // "name"
    uint32_t dwColor = 0xFFFFFFFFu;  // alpha << 24 | blue << 16 | green << 8 | red
    int iID = 0;                     // "id"
    int iFlags = 0;                  // "flags"
    int iClosed = 1;                 // "closed"
    int iFlashDepth = 3;             // "flash_deep", 1 .. kMaxFlashDepth
    int iFlashSize = 65536;          // "flash_size", 16.16
    ZQXFXVECTOR iBasePos = {0, 0, 0}; // "pos"
    ZQXFXVECTOR iBoxMin = {0, 0, 0}, iBoxMax = {0, 0, 0}; // of the loaded points
    ZQXTArray<ZQXFXVECTOR> iPoints;
    ZQXTArray<ZQXFXVECTOR> iEdgeInfo;      // per edge: direction x, direction y, length
    ZQXTArray<ZQXFXVECTOR> iCornerNormals; // per point (z 0)
    ZQXTArray<int> iStamps;                // per edge: the last drawing pass that drew it
    int iGroup = 0;                        // "group": one bit of a group mask
    int iColideFactor = 65536;             // "colide_factor", 16.16
    int iBounce = 1;                       // "cld_bounce"
    ZQXJSRoot iJSObj;

    explicit ZQXSGamePolygon(ZQXSGamePolygonSys* owner);
    virtual ~ZQXSGamePolygon();
    ZQXSGamePolygon(const ZQXSGamePolygon&) = delete;
    ZQXSGamePolygon& operator=(const ZQXSGamePolygon&) = delete;

    // Reads the description (name, flags, id, group, closed, colour, flash,
    // collide response, "pos", "points", "exinfos"). "points" replaces the
    // points (more than kMaxPoints: reported, the points stay as they were
    // and the result is kTooManyPoints). 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc);

    int Num() const { return iPoints.Num(); }
    // n edges when closed, n - 1 when open (none without points).
    int EdgeCount() const;
    // -1 for an index outside [0, count); else 0.
    int GetPoint(int i, ZQXFXVECTOR& out) const;
    // Stores p as point i (the edge info is rebuilt with EDGEINFO) and
    // copies the stored point back into p. -1 outside [0, count).
    int SetPoint(int i, ZQXFXVECTOR& p);
    // 0, or kTooManyPoints.
    int AddPoint(const ZQXFXVECTOR& p);
    // Before point i, 0 <= i < count (never appends): 0, -1 for any other i,
    // kTooManyPoints when full.
    int InsertPoint(int i, const ZQXFXVECTOR& p);
    // Every edge's info and every point's corner normal. 0.
    int BuildEdgeInfo();
    // One edge's info (the edge and its entry must exist): 0, else -1.
    int BuildEdgeInfo(int edge);

    // 1 when the ray from p towards +x crosses the edge (closed polygons).
    int GetEdgeInCode(int edge, const ZQXFXVECTOR& p) const;
    // Odd crossings: 1 (inside).
    int IsPosIn(const ZQXFXVECTOR& p) const;
    // Whether p is within reach (dist2, a squared 16.16 distance) of the
    // edge: 1 beside its body, -1 near its start, -2 near its end, else 0.
    int BallVsEdge(int edge, const ZQXFXVECTOR& p, int dist2) const;
    int PosTest(const ZQXFXVECTOR& p, int dist2) const;
    // 1 and the edge's normal when the move reaches an edge it did not touch
    // at its start.
    int MoveTest(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, int dist2, ZQXFXVECTOR& normal) const;
    // 1 when the edge meets [x, x + w] x [y, y + h].
    int EdgeInGrid(int edge, int x, int y, int w, int h) const;
    // Appends the edge's line vertices and their colours; seed drives the
    // flash jitter. 0.
    int RenderEdge(int edge, ZQXTArray<ZQXFXVECTOR>& vertices, ZQXTArray<uint32_t>& colours, int& seed) const;

    // The edge's normal (-uy, ux, 0); (0, 0, 0) without edge info.
    ZQXFXVECTOR EdgeNormal(int edge) const;
    // The contact normal at point i: its corner normal, or the normal of
    // edge when it has none.
    ZQXFXVECTOR CornerNormal(int i, int edge) const;
    // 1 when the polygon's group bit (group values 32 to 255 use bit 31) is
    // in mask.
    int InGroup(int mask) const;
    // Stamps for every edge (new ones 0).
    void EnsureStamps();
    // The depth clamped to 1 .. kMaxFlashDepth.
    static int ClampFlashDepth(int depth);

    // ---- Script class "ZQXPolygon" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

private:
    int NextPoint(int edge) const { return edge + 1 < iPoints.Num() ? edge + 1 : 0; }
    // The edge exists and has an info entry.
    bool HasInfo(int edge) const;
    int Load(JSContext* cx, JS::HandleObject desc);
    void ReadPoints(JSContext* cx, JS::HandleObject points, int n);
};
