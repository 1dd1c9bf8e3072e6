// One polygon's geometry: crossing codes and the inside test, the distance
// zones of a ball against an edge, edge info and corner normals, the grid
// outcodes, and point edits (including edges added after the edge info).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PolygonPoint.h"
#include "ZQXSGamePolygon.h"

namespace {

std::unique_ptr<ZQXSGamePolygon> Make(const std::vector<ZQXFXVECTOR>& points, int flags, int closed = 1) {
    auto p = std::make_unique<ZQXSGamePolygon>(nullptr);
    for (const ZQXFXVECTOR& v : points)
        p->AddPoint(v);
    p->iFlags = flags;
    p->iClosed = closed;
    if (flags & ZQXSGamePolygon::EDGEINFO) p->BuildEdgeInfo();
    return p;
}

// The square (0, 0) .. (4, 4), counter-clockwise.
std::unique_ptr<ZQXSGamePolygon> Square(int flags = ZQXSGamePolygon::EDGEINFO, int closed = 1) {
    return Make({P(0, 0), P(4, 0), P(4, 4), P(0, 4)}, flags, closed);
}

TEST(PolygonTest, CrossingCodesCountEdgesRightOfThePoint) {
    auto square = Square();
    struct Case {
        int edge;
        ZQXFXVECTOR p;
        int code;
    } cases[] = {
        // Horizontal edge 0: on it (ends included) or not.
        {0, P(2, 0), 1}, {0, P(4, 0), 1}, {0, P(5, 0), 0}, {0, P(2, 1), 0},
        // Edge 1 rises along x = 4: left of it or on it counts.
        {1, P(2, 2), 1}, {1, P(4, 2), 1}, {1, P(5, 2), 0},
        // At the lower end only a point strictly left counts; the upper
        // end never does.
        {1, P(2, 0), 1}, {1, P(4, 0), 0}, {1, P(2, 4), 0},
        // Edge 3 (x = 0, going down) for a point right of it.
        {3, P(2, 2), 0}, {3, P(-1, 2), 1},
        // No such edge.
        {4, P(2, 2), 0}, {-1, P(2, 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, square->GetEdgeInCode(c.edge, c.p)) << c.edge << " " << c.p.x << "," << c.p.y;
    auto open = Square(ZQXSGamePolygon::EDGEINFO, 0);
    EXPECT_EQ(0, open->GetEdgeInCode(1, P(2, 2)));
}

TEST(PolygonTest, InsideIsAnOddNumberOfCrossings) {
    auto square = Square();
    auto triangle = Make({P(0, 0), P(4, 1), P(1, 4)}, 0);
    struct Case {
        ZQXSGamePolygon* polygon;
        ZQXFXVECTOR p;
        int in;
    } cases[] = {
        {square.get(), P(2, 2), 1}, {square.get(), P(5, 2), 0}, {square.get(), P(-1, 2), 0},
        {square.get(), P(2, 5), 0}, {triangle.get(), P(1.5, 1.5), 1}, {triangle.get(), P(3, 3), 0},
        {triangle.get(), P(0.1, 3), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in, c.polygon->IsPosIn(c.p)) << c.p.x << "," << c.p.y;
    // An open polygon has no inside.
    EXPECT_EQ(0, Square(0, 0)->IsPosIn(P(2, 2)));
}

TEST(PolygonTest, ABallNearAnEdgeIsBesideItsBodyOrNearAnEnd) {
    auto square = Square();
    const int reach = kOne; // squared: 1.0
    struct Case {
        int edge;
        ZQXFXVECTOR p;
        int zone;
    } cases[] = {
        {0, P(2, 0.5), 1},   {0, P(2, -0.9), 1}, {0, P(2, 1.5), 0},   {0, P(-0.5, 0.5), -1},
        {0, P(-1, 1), 0},    {0, P(4.5, 0.5), -2}, {0, P(5, 1), 0},   {1, P(4.5, 2), 1},
        {1, P(4.5, -0.5), -1}, {4, P(2, 0.5), 0}, {-1, P(2, 0.5), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.zone, square->BallVsEdge(c.edge, c.p, reach)) << c.edge << " " << c.p.x << "," << c.p.y;
    // Without edge info nothing is near.
    EXPECT_EQ(0, Square(0)->BallVsEdge(0, P(2, 0.5), reach));
    // The closing edge of an open polygon does not exist.
    EXPECT_EQ(0, Square(ZQXSGamePolygon::EDGEINFO, 0)->BallVsEdge(3, P(0.5, 2), reach));
}

TEST(PolygonTest, EdgeInfoHoldsDirectionAndLengthAndZeroLengthEdgesDivideByNothing) {
    auto p = Make({P(0, 0), P(3, 4), P(3, 4)}, ZQXSGamePolygon::EDGEINFO);
    ASSERT_EQ(3, p->iEdgeInfo.Num());
    EXPECT_EQ(5 * kOne, p->iEdgeInfo[0].z);
    EXPECT_NEAR(0.6 * kOne, p->iEdgeInfo[0].x, 2);
    EXPECT_NEAR(0.8 * kOne, p->iEdgeInfo[0].y, 2);
    // Two equal points: no direction, length 0; the edge reaches like a
    // point.
    EXPECT_EQ(0, p->iEdgeInfo[1].x);
    EXPECT_EQ(0, p->iEdgeInfo[1].y);
    EXPECT_EQ(0, p->iEdgeInfo[1].z);
    EXPECT_EQ(1, p->BallVsEdge(1, P(3.5, 4), kOne / 4));
    EXPECT_EQ(0, p->BallVsEdge(1, P(3.6, 4), kOne / 4));
    // Edges far longer than 32-bit squares allow.
    auto wide = Make({P(-16000, 0), P(16000, 0)}, ZQXSGamePolygon::EDGEINFO, 0);
    EXPECT_EQ(kOne, wide->iEdgeInfo[0].x);
    EXPECT_EQ(32000 * kOne, wide->iEdgeInfo[0].z);
    EXPECT_EQ(1, wide->BallVsEdge(0, P(15000, 0.5), kOne));
    EXPECT_EQ(-2, wide->BallVsEdge(0, P(16000.5, 0.5), kOne));
}

double Length(const ZQXFXVECTOR& v) {
    return std::hypot(double(v.x), double(v.y)) / kOne;
}

TEST(PolygonTest, CornerNormalsAreUnitVectorsBetweenTheirEdges) {
    auto square = Square();
    ASSERT_EQ(4, square->iCornerNormals.Num());
    // Edge normals (-uy, ux): edge 0 has (0, 1), edge 3 has (1, 0).
    EXPECT_EQ((ZQXFXVECTOR{0, kOne, 0}).y, square->EdgeNormal(0).y);
    const ZQXFXVECTOR c0 = square->iCornerNormals[0];
    EXPECT_NEAR(1.0, Length(c0), 1e-3);
    EXPECT_NEAR(c0.x, c0.y, 2);
    EXPECT_GT(c0.x, 0);
    // A spike's tip (the edges reverse) points on along the incoming edge.
    auto spike = Make({P(0, 0), P(4, 0), P(0, 0.001)}, ZQXSGamePolygon::EDGEINFO, 0);
    EXPECT_NEAR(kOne, spike->iCornerNormals[1].x, 2);
    EXPECT_NEAR(0, spike->iCornerNormals[1].y, 2);
    // The ends of an open polygon take their single edge's normal.
    auto open = Square(ZQXSGamePolygon::EDGEINFO, 0);
    EXPECT_EQ(0, open->iCornerNormals[0].x);
    EXPECT_EQ(kOne, open->iCornerNormals[0].y);
    EXPECT_EQ(0, open->iCornerNormals[3].x); // edge 2 runs towards -x
    EXPECT_EQ(-kOne, open->iCornerNormals[3].y);
    // A lone point of a closed polygon (one edge of length 0) still gets a
    // unit vector.
    auto dot = Make({P(1, 1)}, ZQXSGamePolygon::EDGEINFO);
    EXPECT_NEAR(1.0, Length(dot->iCornerNormals[0]), 1e-3);
}

TEST(PolygonTest, PosTestAndMoveTestUseEveryEdge) {
    auto square = Square();
    EXPECT_EQ(1, square->PosTest(P(2, -0.5), kOne));
    EXPECT_EQ(1, square->PosTest(P(2, 2), 0));
    EXPECT_EQ(0, square->PosTest(P(2, -2), kOne));
    ZQXFXVECTOR normal = {7, 7, 7};
    EXPECT_EQ(0, square->MoveTest(P(2, -3), P(2, -2), kOne, normal));
    EXPECT_EQ(7, normal.x);
    EXPECT_EQ(1, square->MoveTest(P(2, -3), P(2, -0.5), kOne, normal));
    EXPECT_EQ(0, normal.x);
    EXPECT_EQ(kOne, normal.y);
    // Already within reach at the start: nothing new is reached.
    EXPECT_EQ(0, square->MoveTest(P(2, -0.8), P(2, -0.5), kOne, normal));
    // Edge 1 (x = 4, going up): normal (-1, 0).
    EXPECT_EQ(1, square->MoveTest(P(6, 2), P(4.5, 2), kOne, normal));
    EXPECT_EQ(-kOne, normal.x);
    EXPECT_EQ(0, normal.y);
}

TEST(PolygonTest, EdgeInGridTestsOutcodesThenTheCrossedSides) {
    auto diagonal = Make({P(0, 0), P(4, 4)}, 0, 0);
    struct Case {
        double x, y, w, h;
        int meets;
    } cases[] = {
        {-1, -1, 2, 2, 1}, // an end inside
        {4, 4, 1, 1, 1},   // an end on the corner (sides inclusive)
        {1, 1, 1, 1, 1},   // passes through
        {3, 0, 2, 1, 0},   // passes beside (ends on opposite sides, no side met)
        {5, 5, 1, 1, 0},   // both ends left and below
        {-3, 1, 2, 6, 0},  // both ends right
        {2, 0, 2, 2, 1},   // touches the corner (2, 2)
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.meets, diagonal->EdgeInGrid(0, int(c.x * kOne), int(c.y * kOne), int(c.w * kOne), int(c.h * kOne)))
            << c.x << "," << c.y;
    // The closing edge of an open polygon, and missing edges, meet nothing.
    EXPECT_EQ(0, diagonal->EdgeInGrid(1, -kOne, -kOne, 8 * kOne, 8 * kOne));
    EXPECT_EQ(0, diagonal->EdgeInGrid(-1, -kOne, -kOne, 8 * kOne, 8 * kOne));
}

TEST(PolygonTest, PointEditsKeepTheirIndexesInRange) {
    auto p = Square(0);
    ZQXFXVECTOR v = {};
    EXPECT_EQ(-1, p->InsertPoint(4, P(9, 9))); // never appends
    EXPECT_EQ(-1, p->InsertPoint(-1, P(9, 9)));
    EXPECT_EQ(4, p->Num());
    EXPECT_EQ(0, p->InsertPoint(1, P(2, -1)));
    ASSERT_EQ(5, p->Num());
    EXPECT_EQ(0, p->GetPoint(1, v));
    EXPECT_EQ(P(2, -1).y, v.y);
    EXPECT_EQ(0, p->GetPoint(2, v));
    EXPECT_EQ(P(4, 0).x, v.x);
    EXPECT_EQ(0, p->AddPoint(P(-1, 2)));
    EXPECT_EQ(0, p->GetPoint(5, v));
    EXPECT_EQ(P(-1, 2).x, v.x);
    for (int bad : {-1, 6}) {
        EXPECT_EQ(-1, p->GetPoint(bad, v));
        ZQXFXVECTOR w = P(7, 7);
        EXPECT_EQ(-1, p->SetPoint(bad, w));
    }
    EXPECT_EQ(6, p->Num());
}

TEST(PolygonTest, SetPointStoresThePointAndRebuildsTheEdgeInfo) {
    auto square = Square();
    ZQXFXVECTOR moved = P(8, 0, 3);
    EXPECT_EQ(0, square->SetPoint(1, moved));
    EXPECT_EQ(P(8, 0, 3).z, moved.z);
    ZQXFXVECTOR v = {};
    square->GetPoint(1, v);
    EXPECT_EQ(8 * kOne, v.x);
    EXPECT_EQ(8 * kOne, square->iEdgeInfo[0].z);
    EXPECT_EQ(1, square->BallVsEdge(0, P(7, 0.5), kOne));
}

// Edges made after the edge info was built have no entry: they touch no
// ball (and read nothing past the arrays) until it is built again.
TEST(PolygonTest, EdgesAddedAfterTheEdgeInfoTouchNothingUntilRebuilt) {
    auto p = Make({P(0, 0), P(4, 0), P(4, 4)}, ZQXSGamePolygon::EDGEINFO, 0);
    ASSERT_EQ(2, p->iEdgeInfo.Num());
    p->AddPoint(P(0, 4));
    p->iClosed = 1;
    ASSERT_EQ(4, p->EdgeCount());
    EXPECT_EQ(0, p->BallVsEdge(3, P(0.5, 2), kOne));
    EXPECT_EQ(0, p->BallVsEdge(2, P(2, 4.5), kOne));
    EXPECT_EQ(0, p->PosTest(P(-0.5, 2), kOne));
    ZQXFXVECTOR normal = {};
    EXPECT_EQ(0, p->MoveTest(P(-3, 2), P(-0.5, 2), kOne, normal));
    // A corner without a normal falls back on its edge's.
    EXPECT_EQ(p->EdgeNormal(1).y, p->CornerNormal(3, 1).y);
    EXPECT_EQ(0, p->BuildEdgeInfo());
    EXPECT_EQ(-1, p->BallVsEdge(3, P(-0.5, 4.5), kOne));
    EXPECT_EQ(1, p->MoveTest(P(-3, 2), P(-0.5, 2), kOne, normal));
    EXPECT_EQ(-1, p->BuildEdgeInfo(4));
}

TEST(PolygonTest, GroupsSelectOneBitAndHighGroupsBitThirtyOne) {
    auto p = Square();
    struct Case {
        int group;
        unsigned mask;
        int in;
    } cases[] = {
        {0, 1u, 1}, {3, 8u, 1}, {3, 4u, 0}, {31, 0x80000000u, 1}, {32, 0x80000000u, 1}, {255, 0x80000000u, 1},
        {40, 0x100u, 0}, {256 + 2, 4u, 1}, // only the low 8 bits count
    };
    for (const Case& c : cases) {
        p->iGroup = c.group;
        EXPECT_EQ(c.in, p->InGroup(int(c.mask))) << c.group;
    }
}

TEST(PolygonTest, FlashDepthIsClamped) {
    const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {1 << 30, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ZQXSGamePolygon::ClampFlashDepth(c[0])) << c[0];
}

} // namespace
