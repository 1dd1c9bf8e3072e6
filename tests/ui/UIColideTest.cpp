/*
 * Tests collisions between moving boxes and registered participants, from the bare geometry up to
 * script callbacks. A table first drives the swept stop function alone. The fixture then creates a
 * mover and walls through script, advances the animation step by step, and compares positions,
 * speeds and a log that the callback fills. Participants sit in numbered groups, and a mover or a
 * query selects groups by a bit mask. Later tests cover when participants leave those groups and
 * how a tile map can answer in place of a plain box.
 */
#include "UIAniFixture.h"

namespace {

// ---- The swept stop test alone ----

struct StopRow {
    const char* what;
    ZQXPoint pos, size; // the obstacle
    // The sweep reads both points and, on a hit, overwrites the target with the clipped position.
    ZQXPoint from, to;  // the mover's corner (a 10 x 10 box)
    // A nonzero inside makes the box a container that holds the mover in. The sides mask has left
    // 1, right 2, top 4 and bottom 8, so 15 enables all and 14 leaves out the left.
    int inside, sides;
    int hit;
    ZQXPoint end;
    // Numbered 0 left, 1 top, 2 right, 3 bottom, which is not the bit order of the sides mask. It
    // is also 0 when nothing was hit, so it means something only together with hit.
    int side;
};

// On a hit the whole move is cut at the contact point, not just one axis: going from 80,80 to
// 100,100 against a box at 100,100 ends at 90,90. Inside a container the last corner position is 0
// + 100 - 10 - 1 = 89, one less than where the edges would touch.
const StopRow kStops[] = {
    // A wall at x 100: the mover's right edge ends on the wall's left edge.
    {"flush", {100, 0}, {10, 100}, {80, 10}, {95, 10}, 0, 15, 1, {90, 10}, 0},
    {"left side cleared", {100, 0}, {10, 100}, {80, 10}, {95, 10}, 0, 14, 0, {95, 10}, 0},
    {"touching is not colliding", {100, 0}, {10, 100}, {80, 10}, {90, 10}, 0, 15, 0, {90, 10}, 0},
    {"from the right", {100, 0}, {10, 100}, {130, 10}, {105, 10}, 0, 15, 1, {110, 10}, 2},
    {"from above", {0, 100}, {100, 10}, {20, 70}, {20, 95}, 0, 15, 1, {20, 90}, 1},
    {"from below", {0, 100}, {100, 10}, {20, 130}, {20, 105}, 0, 15, 1, {20, 110}, 3},
    // Both an x and a y edge crossed: the x edge wins.
    {"corner", {100, 100}, {50, 50}, {80, 80}, {100, 100}, 0, 15, 1, {90, 90}, 0},
    {"corner without left", {100, 100}, {50, 50}, {80, 80}, {100, 100}, 0, 14, 1, {90, 90}, 1},
    {"passing by", {100, 0}, {10, 100}, {80, 120}, {130, 120}, 0, 15, 0, {130, 120}, 0},
    {"starting inside an obstacle", {100, 0}, {10, 100}, {100, 10}, {130, 10}, 0, 15, 0, {130, 10}, 0},
    // A container at 0..100: the corner keeps to 0..89.
    {"inside right", {0, 0}, {100, 100}, {50, 50}, {200, 50}, 1, 15, 1, {89, 50}, 2},
    {"inside left", {0, 0}, {100, 100}, {50, 50}, {-50, 50}, 1, 15, 1, {0, 50}, 0},
    {"inside bottom", {0, 0}, {100, 100}, {50, 50}, {50, 95}, 1, 15, 1, {50, 89}, 3},
    {"inside top", {0, 0}, {100, 100}, {50, 50}, {50, -1}, 1, 15, 1, {50, 0}, 1},
    {"inside at the last column", {0, 0}, {100, 100}, {50, 50}, {89, 50}, 1, 15, 0, {89, 50}, 0},
    {"inside, moving within", {0, 0}, {100, 100}, {10, 10}, {20, 20}, 1, 15, 0, {20, 20}, 0},
};

TEST(BoxStop, ClipsAtTheFirstEdgeCrossed) {
    for (const StopRow& r : kStops) {
        // A new test record per row is needed, since the call changes iTo and may set iHitSide.
        ZQXColideTest t;
        t.iBoxSize = ZQXPoint(10, 10);
        t.iFrom = r.from;
        t.iTo = r.to;
        EXPECT_EQ(r.hit, zqxBoxStop(r.pos, r.size, &t, r.inside, r.sides)) << r.what;
        EXPECT_EQ(r.end.x, t.iTo.x) << r.what;
        EXPECT_EQ(r.end.y, t.iTo.y) << r.what;
        EXPECT_EQ(r.side, t.iHitSide) << r.what;
    }
}

// ---- Speed moves against participants ----

class UIColide : public UIAniFixture {
protected:
    ZQXUIDiv* mover = nullptr;
    void SetUp() override {
        UIAniFixture::SetUp();
        mover = Box("m", 0, 0, 10, 10);
        // The log entry holds the reported event, the participant's own event and the cell x and
        // y. The two events differ only where a tile map supplies its own. The closing undefined
        // gives Eval a fixed result, so a script error fails the assertion.
        ASSERT_EQ("undefined", h.Eval("function hit(a, e, c, x, y) {"
                                      " log.push(e + ':' + (c ? c.getEvent() : c) + ':' + x + ':' + y);"
                                      " if (c === null || a.getX === undefined) log.push('bad'); }"
                                      "undefined"));
    }
    // A mover already at speed (sx, sy) that tests against groups 1 and 2.
    void Move(double sx, double sy) {
        ASSERT_EQ("undefined", h.Eval("var t = startMove(m, " + std::to_string(sx) + ", " + std::to_string(sy) +
                                      ", 1000); t.setColide(UIAutoAni.COLIDGROUP1 | UIAutoAni.COLIDGROUP2, hit);"
                                      "undefined"));
    }
    // Creates the item and a script variable called name that holds its participant. The flags
    // text is pasted in as a script expression, and group is a zero-based index: group 1 is chosen
    // by mask 2. The height is h_ because h is the fixture's script host.
    void Wall(const std::string& name, int x, int y, int w, int h_, int event, const std::string& flags,
              int group = 0) {
        Box(name + "Item", x, y, w, h_);
        ASSERT_EQ("undefined", h.Eval("var " + name + " = UIColide.addColide(" + name + "Item, " +
                                      std::to_string(group) + ", " + std::to_string(event) + ", " + flags +
                                      "); undefined"));
    }
};

TEST_F(UIColide, StopEndsFlushWithTheFiveArguments) {
    Wall("w", 50, -20, 10, 60, 7, "UIColide.STOPMOVE");
    Move(4, 0);
    // Ten steps of 4 bring the corner to 40 and the right edge to 50, exactly on the wall. Only
    // the eleventh step tries to cross it, and that one is clipped back, sets the speed to 0 and
    // calls the callback.
    h.Step(10);
    EXPECT_EQ("40,0", Pos(mover)); // touching: not yet stopped
    EXPECT_EQ("\"\"", Log());
    h.Step();
    EXPECT_EQ("40,0", Pos(mover));
    EXPECT_EQ("0", h.Eval("t.getSpeedX()"));
    EXPECT_EQ("\"7:7:0:0\"", Log());
    ASSERT_EQ("undefined", h.Eval("var args; t.setColide(1, function() { args = arguments; }); undefined"));
    // The stop cleared the speed, so it has to be set again before the mover can press against the
    // wall and trigger the new callback.
    h.Eval("t.setSpeedX(4)");
    h.Step();
    EXPECT_EQ("[5, true, 7, true, 0, 0]",
              h.Eval("[args.length, args[0] === t, args[1], args[2] === w, args[3], args[4]]"));
}

TEST_F(UIColide, AClearedSideLetsTheMoverPass) {
    Wall("w", 50, -20, 10, 60, 7, "UIColide.STOPMOVE");
    h.Eval("w.setSideFlags(UIColide.RIGHT | UIColide.TOP | UIColide.BOTTOM)");
    Move(4, 0);
    h.Step(20);
    EXPECT_EQ("80,0", Pos(mover));
}

TEST_F(UIColide, SlideCanGiveASecondCallbackInTheSameStep) {
    Wall("floor", 0, 15, 200, 10, 1, "UIColide.RESOLVE");
    Wall("wall", 25, -100, 10, 300, 2, "UIColide.STOPMOVE");
    Move(10, 10);
    // The bottom edge would go from 10 to 20, past the floor at 15, so y is held at 5 while x
    // still covers its full 10.
    h.Step();
    // Landed on the floor and slid along it.
    EXPECT_EQ("10,5", Pos(mover));
    EXPECT_EQ("[\"1:1:0:0\"]", h.Eval("log"));
    h.Eval("log = []");
    // Sliding on would put the right edge at 30, beyond the wall at 25, so the corner ends at 25 -
    // 10 = 15. The wall has STOPMOVE, yet the horizontal speed stays 10.
    h.Step();
    // Slid again, then met the wall further along in the same step.
    EXPECT_EQ("15,5", Pos(mover));
    EXPECT_EQ("[\"1:1:0:0\", \"2:2:0:0\"]", h.Eval("log"));
    // The second hit only places the mover: no reaction of its own.
    EXPECT_EQ("[10, 0]", h.Eval("[t.getSpeedX(), t.getSpeedY()]"));
}

TEST_F(UIColide, BounceOnAFloorNegatesOnlyTheVerticalSpeed) {
    Wall("floor", -100, 30, 300, 10, 3, "UIColide.BOUNCE");
    Move(3, 5);
    // Four steps of 5 take the bottom edge to 30, which only touches the floor. The fifth step
    // hits and ends at the contact point, so x stays at 12 and doesn't go on to 15.
    h.Step(4);
    EXPECT_EQ("\"\"", Log());
    h.Step();
    EXPECT_EQ("\"3:3:0:0\"", Log());
    EXPECT_EQ("[3, -5]", h.Eval("[t.getSpeedX(), t.getSpeedY()]"));
    EXPECT_EQ("12,20", Pos(mover)); // the contact point on the edge
}

TEST_F(UIColide, TheTweenActionOverridesTheObstacle) {
    Wall("floor", -100, 30, 300, 10, 3, "UIColide.RESOLVE");
    Move(3, 5);
    // Action 1 stops the mover although the floor asks for a slide; with a slide, x would have
    // moved on from 12.
    h.Eval("t.setColideAction(1)");
    h.Step(5);
    EXPECT_EQ("[0, 0]", h.Eval("[t.getSpeedX(), t.getSpeedY()]"));
    EXPECT_EQ("12,20", Pos(mover));
}

TEST_F(UIColide, AnInsideBoxKeepsTheCornerWithinRange) {
    Wall("room", 0, 0, 100, 100, 4, "UIColide.INSIDE | UIColide.STOPMOVE");
    mover->SetPos(50, 50);
    Move(7, 0);
    // From 50, five steps of 7 reach 85; the sixth aims at 92 and is cut to 89.
    h.Step(5);
    EXPECT_EQ("85,50", Pos(mover));
    h.Step();
    EXPECT_EQ("89,50", Pos(mover));
    // Stopped once; fully inside the container never counts as an overlap.
    EXPECT_EQ("\"4:4:0:0\"", Log());
    h.Eval("log = []; t.initSpeedMove(-7, 0, 1000)");
    // Twelve steps of -7 lead from 89 to 5, and the thirteenth aims at -2 and is held at 0.
    h.Step(13);
    EXPECT_EQ("0,50", Pos(mover));
    EXPECT_EQ("\"4:4:0:0\"", Log());
}

TEST_F(UIColide, AParticipantWithoutStopFlagsReportsEveryOverlappingStep) {
    Wall("zone", 20, -10, 20, 30, 9, "0");
    Move(5, 0);
    // At steps 2 and 8 the corner is at 10 and 40, where the boxes share just an edge, so neither
    // step is reported.
    h.Step(10);
    EXPECT_EQ("50,0", Pos(mover));
    // Corner x 15 .. 35 overlaps 20..40 with positive area: steps 3 to 7.
    EXPECT_EQ("\"9:9:0:0 9:9:0:0 9:9:0:0 9:9:0:0 9:9:0:0\"", Log());
}

TEST_F(UIColide, TheMoversOwnParticipantNeitherStopsNorReports) {
    // The mover lies fully within its own participant, so without an exception for itself it would
    // report event 5 while moving.
    ASSERT_EQ("undefined", h.Eval("UIColide.addColide(m, 0, 5, UIColide.STOPMOVE); undefined"));
    Move(4, 0);
    h.Step(5);
    EXPECT_EQ("20,0", Pos(mover));
    EXPECT_EQ("\"\"", Log());
}

TEST_F(UIColide, AClearedParticipantStaysForTheRestOfTheUpdate) {
    // Two movers; the first one's callback clears the wall.
    Wall("w", 50, -20, 10, 80, 7, "UIColide.STOPMOVE");
    ZQXUIDiv* second = Box("m2", 0, 30, 10, 10);
    ASSERT_EQ("undefined", h.Eval("var t = startMove(m, 4, 0, 1000); t.setColide(1, function(a, e, c) {"
                                  " log.push(e); w.clearColide(); });"
                                  "var t2 = startMove(m2, 4, 0, 1000); t2.setColide(1, hit); undefined"));
    // Both movers hit on the eleventh step. The first callback clears the wall, but the second
    // mover is still stopped by it and its callback can still read event 7, because the removal
    // waits for the next update.
    h.Step(11);
    // Both stopped in the update in which the wall was cleared.
    EXPECT_EQ("40,0", Pos(mover));
    EXPECT_EQ("40,30", Pos(second));
    EXPECT_EQ("\"7 7:7:0:0\"", Log());
    EXPECT_NE(nullptr, Ani()->iColideGroups[0].lpHead);
    // Gone at the start of the next update, before anyone moves.
    h.Eval("t.setSpeedX(4); t2.setSpeedX(4)");
    h.Step();
    EXPECT_EQ("44,0", Pos(mover));
    EXPECT_EQ("44,30", Pos(second));
    EXPECT_EQ(nullptr, Ani()->iColideGroups[0].lpHead);
    // Once the participant is gone, the script object survives and answers undefined.
    EXPECT_EQ("[undefined, undefined]", h.Eval("[w.getItem(), w.getEvent()]"));
}

TEST_F(UIColide, CheckColideAnswersPositiveOverlapsOnly) {
    Box("q", 0, 0, 10, 10);
    Wall("w", 10, 0, 10, 10, 6, "0", 1);
    Wall("room", 100, 100, 50, 50, 11, "UIColide.INSIDE", 2);
    Wall("silent", 0, 0, 100, 100, 0, "0", 3);
    h.Step();
    // The four numbers are a box relative to the item; without them the item's own box is used.
    // For an INSIDE participant the answer is reversed: it reports when the box is not fully
    // contained, so 51 wide from x 100 passes the edge at 150 and gives 11.
    const char* rows[][2] = {
        {"UIColide.checkColide(q, 2)", "0"}, // touches the left edge only
        {"UIColide.checkColide(q, 2, 1, 0, 10, 10)", "6"},
        {"UIColide.checkColide(q, 1 | 8, 1, 0, 10, 10)", "0"}, // event 0 never answers
        {"UIColide.checkColide(q, 4, 100, 100, 50, 50)", "0"}, // fully inside the container
        {"UIColide.checkColide(q, 4, 100, 100, 51, 50)", "11"},
        {"UIColide.checkColide(q, 4, 1, 0, 10, 10)", "11"},
        {"UIColide.checkColide(q, 6, 1, 0, 10, 10)", "6"}, // the first group answers first
        {"UIColide.checkColide(q, 2, 1, 1, 5, 5)", "0"},
    };
    for (auto& r : rows)
        EXPECT_EQ(r[1], h.Eval(r[0])) << r[0];
}

TEST_F(UIColide, ScriptMisuseReportsAndCarriesOn) {
    LogCapture logs;
    // Group indexes run from 0 to 5. One outside that range gives null, while a first argument
    // that is no item gives undefined and a log line.
    EXPECT_EQ("[null, null, undefined]", h.Eval("[UIColide.addColide(m, 6, 1, 0), UIColide.addColide(m, -1, 1, 0),"
                                           " UIColide.addColide(5, 0, 1, 0)]"));
    EXPECT_EQ("\"on\"", h.Eval("UIColide.checkColide({}, 1); 'on'"));
    // Each line names the call that was made.
    EXPECT_EQ(1u, logs.Count("No UIItem for addColide"));
    EXPECT_EQ(1u, logs.Count("No UIItem for checkColide"));
    EXPECT_EQ(0u, logs.Count("startAni"));
    EXPECT_FALSE(JS_IsExceptionPending(CX()));
}

TEST_F(UIColide, ParticipantMethodsAndConstants) {
    Wall("w", 5, 6, 7, 8, 2, "UIColide.STATIC");
    EXPECT_EQ("[1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8]",
              h.Eval("[UIColide.STATIC, UIColide.INSIDE, UIColide.COLIDEOFF, UIColide.STOPMOVE, UIColide.DEADOUT,"
                     " UIColide.RESOLVE, UIColide.MAPCELL, UIColide.BOUNCE, UIColide.LEFT, UIColide.RIGHT,"
                     " UIColide.TOP, UIColide.BOTTOM]"));
    EXPECT_EQ("[true, 2, 1, 15]", h.Eval("[w.getItem() === wItem, w.getEvent(), w.getFlags(), w.getSideFlags()]"));
    // STATIC must be gone for the box to follow the item. The new rectangle is relative to the
    // item, so with the item at 5,6 and an offset of 1,2 the box lands at 6,8.
    h.Eval("w.setEvent(3); w.setFlags(0); w.setSideFlags(5); w.setColideRect(1, 2, 3, 4)");
    EXPECT_EQ("[3, 0, 5, [1, 2, 3, 4]]",
              h.Eval("var r = []; w.getColideRect(r); [w.getEvent(), w.getFlags(), w.getSideFlags(), r]"));
    ZQXColideItemStub* s = Ani()->iColideGroups[0].lpHead;
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(6, s->iBoxPos.x);
    EXPECT_EQ(8, s->iBoxPos.y);
    EXPECT_EQ(1, s->lpItem->iHasColide);
    h.Eval("w.clearColide()");
    EXPECT_EQ(0, s->lpItem->iHasColide);
    // Clearing replaces the flags with DEADOUT alone. The stub can still be read here because no
    // update has run since.
    EXPECT_EQ(ZQXColideItemStub::DEADOUT, s->dwFlags);
}

TEST_F(UIColide, AStaticBoxKeepsItsPlace) {
    Wall("w", 50, 0, 10, 10, 2, "UIColide.STATIC");
    Wall("f", 50, 0, 10, 10, 2, "0");
    ZQXUIItem* wall = Ani()->iColideGroups[0].lpHead->lpItem;
    // Participants are appended, so the head is the static one and the next is the follower. Both
    // items move to 70, but after the step only the follower's box has moved with its item.
    ZQXUIItem* follower = ZQXTLinkList<ZQXColideLink>::NextOf(Ani()->iColideGroups[0].lpHead)->lpItem;
    wall->SetPos(70, 0);
    follower->SetPos(70, 0);
    h.Step();
    EXPECT_EQ(50, Ani()->iColideGroups[0].lpHead->iBoxPos.x);
    EXPECT_EQ(70, ZQXTLinkList<ZQXColideLink>::NextOf(Ani()->iColideGroups[0].lpHead)->iBoxPos.x);
}

TEST_F(UIColide, TeardownAndNewApplicationsDropParticipants) {
    Wall("w", 50, 0, 10, 10, 2, "0");
    Wall("w2", 50, 0, 10, 10, 2, "0", 5);
    ZQXUIItem* wall = Ani()->iColideGroups[0].lpHead->lpItem;
    // Unlike clearColide from script, this unlinks the participant at once, with no update in
    // between.
    Ani()->FreeColide(wall);
    EXPECT_EQ(nullptr, Ani()->iColideGroups[0].lpHead);
    EXPECT_EQ(0, wall->iHasColide);
    EXPECT_EQ("undefined", h.Eval("w.getItem()"));
    h.LoadApp("res://app/next.zml");
    // Loading another application empties the remaining group too, and the store counts no
    // participant in use.
    EXPECT_EQ(nullptr, Ani()->iColideGroups[5].lpHead);
    EXPECT_EQ(0, Ani()->iColideStore.iUsedNum);
}

// A stand-in tile map: its class id makes MAPCELL participants ask it.
class FakeMap : public TestItem {
public:
    int moves = 0, events = 0;
    using TestItem::TestItem;
    // Handles movement from the left only. The edge is the last corner x at which the mover just
    // touches the map: 30 - 10 = 20. A move that starts at or before it and ends beyond it is cut
    // there, and the event and cell set here are what the callback receives.
    int CheckColideMove(const ZQXPoint& boxPos, ZQXColideTest* t) override {
        ++moves;
        const int edge = boxPos.x - t->iBoxSize.w;
        if (!(t->iFrom.x <= edge && t->iTo.x > edge)) return 0;
        t->iTo = ZQXPoint(edge, t->iTo.y);
        t->iHitSide = 0;
        t->iHitEvent = 12;
        t->iCellX = 3;
        t->iCellY = 4;
        return 1;
    }
    // Calls the mover's callback itself and returns 0.
    int CheckColideEvent(const ZQXPoint&, ZQXColideTest* t) override {
        ++events;
        t->iHitEvent = 13;
        t->lpMover->CallColideCbk(t);
        return 0;
    }
    // The x arrives relative to the map, so columns from 5 on count as solid.
    int RCheckColide(int x, int, int, int) override { return x >= 5 ? 1 : 0; }
};

TEST_F(UIColide, MapCellParticipantsAskTheTileMap) {
    FakeMap* map = new FakeMap(Env(), "map");
    map->iClassID.dwLow = ZQXColideItemStub::kTileMapClass;
    map->iAutoX = map->iAutoY = 0;
    map->SetPos(30, -10);
    map->SetSize(40, 40);
    Add(root, map);
    ZQXColideItemStub* s =
        Ani()->AddColide(map, 0, 21, ZQXColideItemStub::MAPCELL | ZQXColideItemStub::STOPMOVE);
    ASSERT_NE(nullptr, s);
    Move(5, 0);
    // The corner reaches 20 after four steps, and the fifth is stopped by the map. The log shows
    // the map's event 12 first and the participant's own 21 second.
    h.Step(5);
    EXPECT_EQ("20,0", Pos(mover));
    EXPECT_GT(map->moves, 0);
    EXPECT_EQ(0, map->events); // the box never entered the map
    EXPECT_EQ("\"12:21:3:4\"", Log());
    EXPECT_EQ(0, Ani()->CheckColide(mover, ZQXRect(0, 0, 2, 2), 1));   // outside the box
    // The mover now stands on the map's left edge, so the x of the query box equals the x the map
    // is asked about. The answer is the participant's event 21, not one from the map.
    mover->SetPos(30, 0);
    EXPECT_EQ(0, Ani()->CheckColide(mover, ZQXRect(4, 0, 2, 2), 1));   // cell x 4
    EXPECT_EQ(21, Ani()->CheckColide(mover, ZQXRect(5, 0, 2, 2), 1));  // cell x 5
    // Inside the map: the map reports its own event cells.
    h.Eval("log = []; t.initSpeedMove(0, 0, 1000)");
    // Without STOPMOVE the map is asked for events and not for a stop. The mover stands still at
    // speed 0, yet one step gives one report, with the cells left at 0 because the event method
    // doesn't set them.
    s->dwFlags = ZQXColideItemStub::MAPCELL;
    h.Step();
    EXPECT_EQ(1, map->events);
    EXPECT_EQ("\"13:21:0:0\"", Log());
}

} // namespace
