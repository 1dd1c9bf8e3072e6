#include "UIAniFixture.h"
#include "ZQXUIColide.h"
#include "ZQXUITileMap.h"
#include "ZQXUITileMapLayer.h"

namespace {

// A tile map of 10 x 10 cells of 10 x 10 pixels at the screen's origin,
// known to scripts as `map`, and a 10 x 10 mover `m`. Collision words are
// set through script.
class TileColide : public UIAniFixture {
protected:
    ZQXUITileMap* map = nullptr;
    ZQXUIDiv* mover = nullptr;

    void SetUp() override {
        UIAniFixture::SetUp();
        JS::RootedObject obj(CX(), Obj("{mapw:10, maph:10, cellw:10, cellh:10}"));
        map = ZQXUITileMap::Create(h.env);
        map->ApplyFrom(obj);
        map->iAutoX = map->iAutoY = 0;
        map->SetPos(0, 0);
        Add(root, map);
        Expose("map", map);
        mover = Box("m", 0, 20, 10, 10);
        ASSERT_EQ("undefined", h.Eval("function hit(a, e, c, x, y) {"
                                      " log.push(e + ':' + (c ? c.getEvent() : c) + ':' + x + ':' + y);"
                                      " if (a !== t) log.push('bad'); }"
                                      "var cells = UIColide.addColide(map, 0, 7, UIColide.MAPCELL | UIColide.STOPMOVE);"
                                      "undefined"));
    }
    void Move(int sx, int sy) {
        ASSERT_EQ("undefined", h.Eval("var t = startMove(m, " + std::to_string(sx) + ", " + std::to_string(sy) +
                                      ", 1000); t.setColide(UIAutoAni.COLIDGROUP1, hit); undefined"));
    }
    // One step of a mover's corner from `from` to `to` against the map at
    // the origin, as a tween would ask.
    int Sweep(ZQXColideTest& t, ZQXPoint from, ZQXPoint to) {
        t.iBoxSize = ZQXPoint(10, 10);
        t.iFrom = from;
        t.iTo = to;
        return map->CheckColideMove(ZQXPoint(0, 0), &t);
    }
};

// Word 0x21: kind 2, the left side blocks.
TEST_F(TileColide, ABlockingCellStopsTheMoverAtItsSide) {
    h.Eval("map.setCellColide(5, 2, 0x21)");
    Move(4, 0);
    h.Step(10);
    EXPECT_EQ("40,20", Pos(mover)); // touching: not yet stopped
    EXPECT_EQ("\"\"", Log());
    h.Step();
    EXPECT_EQ("40,20", Pos(mover));
    EXPECT_EQ("0", h.Eval("t.getSpeedX()"));
    EXPECT_EQ("\"2:7:5:2\"", Log());
}

TEST_F(TileColide, AnUnblockedSideLetsTheMoverThrough) {
    h.Eval("map.setCellColide(5, 2, 0x22)"); // the right side only
    Move(4, 0);
    h.Step(20);
    EXPECT_EQ("80,20", Pos(mover));
    EXPECT_EQ("\"\"", Log());
}

TEST_F(TileColide, FallingOntoATopSide) {
    mover->SetPos(3, 0);
    h.Eval("map.setCellColide(0, 5, 0x44)");
    Move(0, 4);
    h.Step(11);
    EXPECT_EQ("3,40", Pos(mover));
    EXPECT_EQ("\"4:7:0:5\"", Log());
}

// The mover's box covers column 3 for three of its steps.
TEST_F(TileColide, EventCellsCallBackWithoutStopping) {
    h.Eval("map.setCellColide(3, 2, -3); map.setCellColide(3, 4, -5)");
    Move(5, 0);
    h.Step(10);
    EXPECT_EQ("50,20", Pos(mover));
    EXPECT_EQ("\"3:7:3:2 3:7:3:2 3:7:3:2\"", Log());
}

TEST_F(TileColide, AMapWithoutCollisionWordsStopsNothing) {
    Move(4, 0);
    h.Step(30);
    EXPECT_EQ("120,20", Pos(mover));
    EXPECT_EQ("\"\"", Log());
    EXPECT_EQ(0, map->Layer(0)->iColides.Num());
}

// Start and end swapped scan the same cells: the stop lands on the other
// side of the same cell.
TEST_F(TileColide, SwappedStartAndEndScanTheSameCells) {
    h.Eval("map.setCellColide(3, 0, 0x5F)");
    ZQXColideTest right, left;
    EXPECT_EQ(1, Sweep(right, ZQXPoint(0, 0), ZQXPoint(50, 0)));
    EXPECT_EQ(1, Sweep(left, ZQXPoint(50, 0), ZQXPoint(0, 0)));
    EXPECT_EQ(20, right.iTo.x);
    EXPECT_EQ(40, left.iTo.x);
    for (ZQXColideTest* t : {&right, &left}) {
        EXPECT_EQ(5, t->iHitEvent);
        EXPECT_EQ(3, t->iCellX);
        EXPECT_EQ(0, t->iCellY);
    }
}

// Every blocking cell in the range is offered; the last one that stops the
// move leaves its data.
TEST_F(TileColide, TheLastStoppingCellWins) {
    h.Eval("map.setCellColide(6, 0, 0x1F); map.setCellColide(3, 1, 0x2F)");
    ZQXColideTest t;
    EXPECT_EQ(1, Sweep(t, ZQXPoint(0, 5), ZQXPoint(90, 5)));
    EXPECT_EQ(20, t.iTo.x);
    EXPECT_EQ(2, t.iHitEvent);
    EXPECT_EQ(3, t.iCellX);
    EXPECT_EQ(1, t.iCellY);
}

// Queries far outside the grid, and cells of no size, find nothing.
TEST_F(TileColide, QueriesOutsideTheGridOrWithoutCellSizeFindNothing) {
    h.Eval("map.setCellColide(9, 9, 0x1F); map.setCellColide(0, 0, -1)");
    ZQXColideTest t;
    EXPECT_EQ(0, Sweep(t, ZQXPoint(-100000, -100000), ZQXPoint(-90000, -90000)));
    EXPECT_EQ(0, Sweep(t, ZQXPoint(2000000000, 5), ZQXPoint(2000000001, 5)));
    EXPECT_EQ(0, map->RCheckColide(150, 150, 10, 10));
    EXPECT_EQ(0, map->RCheckColide(-2000000000, 50, 5, 5));
    map->Layer(0)->iCellW = 0;
    EXPECT_EQ(0, Sweep(t, ZQXPoint(0, 85), ZQXPoint(95, 85)));
    EXPECT_EQ(0, map->RCheckColide(0, 0, 100, 100));
    EXPECT_EQ(0, map->CheckColideEvent(ZQXPoint(0, 0), &t));
}

// ---- The rectangle query ----

// Blocking words 0x31 and 0x12 in scan order give 0x12 << 16; an event
// cell -2 met before them gives (2 << 16) | 0x20 at once.
TEST_F(TileColide, RCheckColidePacking) {
    h.Eval("map.setCellColide(1, 0, 0x31); map.setCellColide(2, 0, 0x12)");
    EXPECT_EQ(0x12 << 16, map->RCheckColide(5, 0, 20, 5));
    EXPECT_EQ(0x31 << 16, map->RCheckColide(5, 0, 9, 5));
    EXPECT_EQ(0, map->RCheckColide(50, 50, 5, 5));
    // The last column is that of x + w: a box ending on a cell's edge
    // reaches it.
    EXPECT_EQ(0x31 << 16, map->RCheckColide(0, 0, 10, 0));
    h.Eval("map.setCellColide(0, 0, -2)");
    EXPECT_EQ((2 << 16) | 0x20, map->RCheckColide(0, 0, 25, 5));
    h.Eval("map.setCellColide(0, 0, -32768)");
    EXPECT_EQ(static_cast<int>((32768u << 16) | 0x20), map->RCheckColide(0, 0, 1, 1));
}

// "checkColide" asks the map for the rectangle in the asking item's own
// coordinates and answers the participant's event.
TEST_F(TileColide, CheckColideThroughScript) {
    h.Eval("map.setCellColide(4, 4, 0x11)");
    Box("probe", 38, 38, 5, 5);
    EXPECT_EQ("7", h.Eval("UIColide.checkColide(probe, 1)"));
    EXPECT_EQ("0", h.Eval("UIColide.checkColide(probe, 1, -30, -30, 5, 5)"));
    EXPECT_EQ("0", h.Eval("UIColide.checkColide(probe, 2)"));
}

} // namespace
