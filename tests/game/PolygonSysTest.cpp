// The polygon walls of a world built from its "lines" section: loading
// polygons, filing their edges into cells, the grid's limits, wall,
// enter-and-leave and point queries through the world, point tests and
// edits made while a description is applied.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "PolygonPoint.h"
#include "ZQColideChecker.h"
#include "ZQXGround.h"
#include "ZQXLogCapture.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonSys.h"

namespace polygon_sys_test {

// Counts its calls and what the checker held then.
class CountingResolver : public ZQXColideResolver {
public:
    int calls = 0;
    // Copied during the call, so a test can tell that the id was already in the checker when the
    // resolver ran and was not written afterwards.
    int classIn = 0;
    int OnColideResolve(ZQColideChecker* c) override {
        ++calls;
        classIn = c->iClassIn[0];
        return 0;
    }
};

// A ground whose height is half of x.
class SlopeGround : public ZQXGround {
public:
    int GetZ(const ZQXFXVECTOR& p) override { return p.x / 2; }
    void Free() override {}
    // The object deletes itself here, so it has to be created with new, as the loading test does
    // before handing it to the game.
    void Releasei() override { delete this; }
};

// The wall square (2, 2) .. (4, 4), counter-clockwise, id 5, in a grid of
// 8 x 8 cells of 1.0; a zone square (5, 5) .. (7, 7), id 7, group 2.
const char* kLines =
    "{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, render_w: 8, render_h: 8,"
    " polys: [{id: 5, name: 'wall', flags: 1 | 128, colide_factor: 0.5, cld_bounce: 0,"
    "          points: [{pos: [2, 2, 0]}, {pos: [4, 2, 0]}, {pos: [4, 4, 0]}, {pos: [2, 4, 0]}]},"
    "         {id: 7, name: 'zone', group: 2, flags: 128 | 256,"
    "          points: [{pos: [5, 5, 0]}, {pos: [7, 5, 0]}, {pos: [7, 7, 0]}, {pos: [5, 7, 0]}]}],"
    " l_polys: [{id: 9, name: 'line', flags: 1 | 128, points: [{pos: [0, 0, 0]}, {pos: [8, 8, 0]}]}]}";

class PolygonSysTest : public ::testing::Test {
protected:
    // Build replaces the world and refreshes both pointers below. A pointer to a polygon or to the
    // walls that was taken before a Build must not be used after it.
    GameHarness g;
    ZQXS3DGame* game = nullptr;
    ZQXSGamePolygonSys* walls = nullptr;

    void SetUp() override { ASSERT_EQ("", g.Start()); }
    void Build(const std::string& lines) {
        game = g.InitGame("{type: 'sgame', lines: " + lines + "}");
        ASSERT_NE(nullptr, game);
        walls = game->GetPolySys();
        ASSERT_NE(nullptr, walls);
    }
    // Cells are stored row by row, so with 8 columns cell (4, 4) is entry 36. In each pair x is
    // the polygon's index and y the edge's index within that polygon. Nothing is checked here: the
    // grid must have cells, and c and r must lie inside it.
    std::vector<std::pair<int, int>> Cell(int c, int r) {
        std::vector<std::pair<int, int>> out;
        const ZQXTArray<ZQXPoint>& cell = *walls->lpCells[r * walls->iColumns + c];
        for (int i = 0; i < cell.Num(); ++i)
            out.push_back({cell[i].x, cell[i].y});
        return out;
    }
};

TEST_F(PolygonSysTest, TheLinesSectionLoadsPolygonsAndFilesOnlyWalls) {
    Build(kLines);
    EXPECT_EQ(8, walls->iColumns);
    EXPECT_EQ(kOne, walls->iCellW);
    // The line polygon counts among all polygons as well; iLinePolygons holds only its index, 2.
    ASSERT_EQ(3, walls->iPolygons.Num());
    ASSERT_EQ(1, walls->iLinePolygons.Num());
    EXPECT_EQ(2, walls->iLinePolygons[0]);
    EXPECT_EQ(walls->QGetByID(1), walls->GetByID(7));
    EXPECT_EQ(walls->QGetByID(2), walls->GetPolygon(ZQXString("line")));
    EXPECT_EQ(nullptr, walls->QGetByID(3));
    EXPECT_EQ(nullptr, walls->GetByID(8));
    EXPECT_EQ(nullptr, walls->GetPolygon(ZQXString("none")));
    // Edges are listed in every cell they meet, sides included; the line
    // polygon's diagonal is in none.
    const std::vector<std::pair<int, int>> none;
    // Cell (3, 3) covers 3 to 4 on both axes, so the wall's edges x = 4 and y = 4 meet it along
    // its sides. Cell (4, 4) gets four entries because the wall's corner (4, 4) and the zone's
    // corner (5, 5) both touch it. The diagonal line passes through cell (0, 0), which makes its
    // empty list the sign that line polygons are not filed.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}), Cell(3, 3));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 3}}), Cell(1, 1));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {1, 3}}), Cell(4, 4));
    EXPECT_EQ(none, Cell(0, 0));
    EXPECT_EQ(none, Cell(2, 6));
    // The world keeps the section on its script object.
    EXPECT_EQ("true", g.Eval("typeof game.lines === 'object'"));
}

TEST_F(PolygonSysTest, WithoutUsableSizesPolygonsAreKeptButNeverFiledHitOrDrawn) {
    // These are a zero or negative cell size, a zero or negative grid size, missing cell sizes,
    // and a grid whose sizes are each usable but whose product, 2,097,152 cells, is refused.
    const char* grids[] = {
        "grid_w: 8, grid_h: 8, cell_w: 0, cell_h: 1",    "grid_w: 8, grid_h: 8, cell_w: 1, cell_h: -1",
        "grid_w: 0, grid_h: 8, cell_w: 1, cell_h: 1",    "grid_w: 8, grid_h: -2, cell_w: 1, cell_h: 1",
        "grid_w: 8, grid_h: 8",                          "grid_w: 2048, grid_h: 1024, cell_w: 1, cell_h: 1",
    };
    for (const char* grid : grids) {
        Build(std::string("{") + grid +
              ", polys: [{id: 5, flags: 1 | 4 | 128 | 256, points: [{pos: [2, 2, 0]}, {pos: [4, 2, 0]},"
              " {pos: [3, 4, 0]}]}]}");
        EXPECT_FALSE(walls->HasCells()) << grid;
        EXPECT_EQ(0, walls->iColumns) << grid;
        EXPECT_EQ(1, walls->iPolygons.Num()) << grid;
        // The point lies inside this solid triangle, so with a usable grid the answer would be 1.
        // The move below goes from 2 to 0.5 away from the edge y = 2 with a radius of 1, which
        // would be a hit as well.
        EXPECT_EQ(0, walls->PosTest(-1, P(3, 3), kOne)) << grid;
        ZQColideChecker checker;
        checker.dwKind = 0x10000 | 7;
        checker.iPos1 = P(3, 0);
        checker.iPos2 = P(3, 1.5);
        checker.iRadius = kOne;
        EXPECT_EQ(0, game->ColideTest(1, &checker)) << grid;
        EXPECT_EQ(0, walls->Render()) << grid;
        EXPECT_EQ(0, walls->iLineVertices.Num()) << grid;
    }
}

TEST_F(PolygonSysTest, WallQueriesReportMovesThatComeWithinReach) {
    Build(kLines);
    // Bit 1 says that point A is given and bit 4 that the radius is; the bits from 0x10000 up hold
    // the class. The rows below show classes 1 and 2 hitting the wall, and 0 and 3 passing it by.
    const unsigned kClass1 = 0x10000 | 7 | ZQColideChecker::WANT_NORMAL;
    const int kDiag = 46341; // 1 / sqrt(2)
    // A hit needs a start out of reach and an end within it. Against edge 0 (y = 2) with radius 1,
    // going from 1.5 to 0.5 away hits, from 0.8 to 0.5 does not, and from 1.9 to 1.5 does not.
    // Near a corner the normal lies between those of its two edges: (0, 1) and (1, 0) at (2, 2)
    // give (kDiag, kDiag). In the last row point A is in column 6, so columns 5 to 7 are searched,
    // while edge 0 is filed no further than column 4.
    struct Case {
        const char* what;
        unsigned kind;
        int mask;
        ZQXFXVECTOR a, b;
        double radius;
        int result, resolved;
        ZQXFXVECTOR normal;
    } cases[] = {
        {"body of edge 0", kClass1, 1, P(3, 0.5), P(3, 1.5), 1, 1, 1, {0, kOne, 0}},
        {"already in reach", kClass1, 1, P(3, 1.2), P(3, 1.5), 1, 0, 0, {}},
        {"not reached", kClass1, 1, P(3, 0.1), P(3, 0.5), 1, 0, 0, {}},
        {"bullet class", 0x20000 | 7 | ZQColideChecker::WANT_NORMAL, 1, P(3, 0.5), P(3, 1.5), 1, 1, 1, {0, kOne, 0}},
        {"plain class 0", 7, 1, P(3, 0.5), P(3, 1.5), 1, 0, 0, {}},
        {"class 3", 0x30007, 1, P(3, 0.5), P(3, 1.5), 1, 0, 0, {}},
        {"other group", kClass1, 2, P(3, 0.5), P(3, 1.5), 1, 0, 0, {}},
        {"before the start", kClass1, 1, P(0, 0), P(1.5, 1.5), 1, 1, 1, {kDiag, kDiag, 0}},
        {"past the end", kClass1, 1, P(5.5, 1.5), P(4.5, 1.5), 0.8, 1, 1, {-kDiag, kDiag, 0}},
        {"no point A flag", kClass1 & ~1u, 1, P(3, 0.5), P(3, 1.5), 1, 0, 0, {}},
        {"outside the grid", kClass1, 1, P(-0.5, 2), P(1.5, 2), 1, 0, 0, {}},
        // Within reach of edge 0's end, but two cells from point A's cell.
        {"beyond the 3 x 3 cells", kClass1, 1, P(6.5, 0.5), P(5.5, 1.5), 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // A fresh resolver and checker for each row keep an earlier hit from leaking into the
        // counts. A corner hit touches two edges of the wall, yet the resolver is expected to run
        // once.
        CountingResolver resolver;
        ZQColideChecker checker;
        checker.dwKind = c.kind;
        checker.iPos1 = c.a;
        checker.iPos2 = c.b;
        checker.iRadius = int(c.radius * kOne);
        checker.lpResolver = &resolver;
        EXPECT_EQ(c.result, game->ColideTest(c.mask, &checker)) << c.what;
        EXPECT_EQ(c.resolved, resolver.calls) << c.what;
        if (!c.result) continue;
        EXPECT_EQ(5, checker.iClassIn[0]) << c.what;
        EXPECT_EQ(5, resolver.classIn) << c.what;
        // The tolerance is 2 units of 1/65536, enough for the rounding in the square root and the
        // division.
        EXPECT_NEAR(c.normal.x, checker.iNormal.x, 2) << c.what;
        EXPECT_NEAR(c.normal.y, checker.iNormal.y, 2) << c.what;
        EXPECT_EQ(0, checker.iNormal.z) << c.what;
    }
}

TEST_F(PolygonSysTest, AHitWithResponseTermsOrStoppingAtTheFirst) {
    Build(kLines);
    CountingResolver resolver;
    ZQColideChecker checker;
    checker.dwKind = 0x10000 | 7 | ZQColideChecker::WANT_NORMAL | ZQColideChecker::WANT_REFLECT;
    checker.iPos1 = P(3, 0.5);
    checker.iPos2 = P(3, 1.5);
    checker.iRadius = kOne;
    checker.iDir = P(0.5, 1, 2);
    // Starts at 1 so that the 0 expected afterwards can only have been written by the hit.
    checker.iMoveWord = 1;
    checker.lpResolver = &resolver;
    EXPECT_EQ(1, walls->ColideTest(1, &checker));
    EXPECT_EQ(2 * kOne, checker.iReflect); // 2 x ((0, 1, 0) . v)
    // The wall's colide_factor of 0.5 in 16.16.
    EXPECT_EQ(kOne / 2, checker.iFactor);
    EXPECT_EQ(0, checker.iMoveWord);
    EXPECT_EQ(1, resolver.calls);
    // Flag 128: the id is written, nothing else, and no resolver runs.
    ZQColideChecker first;
    // The same move as above, now with ANY_HIT added. It shares the resolver with the first query,
    // so a count that is still 1 at the end means this query did not call it.
    first.dwKind = 0x10000 | 7 | ZQColideChecker::WANT_NORMAL | ZQColideChecker::ANY_HIT;
    first.iPos1 = P(3, 0.5);
    first.iPos2 = P(3, 1.5);
    first.iRadius = kOne;
    first.lpResolver = &resolver;
    EXPECT_EQ(1, game->ColideTest(1, &first));
    EXPECT_EQ(5, first.iClassIn[0]);
    // Stays 0 although WANT_NORMAL is set, where the full query would have written kOne.
    EXPECT_EQ(0, first.iNormal.y);
    EXPECT_EQ(1, resolver.calls);
}

TEST_F(PolygonSysTest, EnterAndLeaveQueriesGivePlusOrMinusTheId) {
    Build(kLines);
    // No class bits are set here. The mask 4 passed below selects group 2, the zone's group, so
    // the wall takes no part.
    const unsigned kind = 7 | ZQColideChecker::ENTER_LEAVE;
    struct Case {
        ZQXFXVECTOR a, b;
        bool resolver;
        int result, value;
    } cases[] = {
        {P(6, 3), P(6, 4.5), true, 1, 7},   // comes within reach of the bottom edge
        {P(6, 4.5), P(6, 3), true, 1, -7},  // leaves it
        {P(6, 4.6), P(6, 4.5), true, 0, 0}, // stays
        {P(6, 3), P(6, 4.5), false, 0, 0},  // nobody listens
    };
    // The zone's lower edge is y = 5 and the radius is 1. Going from 2 to 0.5 away enters and
    // gives +7, the way back gives -7, and moving from 0.4 to 0.5 away changes nothing. Without a
    // resolver the entering move reports no hit and leaves the id slot at 0.
    for (const Case& c : cases) {
        CountingResolver resolver;
        ZQColideChecker checker;
        checker.dwKind = kind;
        checker.iPos1 = c.a;
        checker.iPos2 = c.b;
        checker.iRadius = kOne;
        checker.lpResolver = c.resolver ? &resolver : nullptr;
        EXPECT_EQ(c.result, walls->ColideTest(4, &checker)) << c.a.y << " " << c.b.y;
        EXPECT_EQ(c.value, checker.iClassIn[0]) << c.a.y << " " << c.b.y;
        EXPECT_EQ(c.result, resolver.calls);
    }
}

TEST_F(PolygonSysTest, PointQueriesTakeTheRadiusAsTheSquaredReach) {
    Build(kLines);
    // The point is 0.5 from edge 0, so a radius value of 0.25 just reaches it and 0.2 does not;
    // comparing plain distances would miss in both rows. Kind 0x85 is 5 plus ANY_HIT. Kind 1 lacks
    // the radius bit, so the 0.25 stored in the checker is ignored.
    struct Case {
        unsigned kind;
        double radius;
        int result, resolved;
    } cases[] = {
        {5, 0.25, 1, 1},    // 0.5 from edge 0: squared 0.25
        {5, 0.2, 0, 0},     // too little
        {0x85, 0.25, 1, 0}, // first hit: no resolver
        {4, 0.25, 0, 0},    // no point A
        {1, 0.25, 0, 0},    // no radius: reach 0
    };
    for (const Case& c : cases) {
        CountingResolver resolver;
        ZQColideChecker checker;
        checker.dwKind = c.kind;
        checker.iPos1 = P(3, 1.5);
        checker.iRadius = int(c.radius * kOne);
        checker.lpResolver = &resolver;
        EXPECT_EQ(c.result, walls->ColideTest(1, &checker)) << c.kind << " " << c.radius;
        EXPECT_EQ(c.resolved, resolver.calls) << c.kind << " " << c.radius;
    }
}

TEST_F(PolygonSysTest, PointTestsCountSolidInsidesWhateverTheGroup) {
    Build(kLines);
    // The mask limits which edges are tried but not the inside test of solid polygons. The zone's
    // centre (6, 6) is 1 from its nearest edge, beyond any reach used with it, so it counts by
    // being inside, even with mask 0. At (6, 4.6), outside and 0.4 from the edge (squared 0.16),
    // the answer depends on the mask again.
    struct Case {
        int mask;
        ZQXFXVECTOR p;
        double reach2;
        int result;
    } cases[] = {
        {1, P(3, 1.5), 0.25, 1},  // near the wall
        {2, P(3, 1.5), 0.25, 0},  // the wall's group is not asked
        {1, P(3, 3), 0.25, 0},    // inside the wall, which is not solid
        {1, P(6, 6), 0.25, 1},    // inside the solid zone, group 2 not asked
        {0, P(6, 6), 0, 1},
        {4, P(6, 4.6), 0.25, 1},  // near the zone's edge
        {1, P(6, 4.6), 0.25, 0},
        {-1, P(-1, 3), 4, 0},     // outside the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, walls->PosTest(c.mask, c.p, int(c.reach2 * kOne))) << c.p.x << "," << c.p.y;
    // The world's point collision asks the walls.
    EXPECT_EQ("\"1 0\"", g.Eval("game.posColide(1, [3, 1.5, 0], 0.25) + ' ' + game.posColide(2, [3, 1.5, 0], 0.25)"));
}

TEST_F(PolygonSysTest, LoadingClampsColoursAndDepthsAndReadsPointsFromTheBase) {
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1}");
    // Has to be in place before the polygon is added: flag 512 adds the ground's height to each
    // point while the description loads.
    game->lpGround = new SlopeGround();
    // Rooted because loading runs script code that may trigger a garbage collection, and the
    // object must survive it.
    JS::RootedObject desc(g.CX(), g.Obj("{color_r: 300, color_g: -5, color_b: 16, flash_deep: 0, flash_size: 0.5,"
                                        " flags: 512 | 4, pos: [1, 1, 1], exinfos: {door: 3},"
                                        " points: [{pos: [1, 0, 0]}, 7, {pos: [3, 2, 1]}, {pos: [-1, 4]}]}"));
    const int index = walls->AddPolygon(g.CX(), desc, 0);
    ASSERT_EQ(0, index);
    ZQXSGamePolygon* p = walls->QGetByID(0);
    // Red is in the lowest byte, then green, blue and alpha: 300 is cut to 255, -5 is raised to 0,
    // and 16 stays as 0x10.
    EXPECT_EQ(0xFF1000FFu, p->dwColor);
    EXPECT_EQ(1, p->iFlashDepth);
    EXPECT_EQ(kOne / 2, p->iFlashSize);
    ASSERT_EQ(4, p->Num());
    // Heights: base 1 + own + the ground's half of x.
    const ZQXFXVECTOR want[] = {P(2, 1, 2), P(1, 1, 1.5), P(4, 3, 4), P(0, 5, 1)};
    // The third point, for instance, is (3, 2, 1) plus the base (1, 1, 1), which gives (4, 3, 2);
    // the ground at x = 4 adds 2, so z becomes 4. The element 7 counts as a point with no offset,
    // and a missing z counts as 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i].x, p->iPoints[i].x) << i;
        EXPECT_EQ(want[i].y, p->iPoints[i].y) << i;
        EXPECT_EQ(want[i].z, p->iPoints[i].z) << i;
    }
    // The element that is no object leaves the box alone.
    EXPECT_EQ(P(0, 0).x, p->iBoxMin.x);
    EXPECT_EQ(P(0, 1).y, p->iBoxMin.y);
    EXPECT_EQ(P(4, 0).x, p->iBoxMax.x);
    EXPECT_EQ(P(0, 5).y, p->iBoxMax.y);
    EXPECT_EQ(4, p->iStamps.Num());
    EXPECT_EQ("3", g.Eval("game.getPolySys().qGetByID(0).exinfos.door"));
    // The depth is capped too; a second load replaces the points.
    JS::RootedObject again(g.CX(), g.Obj("{flash_deep: 40, points: [{pos: [0, 0, 0]}, {pos: [1, 0, 0]}]}"));
    // Loading again replaces the four points with two instead of appending to them.
    EXPECT_EQ(0, p->ApplyFrom(g.CX(), again));
    EXPECT_EQ(ZQXSGamePolygon::kMaxFlashDepth, p->iFlashDepth);
    EXPECT_EQ(2, p->Num());
    EXPECT_EQ(0xFF1000FFu, p->dwColor); // components not given stay
}

TEST_F(PolygonSysTest, TooManyPointsAreRefusedWithAClearErrorAndLoseNothing) {
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{id: 1, points: [{pos: [1, 1, 0]}]}]}");
    ZQXSGamePolygon* p = walls->QGetByID(0);
    // Must exist before the load, since the message is written during it.
    LogCapture log;
    JS::RootedObject big(g.CX(), g.Obj("{id: 2, points: new Array(" + std::to_string(ZQXSGamePolygon::kMaxPoints + 1) +
                                       ").fill({pos: [0, 0, 0]})}"));
    EXPECT_EQ(ZQXSGamePolygon::kTooManyPoints, p->ApplyFrom(g.CX(), big));
    EXPECT_EQ(1, p->Num());
    // The refused description holds only points at 0, so a 1.0 here shows that the earlier point
    // was not overwritten.
    EXPECT_EQ(kOne, p->iPoints[0].x);
    EXPECT_TRUE(log.Has("points (at most 16384): none loaded")) << log.Joined();
    // A full polygon takes no further point.
    for (int i = p->Num(); i < ZQXSGamePolygon::kMaxPoints; ++i)
        ASSERT_EQ(0, p->AddPoint(P(0, 0)));
    EXPECT_EQ(ZQXSGamePolygon::kTooManyPoints, p->AddPoint(P(0, 0)));
    // Index 0 is valid for an insertion, so the refusal comes from the limit and not from the
    // index.
    EXPECT_EQ(ZQXSGamePolygon::kTooManyPoints, p->InsertPoint(0, P(0, 0)));
    EXPECT_EQ(ZQXSGamePolygon::kMaxPoints, p->Num());
}

// A description's getter that resets the walls while its polygon loads
// gets kBusy: the polygon being built stays.
TEST_F(PolygonSysTest, ScriptsReachedWhileAPolygonLoadsCannotDeleteIt) {
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1}");
    // The getter runs while polygon 1 is loading. Its third entry first completes a nested load of
    // polygon 0 and then tries the reset again: the end of an inner load must not lift the guard
    // of the outer one. Once addPolygon has returned, the last reset succeeds with 0.
    EXPECT_EQ("\"1 -3 -3 -3 2 0\"", g.Eval("var sys = game.getPolySys(), seen = [];"
                                        "var desc = {points: [{pos: [1, 1, 0]}, {pos: [3, 1, 0]}]};"
                                        "Object.defineProperty(desc, 'id', {get: function () {"
                                        "  seen.push(sys.reset(), sys.applyFrom({}),"
                                        "            sys.qGetByID(0).applyFrom({}) === 0 ? sys.reset() : 'x');"
                                        "  return 4; }});"
                                        "sys.addPolygon({id: 3}); var i = sys.addPolygon(desc, 0);"
                                        "[i, seen.join(' '), sys.qGetByID(1).getNum(), sys.reset()].join(' ')"));
    EXPECT_EQ(0, walls->iPolygons.Num());
}

// A getter that frees the world while a polygon loads: the walls go once
// the load is done, and their objects do nothing afterwards.
TEST_F(PolygonSysTest, AWorldFreedWhileAPolygonLoadsLetsItFinishFirst) {
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{id: 1, points: [{pos: [1, 1, 0]}]}]}");
    // The outer call gives -1 because the new polygon has no world left to belong to. Flag 512
    // makes the load ask for ground heights too, so it depends on the world that its own getter
    // frees.
    EXPECT_EQ("\"-1 undefined undefined null\"",
              g.Eval("var sys = game.getPolySys(), first = sys.qGetByID(0);"
                     "var desc = {flags: 512 | 128, points: [{pos: [1, 1, 0]}, {pos: [3, 1, 0]}]};"
                     "Object.defineProperty(desc, 'name', {get: function () { layer.freeGame(); return 'x'; }});"
                     "var i = sys.addPolygon(desc, 0);"
                     "[i, sys.qGetByID(0), first.getNum(), layer.getGame()].map(String).join(' ')"));
    // Freed during a polygon's own load, from its script object.
    Build("{grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{id: 1, points: [{pos: [1, 1, 0]}]}]}");
    // Unlike addPolygon above, applyFrom reports 0 because the load itself runs to its end. The
    // polygon goes only after that, so getId gives undefined and not the 2 just loaded.
    EXPECT_EQ("\"0 undefined\"",
              g.Eval("var p = game.getPolySys().qGetByID(0);"
                     "var d = {points: [{pos: [1, 1, 0]}]};"
                     "Object.defineProperty(d, 'id', {get: function () { layer.freeGame(); return 2; }});"
                     "[p.applyFrom(d), String(p.getId())].join(' ')"));
}

} // namespace polygon_sys_test
