/*
 * Checks the box that layout works on, apart from any UI environment or tree: its defaults, the
 * clamping of sizes, alignment words and outer extents. Sizes pass through SetSize, which applies
 * the maximum and then the minimum, and the bound setters send the current size through the same
 * call again. Alignment words are covered by a table of cases that runs one test for both axes.
 */
#include <gtest/gtest.h>

#include "TestCaseName.h"
#include "ZQXUILayoutable.h"

namespace {

// The base leaves these two methods abstract. They can be empty because the tests keep their boxes
// on the stack.
struct Box : ZQXUILayoutable {
    void Free() override {}
    void Releasei() override {}
};

TEST(UILayoutable, NewBoxIsUnboundedAutomaticAndUnaligned) {
    Box b;
    EXPECT_EQ(0, b.iSize.w);
    EXPECT_EQ(0, b.iSize.h);
    EXPECT_EQ(0, b.iMinSize.w);
    EXPECT_EQ(0x7fffffff, b.iMaxSize.w);
    EXPECT_EQ(0x7fffffff, b.iMaxSize.h);
    // The bitwise and of the four flags is 1 only if all four are set.
    EXPECT_EQ(1, b.GetAutoW() & b.GetAutoH() & b.GetAutoX() & b.GetAutoY());
    EXPECT_EQ(-1, b.GetCellHAlign());
    EXPECT_EQ(2, b.GetCellVAlign());
    EXPECT_EQ(0u, b.GetFlags());
}

TEST(UILayoutable, SizeIsClampedToMaximumThenMinimum) {
    Box b;
    b.SetMaxSize(300, 0x7fffffff);
    b.SetMinSize(0, 40);
    b.SetSize(500, 20);
    EXPECT_EQ(300, b.iSize.w);
    EXPECT_EQ(40, b.iSize.h);

    Box c;
    // The minimum is above the maximum on purpose. It is applied last and wins: 1000 is cut to 30
    // and then raised to 50, and 0 goes straight to 50.
    c.SetMinSize(50, 0);
    c.SetMaxSize(30, 100);
    for (int w : {0, 10, 40, 1000}) {
        c.SetSize(w, 1);
        EXPECT_EQ(50, c.iSize.w) << w;
    }
}

TEST(UILayoutable, BoundsReclampAtOnceAndNeverGrowBack) {
    Box b;
    b.SetSize(200, 50);
    b.SetMaxSize(100, 100);
    EXPECT_EQ(100, b.iSize.w);
    EXPECT_EQ(50, b.iSize.h);
    // The box does not remember the 200 it was first given, so loosening a bound leaves it at 100.
    b.SetMinSize(0, 0);
    EXPECT_EQ(100, b.iSize.w);
    // The minimum of 120 also beats the maximum of 100 that is still set.
    b.SetMinSize(120, 60);
    EXPECT_EQ(120, b.iSize.w);
    EXPECT_EQ(60, b.iSize.h);
}

// The bound setters go through the SetSize slot, so an override clamps too.
TEST(UILayoutable, BoundSettersReclampThroughTheVirtualSlot) {
    struct Counting : Box {
        int calls = 0;
        int SetSize(const ZQXPoint& s) override {
            ++calls;
            return Box::SetSize(s);
        }
    } b;
    b.SetMaxSize(10, 10);
    b.SetMinSize(1, 1);
    // One call for each setter, even though the size of 0 by 0 already fits the first bound.
    EXPECT_EQ(2, b.calls);
}

// before is 7 in the table, a value that no word produces, so an untouched alignment can be told
// from one that was set.
struct AlignCase {
    const char* text;
    int vertical;
    int before;
    int after;
};

class CellAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(CellAlignTest, PrefixPicksAValueOrLeavesIt) {
    const AlignCase& c = GetParam();
    Box b;
    b.SetCellHAlign(c.before);
    b.SetCellVAlign(c.before);
    if (c.vertical)
        b.SetCellVAlign(ZQXString(c.text));
    else
        b.SetCellHAlign(ZQXString(c.text));
    EXPECT_EQ(c.after, c.vertical ? b.GetCellVAlign() : b.GetCellHAlign());
}

// Words are case-sensitive and belong to one axis: "center" works horizontally, while the vertical
// axis knows "middle" and leaves "center" alone.
INSTANTIATE_TEST_SUITE_P(Texts, CellAlignTest,
                         ::testing::Values(AlignCase{"left", 0, 7, 0}, AlignCase{"center", 0, 7, 1},
                                           AlignCase{"right", 0, 7, 2}, AlignCase{"Left", 0, 7, 7},
                                           AlignCase{"", 0, 7, 7}, AlignCase{"top", 1, 7, 0},
                                           AlignCase{"middle", 1, 7, 1}, AlignCase{"bottom", 1, 7, 2},
                                           AlignCase{"center", 1, 7, 7}, AlignCase{"Middle", 1, 7, 7}),
                         [](const ::testing::TestParamInfo<AlignCase>& i) {
                             // The axis is part of the name because "center" occurs for both, and
                             // names within a suite must be unique.
                             return (i.param.vertical ? "Vertical_" : "Horizontal_") + zqxTestCaseName(i.param.text);
                         });

TEST(UILayoutable, OuterExtentsAddSpacesAndExtraBorder) {
    Box b;
    b.SetSize(10, 20);
    b.SetSpaces(1, 2, 3, 4);
    b.iExBorder = ZQXRect(5, 6, 7, 8);
    // The rectangle's four values act as left, top, right and bottom borders: 10 + 1 + 3 + 5 + 7 =
    // 26 wide and 20 + 2 + 4 + 6 + 8 = 40 high.
    EXPECT_EQ(1 + 10 + 3 + 5 + 7, b.OuterW());
    EXPECT_EQ(2 + 20 + 4 + 6 + 8, b.OuterH());
}

} // namespace
