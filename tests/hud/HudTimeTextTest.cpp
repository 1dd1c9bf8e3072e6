// Time texts: the glyphs of a time (hours and hundredths on and off), the
// count-down's and count-up's "onTimeUp", stepping by the engine clock
// (under ZQXScopedClock) or by the layer's time per frame, pausing, the
// cell geometry through the GL call recorder and the script class.
#include "HudValueKit.h"
#include "ZQX3DHudTimeText.h"
#include "ZQXDate.h"

namespace {

// Every clock here carries an onTimeUp handler that pushes its three arguments, joined by commas,
// onto the script array "ups", so a test can read back both how often the handler ran and what it
// was given.
class HudTimeText : public HudFixture {
protected:
    // The keys come last in the object literal, so an empty string leaves only a trailing comma,
    // which script allows. The cast gives null for an item of another class. The caller releases
    // the clock.
    ZQX3DHudTimeText* Clock(const std::string& keys) {
        return dynamic_cast<ZQX3DHudTimeText*>(
            Make("{type:'time', onTimeUp: function (a, b, c) { ups.push([a, b, c].join()); }, " + keys + "}"));
    }
    // The base set-up runs first, and "ups" must exist before a clock is updated, because the
    // handler looks it up as a global.
    void SetUp() override {
        HudFixture::SetUp();
        h.Eval("var ups = [];");
    }
    int Ups() { return std::stoi(h.Eval("ups.length")); }
};

// Glyphs writes digits as their own values and the separators as these two codes.
const int C = ZQX3DHudTimeText::kColon, D = ZQX3DHudTimeText::kDot;

// The time is in milliseconds; hour and msec are the description flags that switch those parts on.
struct GlyphCase {
    const char* name;
    int time;
    int hour, msec;
    std::vector<int> glyphs;
};

// 3723456 ms is 1 h 2 min 3 s 456 ms. Without hours the minutes run on to 62, and hundredths are
// cut, not rounded: 456 ms shows 45. A part stops at 99 on its own, so 150 h and 5 s still shows
// its 5 seconds.
const GlyphCase kGlyphs[] = {
    {"HoursShown", 3723456, 1, 0, {0, 1, C, 0, 2, C, 0, 3}},
    {"MinutesPastAnHour", 3723456, 0, 0, {6, 2, C, 0, 3}},
    {"Hundredths", 61234, 0, 1, {0, 1, C, 0, 1, D, 2, 3}},
    {"AllParts", 3723456, 1, 1, {0, 1, C, 0, 2, C, 0, 3, D, 4, 5}},
    {"HoursStopAtNinetyNine", 150 * 3600000 + 5000, 1, 0, {9, 9, C, 0, 0, C, 0, 5}},
    {"MinutesStopAtNinetyNine", 150 * 60000, 0, 0, {9, 9, C, 0, 0}},
    {"NegativeShowsZero", -5000, 0, 1, {0, 0, C, 0, 0, D, 0, 0}},
};

class HudTimeGlyphs : public HudTimeText, public testing::WithParamInterface<GlyphCase> {};

TEST_P(HudTimeGlyphs, TimesSplitIntoTheirGlyphs) {
    const GlyphCase& c = GetParam();
    ZQX3DHudTimeText* clock = Clock("hour:" + std::to_string(c.hour) + ", msec:" + std::to_string(c.msec));
    ASSERT_NE(clock, nullptr);
    clock->SetTime(c.time);
    // The longest form, hours to hundredths, takes 11 cells.
    int cells[16];
    const int n = clock->Glyphs(cells);
    EXPECT_EQ(std::vector<int>(cells, cells + n), c.glyphs);
    clock->Release();
}

INSTANTIATE_TEST_SUITE_P(Times, HudTimeGlyphs, testing::ValuesIn(kGlyphs),
                         [](const testing::TestParamInfo<GlyphCase>& i) { return std::string(i.param.name); });

TEST_F(HudTimeText, ANewClockStandsStillUntilUnpaused) {
    ZQXScopedClock clock(1000000);
    ZQX3DHudTimeText* t = Clock("");
    EXPECT_EQ(t->IsPaused(), 1);
    ZQXDate::AdvanceTime(700);
    t->Update();
    EXPECT_EQ(t->GetTime(), 0);
    EvalOn(t, "it.setPause(0)");
    ZQXDate::AdvanceTime(250); // the paused time does not count
    t->Update();
    // Counting the paused stretch as well would give 950.
    EXPECT_EQ(t->GetTime(), 250);
    t->Release();
}

TEST_F(HudTimeText, ACountDownCallsOnceWhenItReachesZero) {
    ZQXScopedClock clock(5000);
    ZQX3DHudTimeText* t = Clock("count_down:1");
    t->SetTime(1500);
    t->SetPause(0);
    std::vector<int> times;
    for (int i = 0; i < 4; ++i) {
        ZQXDate::AdvanceTime(1000);
        t->Update();
        times.push_back(t->GetTime());
    }
    // The second step would reach -500 but stops at 0, and the later steps stay there.
    EXPECT_EQ(times, (std::vector<int>{500, 0, 0, 0}));
    // A second call would add another group after a semicolon.
    EXPECT_EQ(h.Eval("ups.join(';')"), "\"0,0,0\"");
    t->Release();
}

struct MarkCase {
    const char* name;
    int start, mark, step, steps;
    int ups;
};

// A step calls when it begins below the mark and ends on or past it. From 4980 the first step
// lands on 5000 and calls; the next begins on 5000 and does not.
const MarkCase kMarks[] = {
    {"CrossingOnce", 4990, 5000, 20, 3, 1},
    {"LandingOnTheMark", 4980, 5000, 20, 3, 1},
    {"StartingOnTheMark", 5000, 5000, 20, 3, 0},
    {"NoMark", 0, 0, 1000, 5, 0},
};

class HudTimeMark : public HudTimeText, public testing::WithParamInterface<MarkCase> {};

TEST_P(HudTimeMark, ACountUpCallsWhenItCrossesTheMark) {
    const MarkCase& c = GetParam();
    ZQXScopedClock clock(1);
    ZQX3DHudTimeText* t = Clock("");
    t->SetTime(c.start);
    t->SetTimeMark(c.mark);
    t->SetPause(0);
    for (int i = 0; i < c.steps; ++i) {
        ZQXDate::AdvanceTime(c.step);
        t->Update();
    }
    // The mark does not stop the count: 4990 runs on to 5050.
    EXPECT_EQ(t->GetTime(), c.start + c.step * c.steps);
    EXPECT_EQ(Ups(), c.ups);
    t->Release();
}

INSTANTIATE_TEST_SUITE_P(Marks, HudTimeMark, testing::ValuesIn(kMarks),
                         [](const testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST_F(HudTimeText, ByFrameStepsByTheLayersTimePerFrame) {
    ZQXScopedClock clock(1);
    layer->SetTPF(40);
    ZQX3DHudTimeText* t = Clock("byframe:1, count_down:1");
    t->SetTime(100);
    t->Update(); // paused
    EXPECT_EQ(t->GetTime(), 100);
    t->SetPause(0);
    ZQXDate::AdvanceTime(100000); // the engine clock does not matter
    t->Update();
    EXPECT_EQ(t->GetTime(), 60);
    // 60 goes to 20, then to 0 instead of -20.
    t->Update();
    t->Update();
    EXPECT_EQ(t->GetTime(), 0);
    EXPECT_EQ(Ups(), 1);
    t->Release();
}

TEST_F(HudTimeText, GlyphsAreDrawnLeftToRightWithNarrowSeparators) {
    // The image has to be on disk before the description names it.
    h.dir.Write("res/strip.png", fixtures::EncodeRgbaPng(1, 1, {255, 255, 255, 255}));
    ZQX3DHudTimeText* t = Clock("tex:'res://strip.png', tex_w:0.0625, tex_h:1, num_w:10, num_h:20, msec:1,"
                                " anchor_h:1, color_g:7");
    ASSERT_TRUE(TexturesLoaded(h, layer, {t}));
    // Set up after loading, so the draws counted below are those of Render.
    ZQXGLRecorder rec;
    layer->lp3DEnv->iHudAlpha = kOne;
    t->Render();
    const std::vector<ZQXGLDraw>& d = rec.Draws();
    ASSERT_EQ(d.size(), 8u); // 0 0 : 0 0 . 0 0
    // Width 4 x 10 + 5, plus 2 x 10 + 5 for the hundredths: 70, centred.
    const double starts[8] = {-35, -25, -15, -10, 0, 10, 15, 25};
    // Each start is the one before plus that glyph's width: -35, -25 and -15 for two digits and
    // the colon, then -10 as the colon is 5 wide.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d[i].V(0, 0) / 65536.0, starts[i]) << i;
    EXPECT_EQ(d[2].V(1, 0) - d[2].V(0, 0), 5 * kOne);
    EXPECT_EQ(d[0].V(2, 1), 20 * kOne);
    EXPECT_EQ(d[0].iColor[1], 7 << 8);
    t->Release();
}

TEST_F(HudTimeText, TheScriptClassReadsAndSetsTheClock) {
    ZQX3DHudTimeText* t = Clock("hour:1, callback:3");
    EXPECT_EQ(EvalOn(t, "[it.setTime(90000), it.setCountDown(1), it.setShowMSec(1), it.setShowHour(0),"
                        " it.setTimeByFrame(1), it.setTimeMark(7), it.setPause(0)]"),
              "[0, 0, 0, 0, 0, 0, 0]");
    EXPECT_EQ(EvalOn(t, "[it.getTime(), it.isCountDown(), it.hasMSec(), it.hasHour(), it.isTimeByFrame(),"
                        " it.getTimeMark(), it.isPaused()]"),
              "[90000, 1, 1, 0, 1, 7, 0]");
    EXPECT_EQ(t->iCallback, 3);
    // A string, an object and a number too large for 32 bits are each refused with -1, and the
    // values set before stay.
    EXPECT_EQ(EvalOn(t, "[it.setTime('soon'), it.setPause({}), it.setTimeMark(1e12)]"), "[-1, -1, -1]");
    EXPECT_EQ(EvalOn(t, "[it.getTime(), it.isPaused(), it.getTimeMark()]"), "[90000, 0, 7]");
    // The delete answers true because the item has no such property of its own; the constants sit
    // on the prototype.
    EXPECT_EQ(EvalOn(t, "[it.MOVE_START, it.MOVE_STOP, it.MOVE_COLIDE, delete it.MOVE_STOP, typeof it.getTexURL]"),
              "[1, 2, 4, true, \"function\"]");
    // The constant is read-only, so the assignment is silently ignored in non-strict script.
    EXPECT_EQ(EvalOn(t, "Object.getPrototypeOf(it).MOVE_STOP = 9; Object.getPrototypeOf(it).MOVE_STOP"), "2");
    t->Release();
}

} // namespace
