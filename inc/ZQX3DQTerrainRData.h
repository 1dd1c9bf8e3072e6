#pragma once
#include <climits>
#include <cstdint>

#include "ZQX3DMath.h"
#include "ZQXArrays.h"

class ZQX3DQPatch;
class ZQX3DQTerrainRData;
class ZQX3DQLODEdge;
class ZQX3DQLODBlock;

// A corner or edge midpoint of the quad tree, in cells; its vertex is made
// the first time a drawn block needs it (-1 until then).
struct ZQX3DQLODPoint {
    int16_t iX, iY;
    int iVertex;
};

struct ZQX3DQLODEdgeRec {
    int16_t iX0 = 0, iY0 = 0, iX1 = 0, iY1 = 0; // cells; every edge runs towards +x or +y
    int iP0 = 0, iP1 = 0;                       // its end points in the render data's points
    ZQX3DQLODEdge* lpSub0 = nullptr;            // start half after a split
    ZQX3DQLODEdge* lpSub1 = nullptr;            // end half
};

// An edge shared by the (at most two) blocks on either side: split once, the
// split is seen by both, so a coarse block fans through the midpoints its
// finer neighbour added and the mesh has no T-junctions.
class ZQX3DQLODEdge : public ZQXTLink<ZQX3DQLODEdgeRec> {
public:
    // Splits the edge at its middle (a new point); nothing when split.
    void GenSub(ZQX3DQTerrainRData* rd);
    // Appends a triangle from centre to each unsplit piece, walking from
    // the start (reverse 0) or from the end (reverse 1).
    void AddRIndexes(int centre, ZQX3DQTerrainRData* rd, int reverse);
    // New vertices AddRIndexes may make: the pieces' points.
    int MaxNewVertices() const;
};

struct ZQX3DQLODBlockRec {
    int iX = 0, iY = 0;             // top-left corner in cells
    int iSize = 0;                  // side in cells
    int iLevel = 0;                 // log2 of the side
    ZQX3DQLODEdge* lpEdges[4] = {}; // top, right, bottom, left
    ZQX3DQLODBlock* lpSubs[4] = {}; // top-left, top-right, bottom-left, bottom-right
};

class ZQX3DQLODBlock : public ZQXTLink<ZQX3DQLODBlockRec> {
public:
    enum { TOP, RIGHT, BOTTOM, LEFT };
    // Draws, splits or drops this block and its descendants by their
    // distance from the hot cell.
    void MarkBlock(ZQX3DQTerrainRData* rd, int);
    // Appends the block's triangles: two without split edges, else a fan
    // from a new centre vertex through every point on its edges.
    void RenderBlock(ZQX3DQTerrainRData* rd);
    // New vertices RenderBlock may make.
    int MaxNewVertices() const;

private:
    void Split(ZQX3DQTerrainRData* rd);
};

// The terrain's level-of-detail render data: the hot cell the mesh is
// refined around, the view distances (in cells) that choose how fine each
// block is drawn, the pooled quad tree of the last rebuild and the mesh it
// gave, plus scratch arrays of the mark pass.
class ZQX3DQTerrainRData {
public:
    static const int kFirstLinks = 200;
    // 16-bit indices: blocks stop being drawn before the mesh outgrows them.
    static const int kMaxVertices = 65536;
    // Points the quad tree may hold in one rebuild: past them blocks are
    // drawn as they are instead of split further, since the mesh could not
    // draw a finer tree anyway (every point of a drawn block becomes a
    // vertex). Without it a large view distance split the whole 1024 x 1024
    // map and its eight copies down to cells (1.5 GB, 15 s).
    static constexpr int kMaxTreePoints = kMaxVertices;
    // The largest view distance a page may give, in cells: beyond every
    // cell of the nine copies of the largest (1024 x 1024) map.
    static constexpr int kMaxViewDist = 8192;

    ZQX3DQPatch* lpPatch;
    int iHotX = 0, iHotY = 0; // cells, not wrapped
    int iViewClip = 0, iViewMax = 0, iViewMin = 0;
    int iViewMax2 = 0, iViewMin2 = 0, iViewClip2 = 0;
    int iGenCount = 0; // rebuilds so far

    ZQXTLinkStore<ZQX3DQLODEdge> iEdges;
    ZQXTLinkStore<ZQX3DQLODBlock> iBlocks;
    ZQXTArray<ZQX3DQLODBlock*> iDrawBlocks;
    ZQXTArray<ZQXFXVECTOR> iVertices;
    ZQXTArray<uint32_t> iColors; // R, G, B, A bytes in memory order
    ZQXTArray<int> iUVs;         // 2 x 16.16 per vertex
    ZQXTArray<unsigned short> iIndices;
    ZQXTArray<ZQX3DQLODPoint> iPoints;
    ZQXTArray<int> iDecalUVs; // only while the terrain has a decal
    ZQXTArray<ZQXFXVECTOR> iMarkVertices;
    ZQXTArray<uint32_t> iMarkColors;
    ZQXTArray<int> iMarkUVs;
    ZQXTArray<unsigned short> iMarkIndices;

    explicit ZQX3DQTerrainRData(ZQX3DQPatch* owner);

    // The three distances and their squares (a square beyond the 32-bit
    // range is kept at its largest value: a script may give any distance).
    // ApplyFrom holds a description's distances to +-kMaxViewDist.
    void SetViewDist(int viewMin, int viewMax, int viewClip) {
        iViewMin = viewMin;
        iViewMax = viewMax;
        iViewClip = viewClip;
        iViewMin2 = Square(viewMin);
        iViewMax2 = Square(viewMax);
        iViewClip2 = Square(viewClip);
    }
    static int Square(int d) {
        const int64_t s = int64_t(d) * d;
        return s > INT_MAX ? INT_MAX : int(s);
    }

    // Every block and edge back to its pool; the tree and the mesh emptied
    // (capacities kept).
    void Reset();
    ZQX3DQLODBlock* NewBlock(int x, int y, int size, int level);
    ZQX3DQLODEdge* NewEdge(int p0, int p1);
    int NewPoint(int x, int y);
    // The vertex of point i, made when it has none.
    int PointVertex(int i);
    // One textured, coloured triangle list from 16.16 arrays, culled.
    static void DrawTriangles(ZQXTArray<ZQXFXVECTOR>& vertices, ZQXTArray<int>& uvs,
                              ZQXTArray<uint32_t>& colours, ZQXTArray<unsigned short>& indices);
};
