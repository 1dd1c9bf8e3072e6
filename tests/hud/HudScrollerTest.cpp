// The scrolling arithmetic of list boxes and menu docks: where a list that
// fits is placed, the range of one that does not, and one frame of the
// follow, coast, snap and spring-back steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FixedOne.h"
#include "ZQX3DHudScroller.h"

namespace hud_scroller_test {

// Extent and cell are whole pixels, while pos and min are 16.16 fixed point. Align 0 is the
// leading edge, 1 the centre and 2 the trailing edge.
struct LayoutCase {
    const char* name;
    int n, extent, cell, align;
    int scroll, shown, pos, min;
};

class HudScrollerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HudScrollerLayout, PlacesOrRangesTheCells) {
    const LayoutCase& c = GetParam();
    ZQX3DHudScroller s;
    s.iPos = 7 * kOne; // a list that fits forgets any earlier position
    s.iMode = ZQX3DHudScroller::kCoast;
    s.Layout(c.n, c.extent, c.cell, c.align);
    EXPECT_EQ(s.iScroll, c.scroll);
    EXPECT_EQ(s.iShowNum, c.shown);
    EXPECT_EQ(s.iPos, c.pos);
    EXPECT_EQ(s.iMin, c.min);
    EXPECT_EQ(s.iMax, 0);
    // Only a list that fits has its start checked against the position.
    if (!c.scroll) {
        EXPECT_EQ(s.iStart, c.pos);
    }
}

// Three cells of 40 leave 200 - 120 = 80 free, all of it before the list at the trailing edge and
// half when centred; a rest of 81 halves to 40. Ten cells need 400, so the range reaches down to
// 200 - 400 = -200. Shown cells are whole ones: 200 / 64 gives 3. Two thousand cells would need
// -79800 pixels, beyond 16.16, so the range stops at INT32_MIN.
const LayoutCase kLayouts[] = {
    {"ThreeOfFortyAtTheTrailingEdge", 3, 200, 40, 2, 0, 3, 80 * kOne, 0},
    {"ThreeOfFortyAtTheLeadingEdge", 3, 200, 40, 0, 0, 3, 0, 0},
    {"ThreeOfFortyCentred", 3, 200, 40, 1, 0, 3, 40 * kOne, 0},
    {"OddRestHalvesDown", 3, 201, 40, 1, 0, 3, 40 * kOne, 0},
    {"TenOfFortyScrollOverTwoHundred", 10, 200, 40, 1, 1, 5, 0, -200 * kOne},
    {"FiveDockEntriesOfSixtyFour", 5, 200, 64, 1, 1, 3, 0, -120 * kOne},
    {"ThreeDockEntriesCentredAtFour", 3, 200, 64, 1, 0, 3, 4 * kOne, 0},
    {"EmptyList", 0, 200, 40, 2, 0, 0, 200 * kOne, 0},
    {"NoCellSizeShowsNothing", 3, 200, 0, 1, 0, 0, 0, 0},
    {"NegativeCellSizeShowsNothing", 3, 200, -40, 1, 0, 0, 0, 0},
    {"ARangeBeyond16Point16StopsAtItsEnd", 2000, 200, 40, 1, 1, 5, 0, INT32_MIN},
};

INSTANTIATE_TEST_SUITE_P(Cases, HudScrollerLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST(HudScrollerRange, AScrollingListKeepsItsPositionWhereItStillFits) {
    ZQX3DHudScroller s;
    s.Layout(10, 200, 40, 1);
    s.iPos = -150 * kOne;
    s.Layout(9, 200, 40, 1); // range [-160, 0]
    EXPECT_EQ(s.iPos, -150 * kOne);
    // Seven cells take 280, so -150 now lies past the end and is pulled back to it.
    s.Layout(7, 200, 40, 1); // range [-80, 0]
    EXPECT_EQ(s.iPos, -80 * kOne);
}

// The state before one Step and the state wanted after it. Speeds are 16.16 pixels per frame.
struct StepCase {
    const char* name;
    int pos, speed, mode, target;
    int snap, finger;
    int wantPos, wantSpeed, wantMode, wantTarget;
};

class HudScrollerStep : public ::testing::TestWithParam<StepCase> {};

// A list of ten cells of 40 in 200: the range is [-200, 0].
TEST_P(HudScrollerStep, OneFrame) {
    const StepCase& c = GetParam();
    ZQX3DHudScroller s;
    // Layout comes before the fields are set, because it pulls the position into the range and
    // some cases start outside it.
    s.Layout(10, 200, 40, 1);
    s.iPos = c.pos;
    s.iSpeed = c.speed;
    s.iMode = c.mode;
    s.iTarget = c.target;
    s.Step(40, c.snap, c.finger);
    EXPECT_EQ(s.iPos, c.wantPos);
    EXPECT_EQ(s.iSpeed, c.wantSpeed);
    EXPECT_EQ(s.iMode, c.wantMode);
    // The target is checked in each case, as an idle list must keep even an old one untouched.
    EXPECT_EQ(s.iTarget, c.wantTarget);
}

const int F = ZQX3DHudScroller::kFollow, C = ZQX3DHudScroller::kCoast, I = ZQX3DHudScroller::kIdle;
// The first follow step is 25 * 65536 / 8 = 204800. An eighth of 2056 is 257 and moves on; 2055
// gives 256 and lands on the target. A coasting list moves by its old speed first, then the speed
// is limited to 10 pixels and loses 16380, or 32768 outside the range. Snapping rounds to the
// nearest cell: -50 is 1.25 cells and goes to -40, the half at -60 goes up to -40, and -61 goes to
// -80.
const StepCase kSteps[] = {
    // A target 100 past the top is followed to 25 past it, an eighth at a time.
    {"FollowPastTheTopMovesAQuarter", 0, 0, F, 100 * kOne, 0, 1, 204800, 204800, F, 100 * kOne},
    {"FollowPastTheBottomMovesAQuarter", -200 * kOne, 0, F, -300 * kOne, 0, 1, -200 * kOne - 204800, -204800, F,
     -300 * kOne},
    {"FollowStepOf257Continues", -40 * kOne - 2056, 0, F, -40 * kOne, 0, 0, -40 * kOne - 1799, 257, F, -40 * kOne},
    {"FollowStepBelow257Arrives", -40 * kOne - 2055, 99, F, -40 * kOne, 0, 0, -40 * kOne, 0, I, -40 * kOne},
    {"CoastClampsToTenAndLosesFriction", -100 * kOne, 20 * kOne, C, 0, 0, 0, -80 * kOne, 655360 - 16380, C, 0},
    {"CoastWithinFrictionStops", -100 * kOne, 16380, C, 0, 0, 0, -100 * kOne + 16380, 0, I, 0},
    {"CoastJustAboveFrictionGoesOn", -100 * kOne, -16381, C, 0, 0, 0, -100 * kOne - 16381, -1, C, 0},
    {"CoastBeyondTheEndLosesHalf", 10 * kOne, 40000, C, 0, 0, 1, 10 * kOne + 40000, 40000 - 32768, C, 0},
    {"CoastBeyondTheEndStopsAtHalfAndSpringsBack", 10 * kOne, 32768, C, 5, 0, 0, 10 * kOne + 32768, 0, F, 0},
    {"IdleSnapRoundsToTheNearestCell", -50 * kOne, 0, I, 0, 1, 0, -50 * kOne, 0, F, -40 * kOne},
    {"IdleSnapRoundsHalvesUp", -60 * kOne, 0, I, 0, 1, 0, -60 * kOne, 0, F, -40 * kOne},
    {"IdleSnapPastHalfGoesDown", -61 * kOne, 0, I, 0, 1, 0, -61 * kOne, 0, F, -80 * kOne},
    {"IdleSnapStaysInTheRange", 30 * kOne, 0, I, 0, 1, 0, 30 * kOne, 0, F, 0},
    {"IdleBelowTheRangeSpringsBack", -210 * kOne, 0, I, 0, 0, 0, -210 * kOne, 0, F, -200 * kOne},
    {"IdleInsideStaysIdle", -50 * kOne, 0, I, 7, 0, 0, -50 * kOne, 0, I, 7},
    {"AFingerDownHoldsTheSnap", -50 * kOne, 0, I, 7, 1, 1, -50 * kOne, 0, I, 7},
};

INSTANTIATE_TEST_SUITE_P(Cases, HudScrollerStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST(HudScrollerFollow, ADragHundredPastTheTopSettlesTwentyFivePastIt) {
    ZQX3DHudScroller s;
    s.Layout(10, 200, 40, 0);
    s.iTarget = 100 * kOne;
    s.iMode = ZQX3DHudScroller::kFollow;
    // The finger stays down, so the list may rest outside its range. The turn limit only keeps a
    // follow that never arrives from hanging the test.
    for (int i = 0; i < 200 && s.iMode == ZQX3DHudScroller::kFollow; ++i) s.Step(40, 0, 1);
    EXPECT_EQ(s.iPos, 25 * kOne);
    EXPECT_EQ(s.iMode, ZQX3DHudScroller::kIdle);
    // Lifted, it springs back to the top.
    for (int i = 0; i < 200; ++i) s.Step(40, 0, 0);
    EXPECT_EQ(s.iPos, 0);
}

TEST(HudScrollerFollow, AListThatDoesNotScrollNeverMoves) {
    ZQX3DHudScroller s;
    s.Layout(3, 200, 40, 2);
    s.iTarget = -100 * kOne;
    s.iMode = ZQX3DHudScroller::kFollow;
    // Follow mode, a distant target and snapping are all on, yet the position stays at the
    // trailing edge, 200 - 3 * 40 = 80.
    s.Step(40, 1, 0);
    EXPECT_EQ(s.iPos, 80 * kOne);
}

} // namespace hud_scroller_test
