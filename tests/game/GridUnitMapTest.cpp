// The grid unit map: filing by kind, the step update, look-ups by id, name,
// range and direction, collision queries with the grid border, drawing, the
// "UnitMap" script class and the unit messages the world hands out.
#include <gtest/gtest.h>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQX3DCamera.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DRenderList.h"
#include "ZQXDataChannel.h"
#include "ZQXGL.h"

namespace grid_unit_map_test {

// A test unit that notes its step, drawing and collision queries.
class GridUnit : public TestUnit {
public:
    using TestUnit::TestUnit;
    int updates = 0;
    ZQXFXVECTOR step = {0, 0, 0}; // added to the position at each update
    int Update() override {
        ++updates;
        iPos.x += step.x;
        iPos.y += step.y;
        return 0;
    }
    int Render(const ZQXFXVECTOR&) override {
        GameTrace().push_back("draw " + std::to_string(iUnitID));
        return 0;
    }
    int ColideTest(ZQColideChecker*) override {
        GameTrace().push_back("ask " + std::to_string(iUnitID));
        return answer;
    }
    int AboutFree() override {
        GameTrace().push_back("about free " + std::to_string(iUnitID));
        return TestUnit::AboutFree();
    }
};

// The cell of v the map's way: the product with the truncated reciprocal.
int64_t CellOfValue(int v, int origin, int size) {
    const int64_t inv = (int64_t(1) << 32) / size;
    return int64_t((__int128(int64_t(v) - origin) * inv) >> 32);
}

class GridUnitMapTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQX3DGridUnitMap* map = nullptr;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        GameTrace().clear();
    }
    void TearDown() override { delete map; }
    // A map over desc (script text); the result of its ApplyFrom.
    int Make(const std::string& desc) {
        delete map;
        map = new ZQX3DGridUnitMap(g.layer);
        JS::RootedObject d(g.CX(), g.Obj(desc));
        return map->ApplyFrom(g.CX(), d);
    }
    // A 10 x 10 grid of 10.0 cells from the origin.
    void MakeTen(int view = 2) {
        ASSERT_EQ(0, Make("{w: 10, h: 10, cell_w: 10, cell_h: 10, view_cells: " + std::to_string(view) + "}"));
    }
    // A unit (its creation reference kept by the caller) at x, y, z.
    GridUnit* Unit(int id, double x, double y, double z = 0, int group = 0) {
        GridUnit* u = new GridUnit(g.layer);
        u->iUnitID = id;
        u->iPos = {int(x * kOne), int(y * kOne), int(z * kOne)};
        u->iGroup = group;
        return u;
    }
    // Files a new unit by kind and hands the map its only reference.
    GridUnit* Filed(const char* kind, int id, double x, double y, double z = 0, int group = 0) {
        GridUnit* u = Unit(id, x, y, z, group);
        const std::string k = kind;
        const int r = k == "active"   ? map->AddActiveUnit(u, 1)
                      : k == "static" ? map->AddStaticUnit(u)
                      : k == "large"  ? map->AddLargeUnit(u)
                                      : map->AddHiddenUnit(u);
        u->Release();
        return r == 0 ? u : nullptr;
    }
    static ZQXFXVECTOR V(double x, double y, double z = 0) {
        return {int(x * kOne), int(y * kOne), int(z * kOne)};
    }
    static int IdOf(ZQX3DGameUnit* u) { return u ? u->iUnitID : -1; }
};

// ---- Setting up ----

TEST_F(GridUnitMapTest, ADescriptionSetsTheGridAndLosesItsKeysButXAndY) {
    g.Eval("var d = {w: 4, h: 3, x: -5, y: 2.5, cell_w: 10, cell_h: 0.5, border: 1, view_cells: 1,"
           " colidefactor: 0.5, other: 7}");
    JS::RootedObject d(g.CX(), g.Obj("d"));
    map = new ZQX3DGridUnitMap(g.layer);
    EXPECT_EQ(1, map->iDisabled);
    ASSERT_EQ(0, map->ApplyFrom(g.CX(), d));
    EXPECT_EQ(0, map->iDisabled);
    EXPECT_EQ(4, map->iColumns);
    EXPECT_EQ(3, map->iRows);
    EXPECT_EQ(-5 * kOne, map->iOriginX);
    EXPECT_EQ(kOne * 5 / 2, map->iOriginY);
    EXPECT_EQ(6553, map->iInvCellW); // 2^32 / 655360, truncated
    EXPECT_EQ(131072, map->iInvCellH);
    EXPECT_EQ(1, map->iViewCells);
    EXPECT_EQ(kOne / 2, map->iColideFactor);
    EXPECT_EQ(kOne, map->iBorder);
    EXPECT_EQ("\"other,x,y\"", g.Eval("Object.keys(d).sort().join()"));
    // A second description would orphan what is filed.
    JS::RootedObject again(g.CX(), g.Obj("{w: 2, h: 2, cell_w: 1, cell_h: 1}"));
    EXPECT_EQ(-1, map->ApplyFrom(g.CX(), again));
    EXPECT_EQ(4, map->iColumns);
}

TEST_F(GridUnitMapTest, SizesMissingZeroNegativeOrTooLargeLeaveTheMapDisabled) {
    for (const char* desc : {"{h: 2, cell_w: 1, cell_h: 1}", "{w: 2, cell_w: 1, cell_h: 1}",
                             "{w: 2, h: 2, cell_h: 1}", "{w: 2, h: 2, cell_w: 1}", "{w: 0, h: 2, cell_w: 1, cell_h: 1}",
                             "{w: 2, h: -1, cell_w: 1, cell_h: 1}", "{w: 2, h: 2, cell_w: 0, cell_h: 1}",
                             "{w: 2, h: 2, cell_w: 1, cell_h: -3}", "{w: 65536, h: 65536, cell_w: 1, cell_h: 1}",
                             "{w: 2000, h: 2000, cell_w: 1, cell_h: 1}", "{w: 'many', h: 2, cell_w: 1, cell_h: 1}"}) {
        EXPECT_EQ(-1, Make(desc)) << desc;
        EXPECT_EQ(1, map->iDisabled) << desc;
        EXPECT_EQ(nullptr, map->lpActiveCells) << desc;
        // Nothing is filed, found or hit.
        GridUnit* u = Unit(1, 0.5, 0.5);
        EXPECT_EQ(-1, map->AddActiveUnit(u, 1)) << desc;
        EXPECT_EQ(-1, map->AddStaticUnit(u)) << desc;
        EXPECT_EQ(1, u->iRefCount) << desc;
        u->Release();
        ZQColideChecker c;
        c.dwKind = 133;
        EXPECT_EQ(0, map->ColideTest(-1, &c)) << desc;
        EXPECT_EQ(nullptr, map->GetUnitById(0, 100)) << desc;
        EXPECT_EQ(0, map->Update()) << desc;
        EXPECT_EQ(0, map->Render()) << desc;
    }
}

// ---- Cells ----

TEST_F(GridUnitMapTest, CellsComeFromTheTruncatedReciprocal) {
    ASSERT_EQ(0, Make("{w: 4, h: 4, x: 0, y: -3, cell_w: 10, cell_h: 3}"));
    struct Case {
        int x, y;
    } cases[] = {
        {0, 0}, {10 * kOne, 0}, {20 * kOne, -3 * kOne}, {39 * kOne, 8 * kOne}, {40 * kOne, 0}, {-1, 0}, {5 * kOne, -3 * kOne - 1},
        {15 * kOne, 9 * kOne}, {15 * kOne, 6 * kOne},
    };
    for (const Case& c : cases) {
        const int64_t col = CellOfValue(c.x, 0, 10 * kOne), row = CellOfValue(c.y, -3 * kOne, 3 * kOne);
        const int want = col >= 0 && col < 4 && row >= 0 && row < 4 ? int(row * 4 + col) : -1;
        EXPECT_EQ(want, map->CellOf({c.x, c.y, 0})) << c.x << ", " << c.y;
    }
    // On a grid line the reciprocal can land in the cell below.
    EXPECT_EQ(0, map->CellOf(V(10, -3)));
    EXPECT_EQ(1, map->CellOf(V(20, -3)));
}

// ---- Filing, the step and teardown ----

TEST_F(GridUnitMapTest, EachKindIsFiledWithOneReference) {
    MakeTen();
    GridUnit* active = Filed("active", 1, 15, 25);
    GridUnit* outside = Filed("active", 2, -5, 5);
    GridUnit* stat = Filed("static", 3, 35, 5);
    GridUnit* large = Filed("large", 4, 500, 500);
    GridUnit* hidden = Filed("hidden", 5, 5, 5);
    for (GridUnit* u : {active, outside, stat, large, hidden})
        ASSERT_NE(nullptr, u);
    EXPECT_EQ(21, active->iGridCell);
    EXPECT_EQ(-1, outside->iGridCell);
    EXPECT_EQ(3, stat->iGridCell);
    EXPECT_EQ(-1, large->iGridCell);
    EXPECT_EQ(-1, hidden->iGridCell);
    EXPECT_EQ(active, map->lpActiveCells[21]);
    EXPECT_EQ(stat, map->lpStaticCells[3]);
    for (GridUnit* u : {active, outside, stat, large, hidden})
        EXPECT_EQ(1, u->iRefCount);
    // A static unit outside the grid is not filed: its creator's reference
    // was the last.
    EXPECT_EQ(nullptr, Filed("static", 6, 200, 5));
    EXPECT_EQ((std::vector<std::string>{"unit 6 freed"}), GameTrace());
    // Chains read head, then newest first.
    GridUnit* second = Filed("active", 7, 16, 26);
    GridUnit* third = Filed("active", 8, 17, 27);
    EXPECT_EQ(active, map->lpActiveCells[21]);
    EXPECT_EQ(third, active->lpGridNext);
    EXPECT_EQ(second, third->lpGridNext);
}

TEST_F(GridUnitMapTest, TheStepUpdatesRefilesAndDropsTheDead) {
    MakeTen();
    GridUnit* mover = Filed("active", 1, 15, 15);
    GridUnit* stayer = Filed("active", 2, 11, 11);
    GridUnit* leaver = Filed("active", 3, 95, 5);
    GridUnit* dying = Filed("active", 4, 55, 55);
    GridUnit* stat = Filed("static", 5, 25, 25);
    mover->step = V(10, 0);
    stayer->step = V(1, 1);
    leaver->step = V(10, 0);
    ZQX3DGameUnit* cellMate = Filed("active", 6, 12, 12);
    map->Update();
    for (GridUnit* u : {mover, stayer, leaver, dying})
        EXPECT_EQ(1, u->updates);
    EXPECT_EQ(0, stat->updates);
    EXPECT_EQ(12, mover->iGridCell);
    EXPECT_EQ(mover, map->lpActiveCells[12]);
    EXPECT_EQ(11, stayer->iGridCell);
    // The unit that left the cell head hands it on.
    EXPECT_EQ(cellMate, map->lpActiveCells[11]);
    EXPECT_EQ(stayer, cellMate->lpGridNext);
    // Off the grid: still updated, found by no range query.
    EXPECT_EQ(-1, leaver->iGridCell);
    EXPECT_EQ(nullptr, map->GetUnitByRange(-1, V(100, 5), 50 * kOne));
    map->Update();
    EXPECT_EQ(2, leaver->updates);
    EXPECT_EQ(leaver, map->GetUnitById(3, 3)); // still in the active list
    // The dead go at the next step, after "onAboutFree".
    dying->SignAsDead();
    stat->SignAsDead();
    GameTrace().clear();
    map->Update();
    EXPECT_EQ((std::vector<std::string>{"about free 4", "unit 4 freed"}), GameTrace());
    EXPECT_EQ(nullptr, map->GetUnitById(4, 4));
    EXPECT_EQ(nullptr, map->lpActiveCells[55]);
    EXPECT_EQ(stat, map->GetUnitById(5, 5)); // dead static units stay filed
}

TEST_F(GridUnitMapTest, TeardownReleasesHiddenStaticActiveThenLarge) {
    MakeTen();
    Filed("large", 1, 5, 5);
    Filed("active", 2, 5, 5);
    Filed("static", 3, 5, 5);
    Filed("hidden", 4, 5, 5);
    Filed("active", 5, 500, 5);
    GameTrace().clear();
    delete map;
    map = nullptr;
    EXPECT_EQ((std::vector<std::string>{"unit 4 freed", "unit 3 freed", "unit 2 freed", "unit 5 freed", "unit 1 freed"}),
              GameTrace());
}

TEST_F(GridUnitMapTest, OnlyHiddenUnitsAreShownOrRemoved) {
    MakeTen();
    GridUnit* a = Filed("hidden", 1, 5, 5);
    GridUnit* b = Filed("hidden", 2, 15, 5);
    GridUnit* outside = Filed("hidden", 3, -50, 5);
    GridUnit* active = Filed("active", 4, 5, 5);
    // A unit that is not hidden is left where it is, with its reference.
    EXPECT_EQ(0, map->ShowHiddenUnit(active, 0));
    EXPECT_EQ(0, map->RemoveHiddenUnit(active));
    EXPECT_EQ(1, active->iRefCount);
    EXPECT_EQ(active, map->lpActiveCells[0]);
    EXPECT_EQ(active, map->GetUnitById(4, 4));
    // Shown as active: found and stepped from now on.
    map->ShowHiddenUnit(b, 1);
    EXPECT_EQ(0, map->IsHidden(b));
    EXPECT_EQ(b, map->GetUnitById(2, 2));
    EXPECT_EQ(1, b->iRefCount);
    map->Update();
    EXPECT_EQ(1, b->updates);
    // Shown as static outside the grid: filed nowhere, so freed.
    GameTrace().clear();
    map->ShowHiddenUnit(outside, 0);
    EXPECT_EQ((std::vector<std::string>{"unit 3 freed"}), GameTrace());
    // Removing the head moves it on.
    EXPECT_EQ(a, map->lpHiddenList);
    ++a->iRefCount;
    map->RemoveHiddenUnit(a);
    EXPECT_EQ(nullptr, map->lpHiddenList);
    EXPECT_EQ(1, a->iRefCount);
    a->Release();
}

// ---- Look-ups ----

TEST_F(GridUnitMapTest, ByIdAndNameActiveUnitsComeFirst) {
    MakeTen();
    GridUnit* stat = Filed("static", 5, 5, 5);
    GridUnit* active = Filed("active", 5, 500, 5);
    Filed("large", 7, 5, 5);
    Filed("hidden", 8, 5, 5);
    stat->sName = ZQXString("tower");
    EXPECT_EQ(active, map->GetUnitById(5, 5));
    EXPECT_EQ(active, map->GetUnitById(1, 9));
    EXPECT_EQ(nullptr, map->GetUnitById(6, 4));
    EXPECT_EQ(nullptr, map->GetUnitById(7, 8)); // large and hidden units are not looked up
    EXPECT_EQ(stat, map->GetUnitByName(ZQXString("tower")));
    EXPECT_EQ(nullptr, map->GetUnitByName(ZQXString("")));
    EXPECT_EQ(nullptr, map->GetUnitByName(ZQXString("house")));
}

TEST_F(GridUnitMapTest, RangeQueriesTakeTheNearestInTheWindow) {
    MakeTen(1);
    GridUnit* self = Filed("active", 1, 25, 25);
    GridUnit* tieActive = Filed("active", 2, 28, 25);  // d = 3, cell 22
    GridUnit* tieStatic = Filed("static", 3, 22, 25);  // d = 3, cell 22 as well, after the active
    GridUnit* high = Filed("active", 4, 25, 25, 2);    // d = 2 in z
    GridUnit* group = Filed("active", 5, 26, 25, 0, 3); // d = 1, group 3
    Filed("active", 6, 45, 25);                         // beyond the window
    high->iGroup = 1;
    // Distance 0 is never taken, the asking unit included.
    EXPECT_EQ(high, map->GetUnitByRange(1 | 2, V(25, 25), 10 * kOne));
    EXPECT_EQ(group, map->GetUnitByRange(-1, V(25, 25), 10 * kOne));
    EXPECT_EQ(tieActive, map->GetUnitByRange(1, V(25, 25), 10 * kOne));
    EXPECT_EQ(tieStatic, map->GetNewUnitByRange(1, V(25, 25), 10 * kOne, tieActive));
    // Range is strict, and no range reaches past the window.
    EXPECT_EQ(nullptr, map->GetUnitByRange(1, V(25, 25), 3 * kOne));
    EXPECT_EQ(nullptr, map->GetUnitByRange(1, V(45, 25), 100 * kOne));
    EXPECT_EQ(6, IdOf(map->GetNewUnitByRange(1, V(44, 25), 100 * kOne, nullptr)));
    EXPECT_EQ(2, IdOf(map->GetNewUnitByRange(1, V(35, 25), 100 * kOne, nullptr)));
    // Dead and crashed units are no candidates.
    tieActive->iCrashed = 1;
    high->SignAsDead();
    EXPECT_EQ(tieStatic, map->GetUnitByRange(1 | 2, V(25, 25), 10 * kOne));
    (void)self;
}

TEST_F(GridUnitMapTest, DirectionQueriesLookAheadUnlessTheThresholdIsZero) {
    MakeTen();
    Filed("active", 1, 25, 25);              // the asker
    GridUnit* behind = Filed("active", 2, 23, 25);
    GridUnit* ahead = Filed("active", 3, 29, 26);
    GridUnit* wide = Filed("active", 4, 27, 29);
    Filed("static", 5, 26, 25); // static units are never found by direction
    ZQXFXVECTOR dir = V(1, 0);
    ZQX3DGameUnit* asker = map->GetUnitById(1, 1);
    // Threshold 0: behind counts too, the nearer wins.
    EXPECT_EQ(behind, map->GetNewUnitByDit(1, V(25, 25), dir, 10 * kOne, 0, asker));
    // Without the excluded asker it is the first candidate at distance 0.
    EXPECT_EQ(asker, map->GetUnitByDit(1, V(25, 25), dir, 10 * kOne, 0));
    // cos² 16/17 for ahead, 4/20 for wide.
    EXPECT_EQ(ahead, map->GetNewUnitByDit(1, V(25, 25), dir, 10 * kOne, kOne / 2, asker));
    EXPECT_EQ(wide, map->GetNewUnitByDit(1, V(25, 25), dir, 10 * kOne, kOne / 10, ahead));
    EXPECT_EQ(nullptr, map->GetNewUnitByDit(1, V(25, 25), dir, 10 * kOne, kOne * 19 / 20, asker));
    // The plane box |dx| + |dy| < 2 range: 4 + 1 is not below 4.
    EXPECT_EQ(nullptr, map->GetNewUnitByDit(1, V(25, 25), dir, 2 * kOne + kOne / 2, kOne / 2, asker));
    EXPECT_EQ(V(1, 0).x, dir.x); // only read
}

TEST_F(GridUnitMapTest, ADirectionQueryRightOnAUnitDividesByNothing) {
    MakeTen();
    // Less than one raw unit of plane distance squared away, dead ahead.
    GridUnit* u = Filed("active", 1, 25, 25, 0, 3);
    u->iPos.x += 100;
    ZQXFXVECTOR dir = V(1, 0);
    EXPECT_EQ(u, map->GetUnitByDit(1 << 3, V(25, 25), dir, 10 * kOne, kOne / 2));
}

// ---- Collision ----

TEST_F(GridUnitMapTest, CollisionAsksTheTwoByTwoCellsAroundTheNearestGridLine) {
    MakeTen();
    for (int id = 0; id < 9; ++id)
        Filed(id % 2 ? "static" : "active", id + 10, 5 + 10 * (id % 3), 5 + 10 * (id / 3));
    GridUnit* asker = Filed("active", 99, 14, 14);
    Filed("active", 98, 16, 16, 0, 2); // not in the mask
    struct Case {
        double x, y;
        std::vector<std::string> asked;
    } cases[] = {
        // Nearest line x = 10, y = 10: cells 0, 1 of rows 0, 1; static first.
        {14, 14, {"ask 10", "ask 11", "ask 13", "ask 14"}},
        // Nearest line x = 20, y = 0: columns 1 and 2 of row 0 (row -1 clipped).
        {16, 4, {"ask 11", "ask 12"}},
        // At the low corner the window is clipped to one cell.
        {1, 1, {"ask 10"}},
        // Far outside: no cell.
        {-50, 5, {}},
    };
    for (const Case& c : cases) {
        GameTrace().clear();
        ZQColideChecker checker;
        checker.dwKind = 135;
        checker.iPos1 = V(c.x, c.y);
        checker.iPos2 = checker.iPos1;
        checker.lpAsker = asker;
        map->ColideTest(1, &checker);
        EXPECT_EQ(c.asked, GameTrace()) << c.x << ", " << c.y;
    }
}

TEST_F(GridUnitMapTest, HitsAreOredOrTheFirstEndsTheQuery) {
    MakeTen();
    GridUnit* a = Filed("active", 1, 5, 5);
    GridUnit* b = Filed("active", 2, 6, 6);
    a->answer = 2;
    b->answer = 4;
    ZQColideChecker c;
    c.dwKind = 7; // segment, radius: no border test for class 0
    c.iPos1 = V(5, 5);
    c.iPos2 = V(-50, 5);
    EXPECT_EQ(6, map->ColideTest(1, &c));
    c.dwKind = 135;
    GameTrace().clear();
    EXPECT_EQ(2, map->ColideTest(1, &c));
    EXPECT_EQ((std::vector<std::string>{"ask 1"}), GameTrace());
}

// Notes every resolve with the normal it saw.
class Resolver : public ZQXColideResolver {
public:
    std::vector<ZQXFXVECTOR> normals;
    int OnColideResolve(ZQColideChecker* c) override {
        normals.push_back(c->iNormal);
        return 0;
    }
};

TEST_F(GridUnitMapTest, TheBorderAnswersPointsOutsideAndSegmentsLeavingIt) {
    ASSERT_EQ(0, Make("{w: 10, h: 10, x: 0, y: 0, cell_w: 10, cell_h: 10, colidefactor: 0.5}"));
    auto point = [&](double x, double y) {
        ZQColideChecker c;
        c.dwKind = 133;
        c.iPos1 = V(x, y);
        return map->ColideTest(-1, &c);
    };
    EXPECT_EQ(1, point(0, 50)); // on the line counts as outside
    EXPECT_EQ(1, point(100, 50));
    EXPECT_EQ(1, point(50, -1));
    EXPECT_EQ(0, point(0.01, 99.99));
    const uint32_t segment1 = (1u << 16) | 7;
    struct Case {
        ZQXFXVECTOR a, b;
        uint32_t kind;
        int result;
        std::vector<ZQXFXVECTOR> normals;
    } cases[] = {
        {V(5, 50), V(0, 50), segment1, 1, {V(1, 0)}},
        {V(5, 5), V(-1, -1), segment1, 1, {V(1, 0), V(0, 1)}}, // a corner: two crossings
        {V(95, 50), V(100, 50), segment1, 1, {V(-1, 0)}},
        {V(50, 95), V(50, 120), segment1, 1, {V(0, -1)}},
        {V(-5, 50), V(5, 50), segment1, 0, {}},                 // coming in is no hit
        {V(5, 50), V(-5, 50), 135, 0, {}},                      // classes 0, 2 and 3 never test it
        {V(5, 50), V(-5, 50), (2u << 16) | 7, 0, {}},
        {V(5, 50), V(-5, 50), (3u << 16) | 7, 0, {}},
    };
    for (const Case& c : cases) {
        Resolver resolver;
        ZQColideChecker checker;
        checker.dwKind = c.kind;
        checker.iPos1 = c.a;
        checker.iPos2 = c.b;
        checker.lpResolver = &resolver;
        EXPECT_EQ(c.result, map->ColideTest(-1, &checker)) << c.a.x << " " << c.b.x;
        ASSERT_EQ(c.normals.size(), resolver.normals.size()) << c.a.x << " " << c.b.x;
        for (size_t i = 0; i < c.normals.size(); ++i) {
            EXPECT_EQ(c.normals[i].x, resolver.normals[i].x);
            EXPECT_EQ(c.normals[i].y, resolver.normals[i].y);
        }
    }
    // Stopping at the first hit writes nothing; a reflection asks for the
    // border's factor and twice the normal speed.
    ZQColideChecker first;
    first.dwKind = segment1 | ZQColideChecker::ANY_HIT;
    first.iPos1 = V(5, 50);
    first.iPos2 = V(-5, 50);
    EXPECT_EQ(1, map->ColideTest(-1, &first));
    EXPECT_EQ(0, first.iNormal.x);
    ZQColideChecker bounce;
    bounce.dwKind = segment1 | ZQColideChecker::WANT_REFLECT;
    bounce.iPos1 = V(5, 50);
    bounce.iPos2 = V(-5, 50);
    bounce.iDir = V(-3, 1);
    EXPECT_EQ(1, map->ColideTest(-1, &bounce));
    EXPECT_EQ(kOne / 2, bounce.iFactor);
    EXPECT_EQ(-6 * kOne, bounce.iReflect);
}

// ---- Drawing ----

TEST_F(GridUnitMapTest, DrawingTakesTheWindowAroundTheCameraThenLargeUnitsThenTheOutline) {
    ASSERT_EQ(0, Make("{w: 10, h: 10, x: -20, y: 0, cell_w: 10, cell_h: 5, view_cells: 1, border: 1}"));
    ZQX3DCamera* camera = g.layer->GetCamera();
    ASSERT_NE(nullptr, camera);
    camera->PlaceAtAndViewAt(V(15, 12, 20), V(15, 12), V(0, 1));
    Filed("static", 1, 15, 12);
    Filed("active", 2, 25, 17);
    Filed("active", 3, 15, 7);
    Filed("active", 4, 45, 12); // outside the window
    // "render" 0: queued in the render list with an empty callback, never
    // drawn.
    GridUnit* quiet = Filed("static", 5, 5, 12);
    quiet->iRender = 0;
    Filed("large", 6, 500, 500);
    ZQXGLRecorder rec;
    ZQX3DRenderList* list = g.layer->GetRenderList();
    if (!list->lpFree) list->SetupBuffer(8); // the layer sets it up when it paints
    ASSERT_EQ(nullptr, list->lpRoot);
    map->Render();
    EXPECT_EQ((std::vector<std::string>{"draw 3", "draw 1", "draw 2", "draw 6"}), GameTrace());
    ASSERT_NE(nullptr, list->lpRoot);
    EXPECT_EQ(quiet, list->lpRoot->lpUser);
    EXPECT_EQ(nullptr, list->lpRoot->lpNearer);
    EXPECT_EQ(nullptr, list->lpRoot->lpFarther);
    list->RenderNodes(); // the empty callback
    const std::vector<ZQXGLCall> loops = rec.Named("glDrawArrays");
    ASSERT_EQ(1u, loops.size());
    EXPECT_EQ((std::vector<int64_t>{GL_LINE_LOOP, 0, 4}), loops[0].iArgs);
    ASSERT_EQ(1u, rec.Named("glVertexPointer").size());
    EXPECT_EQ(GL_FIXED, rec.Named("glVertexPointer")[0].iArgs[1]);
    int corners[12];
    map->Outline(corners);
    EXPECT_EQ((std::vector<int>{-20 * kOne, 0, 0, 80 * kOne, 0, 0, 80 * kOne, 50 * kOne, 0, -20 * kOne, 50 * kOne, 0}),
              std::vector<int>(corners, corners + 12));
}

} // namespace grid_unit_map_test
