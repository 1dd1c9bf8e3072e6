/*
 * Checks how a division places and sizes its children. Each test describes a division as a script
 * object literal, lets Build apply it under the root and run one layout, then compares positions
 * and sizes worked out by hand. Most cases use fixed sizes so that the free space is known; the
 * others leave the size automatic and watch it grow. The last two tests drive layouts that do not
 * settle by themselves and check that the limits on sweeps and nesting stop them.
 */
#include "UIFixture.h"

namespace {

class UILayout : public UIFixture {
protected:
    // A division under the root built from a description and laid out.
    ZQXUIDiv* Build(const std::string& literal) {
        // Rooted so that the description survives a garbage collection while its attributes are
        // read and the child items are made.
        JS::RootedObject obj(CX(), Obj(literal));
        EXPECT_TRUE(obj);
        ZQXUIDiv* d = Add(root, Div());
        d->ApplyFrom(obj);
        d->Layout(nullptr, 1, 0);
        return d;
    }
    // Searches below the given division and not from the root, because some tests build two
    // divisions that both contain an item "a". A missing id is reported but does not end the test.
    ZQXUIItem* Get(ZQXUIItem* in, const char* id) {
        ZQXUIItem* item = in->GetItemById(ZQXString(id));
        EXPECT_TRUE(item) << id;
        return item;
    }
    static std::string Pos(ZQXUIItem* item) {
        return std::to_string(item->iPos.x) + "," + std::to_string(item->iPos.y);
    }
};

TEST_F(UILayout, AutoBreakStartsANewLineWhenTheNextItemDoesNotFit) {
    ZQXUIDiv* d = Build("{w:100, h:100, items:["
                        "{type:'div', id:'a', w:40, h:10, line_break:'auto'},"
                        "{type:'div', id:'b', w:40, h:10, line_break:'auto'},"
                        "{type:'div', id:'c', w:40, h:10, line_break:'auto'}]}");
    EXPECT_EQ("0,0", Pos(Get(d, "a")));
    EXPECT_EQ("40,0", Pos(Get(d, "b")));
    // a and b fill 0 to 80 and c would end at 120, past the width of 100, so it starts a line
    // below the 10-pixel-high first one.
    EXPECT_EQ("0,10", Pos(Get(d, "c")));
}

// The second item would end at 50 + 50 = 100, exactly the width, and still breaks: an item stays
// on the line only if it ends before the edge. The break mode is given in capitals and as a number
// here.
TEST_F(UILayout, AnItemThatExactlyReachesTheEdgeStartsANewLine) {
    ZQXUIDiv* d = Build("{w:100, h:100, items:["
                        "{type:'div', id:'a', w:50, h:10, line_break:'AUTO'},"
                        "{type:'div', id:'b', w:50, h:10, line_break:2}]}");
    EXPECT_EQ("0,0", Pos(Get(d, "a")));
    EXPECT_EQ("0,10", Pos(Get(d, "b")));
}

TEST_F(UILayout, AnAutomaticWidthGrowsToItsWidestLine) {
    ZQXUIDiv* d = Build("{maxw:1000, items:[{type:'div', id:'a', w:130, h:10, spaces:[10,0,10,0],"
                        " line_break:'auto'}]}");
    ZQXPoint c;
    d->GetClientSize(c);
    // 10 on the left, 130 for the item and 10 on the right make 150, far below the maximum of
    // 1000. The left space is also the item's x.
    EXPECT_EQ(150, c.w);
    EXPECT_EQ(10, c.h);
    EXPECT_EQ("10,0", Pos(Get(d, "a")));
    EXPECT_TRUE(Get(d, "a")->GetFlags() & ZQXUILayoutable::FLAG_ALONE);
}

TEST_F(UILayout, ALoneItemFollowsItsCellAlignmentOrTheDivisionsAlignment) {
    ZQXUIDiv* d = Build("{w:100, h:50, items:[{type:'div', id:'a', w:40, h:10, ch_align:'center'}]}");
    // Centred in the free width: (100 - 40) / 2 = 30.
    EXPECT_EQ(30, Get(d, "a")->iPos.x);
    ZQXUIDiv* e = Build("{w:100, h:50, align_h:'right', items:[{type:'div', id:'a', w:40, h:10}]}");
    // -1 means the item has no alignment of its own, so the division's "right" applies and gives
    // 100 - 40 = 60.
    EXPECT_EQ(-1, Get(e, "a")->iCellHAlign);
    EXPECT_EQ(60, Get(e, "a")->iPos.x);
}

TEST_F(UILayout, VerticalCellAlignmentInALine) {
    ZQXUIDiv* d = Build("{w:200, h:100, align_h:'right', items:["
                        "{type:'div', id:'low', w:10, h:10},"
                        "{type:'div', id:'tall', w:10, h:30},"
                        "{type:'div', id:'top', w:10, h:10, cv_align:'top'},"
                        "{type:'div', id:'mid', w:10, h:10, cv_align:'middle'},"
                        "{type:'div', id:'free', w:10, h:10, cv_align:'x'}]}");
    // The line is 50 wide, so right alignment moves items by 150.
    EXPECT_EQ("150,20", Pos(Get(d, "low")));
    EXPECT_EQ("160,0", Pos(Get(d, "tall")));
    EXPECT_EQ("170,0", Pos(Get(d, "top")));
    EXPECT_EQ("180,10", Pos(Get(d, "mid")));
    EXPECT_EQ("40,0", Pos(Get(d, "free"))); // not moved at all
}

TEST_F(UILayout, WidthFillSharesTheFreeWidthTruncated) {
    ZQXUIDiv* d = Build("{w:101, h:50, items:["
                        "{type:'div', id:'a', w:10, h:10, autow:'fill'},"
                        "{type:'div', id:'b', w:10, h:10, autow:'fill'}]}");
    // 101 / 2 is cut to 50 for both items, which leaves one pixel of the width unused.
    EXPECT_EQ(50, Get(d, "a")->iSize.w);
    EXPECT_EQ(50, Get(d, "b")->iSize.w);
    EXPECT_EQ("0,0", Pos(Get(d, "a")));
    EXPECT_EQ("50,0", Pos(Get(d, "b")));
}

TEST_F(UILayout, HeightFillTakesTheFreeHeightOfTheBlock) {
    ZQXUIDiv* d = Build("{w:100, h:200, items:["
                        "{type:'div', id:'b', w:10, h:50, line_end:1},"
                        "{type:'div', id:'a', w:10, h:70, autoh:'fill'}]}");
    // b's line takes 50 of the 200, and the remaining 150 replace the height of 70 given for a.
    EXPECT_EQ(150, Get(d, "a")->iSize.h);
    EXPECT_EQ(50, Get(d, "a")->iPos.y);
    EXPECT_EQ(0, Get(d, "b")->iPos.y);
}

TEST_F(UILayout, AGivenXWithAnAutomaticYSitsAtTheBottom) {
    ZQXUIDiv* d = Build("{w:100, h:100, items:[{type:'div', id:'a', x:30, w:10, h:20}]}");
    // With only x given, y follows the vertical cell alignment, which is bottom by default: 100 -
    // 20 = 80. In the middle it is 40.
    EXPECT_EQ("30,80", Pos(Get(d, "a")));
    ZQXUIDiv* e = Build("{w:100, h:100, items:[{type:'div', id:'a', x:30, w:10, h:20, cv_align:'middle'}]}");
    EXPECT_EQ("30,40", Pos(Get(e, "a")));
}

TEST_F(UILayout, DisplayNoneTakesNoPlaceHiddenDoes) {
    ZQXUIDiv* d = Build("{w:200, h:50, items:[{type:'div', id:'a', w:40, h:10},"
                        "{type:'div', id:'b', w:40, h:10, display:'none'}, {type:'div', id:'c', w:40, h:10}]}");
    EXPECT_EQ(40, Get(d, "c")->iPos.x);
    Get(d, "b")->SetDisplay(0);
    // Changing the display state does not move the neighbours by itself in this test; a new layout
    // gives b its 40 pixels back and pushes c to 80.
    d->Layout(nullptr, 1, 0);
    EXPECT_EQ(80, Get(d, "c")->iPos.x);
}

TEST_F(UILayout, AGivenPositionRaisesAnAutomaticFather) {
    ZQXUIDiv* d = Build("{maxw:1000, maxh:1000, items:[{type:'div', id:'a', x:30, y:40, w:10, h:20}]}");
    ZQXPoint c;
    d->GetClientSize(c);
    // The automatic size reaches the far edges of the placed item: 30 + 10 wide and 40 + 20 high.
    EXPECT_EQ(40, c.w);
    EXPECT_EQ(60, c.h);
}

TEST_F(UILayout, MarginsShrinkTheClientArea) {
    ZQXUIDiv* d = Build("{margins:[5,6,7,8], maxw:1000, maxh:1000, items:[{type:'div', w:20, h:10}]}");
    // Margins are part of the division's own size: 5 + 20 + 7 = 32 wide and 6 + 10 + 8 = 24 high.
    EXPECT_EQ(32, d->iSize.w);
    EXPECT_EQ(24, d->iSize.h);
}

// A child that grows whenever it is laid out keeps changing its father's
// size; the sweeps stop at the limit, with a log line.
TEST_F(UILayout, SweepsAreBounded) {
    struct Grower : TestItem {
        using TestItem::TestItem;
        int Layout(ZQXLayoutBlock* block, int children, int mode) override {
            // Writes the size directly and not through SetSize, so every pass sees a different
            // width and the father never settles.
            iSize.w += 1;
            return TestItem::Layout(block, children, mode);
        }
    };
    ZQXUIDiv* d = Add(root, Div());
    // Far more room than the sweeps can use up, so that the sweep limit ends the growth and not
    // the size bound.
    d->SetMaxSize(100000, 100000);
    Add(d, new Grower(Env(), "g"));
    LogCapture log;
    d->Layout(nullptr, 1, 0);
    EXPECT_EQ(1u, log.Count("still changing after 32 sweeps"));
}

// A height fill that its maximum keeps from filling re-lays its father out,
// which fills again: the nesting is bounded.
TEST_F(UILayout, NestedRelayoutsAreBounded) {
    // Must exist before Build, which already runs the layout whose log lines are counted.
    LogCapture log;
    ZQXUIDiv* d = Build("{w:100, h:200, items:[{type:'div', id:'a', w:10, h:20, maxh:50, autoh:'fill'}]}");
    EXPECT_EQ(50, Get(d, "a")->iSize.h);
    EXPECT_GE(log.Count("Layout nested deeper than"), 1u);
    // Each nested layout has to give its level back, also when the limit cut it short, or later
    // layouts would start with less depth.
    EXPECT_EQ(0, Env()->iLayoutDepth);
}

} // namespace
