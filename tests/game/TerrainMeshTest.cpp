// The terrain's level-of-detail mesh without pixels: the quad tree's
// choices at the exact squared distances, a crack-free mesh where fine and
// coarse blocks meet, the vertex format, pool growth, the 16-bit index
// limit and the GL calls that draw it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "FixedOne.h"
#include "PatchPtr.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXGL.h"

namespace terrain_mesh_test {

// A flat w x w map of cell size 1.0 built around hot cell (hx, hy) with the
// view distances given in cells.
PatchPtr Build(int w, int hx, int hy, int viewMin, int viewMax, int viewClip) {
    PatchPtr p(ZQX3DQPatch::Create(nullptr));
    p->iCellSize = kOne;
    p->iHFactor = kOne;
    EXPECT_EQ(0, p->AllocData(w, w));
    p->lpRData->SetViewDist(viewMin, viewMax, viewClip);
    p->lpRData->iHotX = hx;
    p->lpRData->iHotY = hy;
    p->GenRenderData();
    return p;
}

using Cell = std::pair<int, int>;

Cell CellOfVertex(const ZQX3DQTerrainRData& rd, int i) {
    return {rd.iVertices[i].x / kOne, rd.iVertices[i].y / kOne};
}

// Every triangle's directed edges (by position): inside a root without
// cracks each edge off the root's border has its twin (the roots, one per
// copy of the w x w map, share nothing), while a T-junction leaves a long
// edge whose twin was cut in two. Returns the first fault found.
std::string MeshFault(const ZQX3DQTerrainRData& rd, int w) {
    std::set<std::pair<Cell, Cell>> edges;
    const int n = rd.iIndices.Num();
    if (n % 3) return "index count not a multiple of 3";
    for (int t = 0; t < n; t += 3) {
        Cell c[3];
        for (int k = 0; k < 3; ++k) {
            if (rd.iIndices[t + k] >= rd.iVertices.Num()) return "index beyond the vertices";
            c[k] = CellOfVertex(rd, rd.iIndices[t + k]);
        }
        const long long area = 1LL * (c[1].first - c[0].first) * (c[2].second - c[0].second) -
                               1LL * (c[2].first - c[0].first) * (c[1].second - c[0].second);
        if (area <= 0) return "triangle " + std::to_string(t / 3) + " not counter-clockwise";
        for (int k = 0; k < 3; ++k)
            edges.insert({c[k], c[(k + 1) % 3]});
    }
    auto onBorder = [&](const Cell& a, const Cell& b) {
        return (a.first == b.first && a.first % w == 0) || (a.second == b.second && a.second % w == 0);
    };
    for (const auto& e : edges)
        if (!edges.count({e.second, e.first}) && !onBorder(e.first, e.second))
            return "edge (" + std::to_string(e.first.first) + "," + std::to_string(e.first.second) + ")-(" +
                   std::to_string(e.second.first) + "," + std::to_string(e.second.second) + ") has no twin";
    return "";
}

// The drawn blocks as (x, y, size).
std::set<std::tuple<int, int, int>> Drawn(const ZQX3DQTerrainRData& rd) {
    std::set<std::tuple<int, int, int>> out;
    for (int i = 0; i < rd.iDrawBlocks.Num(); ++i)
        out.insert({rd.iDrawBlocks[i]->iX, rd.iDrawBlocks[i]->iY, rd.iDrawBlocks[i]->iSize});
    return out;
}

TEST(TerrainMeshTest, FullDetailDrawsEveryCellAsTwoTriangles) {
    PatchPtr p = Build(16, 5, 5, 100, 100, 100);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    ASSERT_EQ(9 * 256, rd.iDrawBlocks.Num());
    for (int i = 0; i < rd.iDrawBlocks.Num(); ++i)
        ASSERT_EQ(0, rd.iDrawBlocks[i]->iLevel);
    EXPECT_EQ(9 * 256 * 6, rd.iIndices.Num());
    // Roots share no points: each has its own 17 x 17 grid.
    EXPECT_EQ(9 * 17 * 17, rd.iVertices.Num());
    EXPECT_EQ("", MeshFault(rd, 16));
}

TEST(TerrainMeshTest, FineAndCoarseBlocksMeetWithoutTJunctions) {
    PatchPtr p = Build(64, 3, 7, 2, 40, 1000);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    std::set<int> levels;
    for (int i = 0; i < rd.iDrawBlocks.Num(); ++i)
        levels.insert(rd.iDrawBlocks[i]->iLevel);
    EXPECT_GE(levels.size(), 4u); // from single cells to coarse blocks
    EXPECT_TRUE(levels.count(0));
    EXPECT_TRUE(levels.count(3));
    EXPECT_EQ("", MeshFault(rd, 64));
    // A coarse block's fan: some drawn blocks have a new centre vertex.
    EXPECT_GT(rd.iVertices.Num(), 0);
}

// Hot cell (-4, 0) on a 16 x 16 map: the tile right of the origin tile is 4
// cells away (16 squared), the next column 20 (400).
struct DistCase {
    const char* name;
    int viewMin, viewMax, viewClip;
    bool originTileWhole; // tile (0, 0) drawn as one block
    bool farColumnDrawn;  // anything at x >= 16
};
void PrintTo(const DistCase& c, std::ostream* os) {
    *os << c.name;
}
class TerrainMeshDistanceTest : public testing::TestWithParam<DistCase> {};

TEST_P(TerrainMeshDistanceTest, BlocksAtTheExactSquaredDistances) {
    const DistCase& c = GetParam();
    PatchPtr p = Build(16, -4, 0, c.viewMin, c.viewMax, c.viewClip);
    const auto drawn = Drawn(*p->lpRData);
    EXPECT_EQ(c.originTileWhole, drawn.count({0, 0, 16}) == 1);
    bool far = false;
    for (const auto& b : drawn)
        far = far || std::get<0>(b) >= 16;
    EXPECT_EQ(c.farColumnDrawn, far);
    EXPECT_EQ("", MeshFault(*p->lpRData, 16));
}

INSTANTIATE_TEST_SUITE_P(Distances, TerrainMeshDistanceTest,
                         testing::Values(DistCase{"AtClipDroppedAtMaxWhole", 1, 4, 20, true, false},
                                         DistCase{"InsideClipKeptInsideMaxSplit", 1, 5, 21, false, true},
                                         DistCase{"AtMinFullDetail", 4, 8, 21, false, true}),
                         [](const testing::TestParamInfo<DistCase>& i) { return std::string(i.param.name); });

TEST(TerrainMeshTest, VerticesCarryHeightShadeAndBothTextureCoordinates) {
    PatchPtr p(ZQX3DQPatch::Create(nullptr));
    p->iCellSize = 2 * kOne;
    p->iHFactor = kOne / 2;
    p->iColorR = 255, p->iColorG = 128, p->iColorB = 0;
    ASSERT_EQ(0, p->AllocData(16, 16));
    p->lpHeights[5 * 16 + 3] = 40;
    p->lpShades[5 * 16 + 3] = 128;
    p->lpRData->SetViewDist(100, 100, 100);
    p->GenRenderData();
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    EXPECT_EQ(0, rd.iDecalUVs.Num()); // no decal: no decal coordinates
    int seen = 0;
    for (int i = 0; i < rd.iVertices.Num(); ++i) {
        const ZQXFXVECTOR& v = rd.iVertices[i];
        const int cx = v.x / (2 * kOne), cy = v.y / (2 * kOne);
        if (((cx & 15) != 3) || ((cy & 15) != 5)) continue;
        ++seen; // the same cell in each copy of the map, negative ones too
        EXPECT_EQ(20 * kOne, v.z);
        EXPECT_EQ(127u | 64u << 8 | 0u << 16 | 255u << 24, rd.iColors[i]);
        EXPECT_EQ((cx * kOne) >> 4, rd.iUVs[2 * i]);
        EXPECT_EQ((cy * kOne) >> 4, rd.iUVs[2 * i + 1]);
    }
    EXPECT_EQ(9, seen);
}

TEST(TerrainMeshTest, PoolsGrowFromTwoHundredToFiveHundred) {
    PatchPtr p(ZQX3DQPatch::Create(nullptr));
    EXPECT_EQ(200, p->lpRData->iBlocks.iAllItems.Num());
    EXPECT_EQ(200, p->lpRData->iEdges.iAllItems.Num());
    // Hot cell in the middle tile: about 300 blocks.
    p = Build(16, 8, 8, 4, 16, 100);
    const int blocks = p->lpRData->iBlocks.iUsedNum;
    ASSERT_GT(blocks, 200);
    ASSERT_LE(blocks, 500);
    EXPECT_EQ(500, p->lpRData->iBlocks.iAllItems.Num());
    // A rebuild reuses the pool.
    p->lpRData->iHotX = 9;
    p->GenRenderData();
    EXPECT_EQ(500, p->lpRData->iBlocks.iAllItems.Num());
}

TEST(TerrainMeshTest, AMeshBeyondSixteenBitIndicesStopsAddingBlocks) {
    PatchPtr p = Build(128, 0, 0, 1000, 1000, 1000);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    EXPECT_LE(rd.iVertices.Num(), 65536);
    EXPECT_GT(rd.iVertices.Num(), 60000);
    for (int i = 0; i < rd.iIndices.Num(); ++i)
        ASSERT_LT(rd.iIndices[i], rd.iVertices.Num());
}

// View distances beyond the whole map once split the largest map and its
// eight copies down to single cells (9.4 million points, 1.5 GB, seconds a
// rebuild) before the mesh's cap dropped nearly all of it: the tree now
// stops splitting where the mesh could draw no more.
TEST(TerrainMeshTest, TheTreeStopsSplittingWhereTheMeshCouldDrawNoMore) {
    PatchPtr p = Build(1024, 512, 512, ZQX3DQTerrainRData::kMaxViewDist, ZQX3DQTerrainRData::kMaxViewDist,
                       ZQX3DQTerrainRData::kMaxViewDist);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    // One split may pass the bound, and the roots not yet reached add their
    // corners.
    EXPECT_LE(rd.iPoints.Num(), ZQX3DQTerrainRData::kMaxTreePoints + 5 + 9 * 4);
    EXPECT_LE(rd.iBlocks.iUsedNum, 2 * ZQX3DQTerrainRData::kMaxTreePoints);
    EXPECT_LE(rd.iVertices.Num(), 65536);
    EXPECT_GT(rd.iVertices.Num(), 60000);
    for (int i = 0; i < rd.iIndices.Num(); ++i)
        ASSERT_LT(rd.iIndices[i], rd.iVertices.Num());
}

TEST(TerrainMeshTest, ARebuildWithoutAMapDrawsNothing) {
    PatchPtr p(ZQX3DQPatch::Create(nullptr));
    p->GenRenderData();
    EXPECT_EQ(0, p->lpRData->iIndices.Num());
    ZQXGLRecorder rec;
    p->FlushRenderData();
    EXPECT_TRUE(rec.Calls().empty());
}

TEST(TerrainMeshTest, FlushDrawsTheMeshInOneCallWithOneTextureUnit) {
    PatchPtr p = Build(16, 0, 0, 100, 100, 100);
    const ZQX3DQTerrainRData& rd = *p->lpRData;
    ZQXGLRecorder rec;
    p->FlushRenderData();
    const auto draws = rec.Named("glDrawElements");
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ((std::vector<int64_t>{GL_TRIANGLES, rd.iIndices.Num(), GL_UNSIGNED_SHORT,
                                    int64_t(reinterpret_cast<intptr_t>(rd.iIndices.Data()))}),
              draws[0].iArgs);
    EXPECT_TRUE(rec.Named("glActiveTexture").empty());
    EXPECT_TRUE(rec.Named("glClientActiveTexture").empty());
    EXPECT_EQ(1u, rec.Named("glVertexPointer").size());
}

} // namespace terrain_mesh_test
