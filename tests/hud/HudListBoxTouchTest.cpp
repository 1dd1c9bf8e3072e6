// A list box under a finger: presses, cancels and clicks reach the page's
// key handler as key down, up and repeat carrying the list box's key and
// the entry's index; drags scroll the list; checking, disabled entries,
// sub-event mode and the click sound. Touches go through the OS event queue
// of the headless engine, as a window's mouse would send them.
#include <chrono>
#include <thread>

#include "../audio/AudioFixtures.h"
#include "HudKeyLog.h"
#include "ZQX3DHudKeyItem.h"
#include "ZQX3DHudListBox.h"

namespace {

class HudListTouch : public HudKeyLogFixture {
protected:
    void SetUp() override {
        HudKeyLogFixture::SetUp();
        ASSERT_EQ(h.Eval("function items(n, type) { var a = []; for (var i = 0; i < n; ++i)"
                         " a.push({type:type || 'shape', id:'e' + i, w:100, h:20, key:80 + i}); return a; } 0"),
                  "0");
    }
    // A list box of 100 x 100 at the layer's corner, cells 100 x 20, key 70.
    ZQX3DHudListBox* Box(int n, const std::string& extra = "") {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("var B = L.addHudItem({type:'listbox', w:100, h:100, item_w:100, item_h:20, key:70,"
                           " ui_event:1, show_align:0, line_items:items(" + std::to_string(n) + ")" + extra + "}); B",
                           &v));
        return v.isObject() ? static_cast<ZQX3DHudListBox*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get()) : nullptr;
    }
    // Press at (50, y), move by dy along the list, release there.
    void Stroke(int y, int dy) {
        Pen(2, 50, y);
        if (dy) Pen(1, 50, y + dy);
        Pen(3, 50, y + dy);
    }
};

TEST_F(HudListTouch, ATapPressesAndClicksTheEntryUnderTheFinger) {
    ZQX3DHudListBox* b = Box(3);
    ASSERT_NE(b, nullptr);
    Pen(2, 50, 30);
    EXPECT_EQ(Log(), "d70:1");
    EXPECT_EQ(h.Eval("B.getDownItemId()"), "1");
    EXPECT_EQ(b->iItems[1]->iDown, 1);
    Pen(3, 50, 30);
    EXPECT_EQ(Log(), "r70:1");
    EXPECT_EQ(h.Eval("B.getDownItemId()"), "-1");
    EXPECT_EQ(b->iItems[1]->iDown, 0);
    EXPECT_EQ(b->iFingerDown, 0);
    // Past the last cell, and on the very top edge, no entry is hit.
    Stroke(70, 0);
    Stroke(0, 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(b->iFingerDown, 0);
}

TEST_F(HudListTouch, InAShortListSlidingOffThePressedEntryCancelsIt) {
    Box(3);
    Pen(2, 50, 30);
    Pen(1, 50, 50); // 20: within the move gap
    EXPECT_EQ(Log(), "d70:1");
    Pen(1, 50, 51); // on entry 2
    EXPECT_EQ(Log(), "u70:1");
    Pen(3, 50, 51);
    EXPECT_EQ(Log(), "");
    // Sliding past the last entry.
    Pen(2, 50, 30);
    Pen(1, 50, 75);
    Pen(3, 50, 75);
    EXPECT_EQ(Log(), "d70:1 u70:1");
}

struct GapCase {
    const char* name;
    const char* extra;
    int moved;
    const char* log;
    int dragged;
};

class HudListGap : public HudListTouch, public ::testing::WithParamInterface<GapCase> {};

// Ten entries of 20 in 100 scroll; a finger presses entry 1 and moves down.
TEST_P(HudListGap, AMoveWithinTheGapStillClicksALongerOneDrags) {
    const GapCase& c = GetParam();
    ZQX3DHudListBox* b = Box(10, c.extra);
    Pen(2, 50, 30);
    Pen(1, 50, 30 + c.moved);
    EXPECT_EQ(b->iDragging, c.dragged);
    Pen(3, 50, 30 + c.moved);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(h.Eval("B.getDownItemId()"), "-1");
    EXPECT_EQ(b->iItems[1]->iDown, 0);
}

const GapCase kGaps[] = {
    {"TwentyClicks", "", 20, "d70:1 r70:1", 0},
    {"TwentyOneCancelsThenReportsTheRelease", "", 21, "d70:1 u70:1 r70:1", 1},
    {"UpwardsToo", "", -21, "d70:1 u70:1 r70:1", 1},
    {"AWiderGapClicksAtTwentyFive", ", move_gap:30", 25, "d70:1 r70:1", 0},
    {"ANarrowGapStillWaitsForTwentyOne", ", move_gap:5", 15, "d70:1 r70:1", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, HudListGap, ::testing::ValuesIn(kGaps),
                         [](const ::testing::TestParamInfo<GapCase>& i) { return std::string(i.param.name); });

TEST_F(HudListTouch, ADragMovesTheListWithTheFingerAndItCoastsAfterwards) {
    ZQX3DHudListBox* b = Box(10);
    Pen(2, 50, 90);
    Pen(1, 50, 60);
    Pen(1, 50, 30); // 60 up
    h.Step(60);
    EXPECT_EQ(b->iScroller.iPos, -60 * kOne);
    EXPECT_EQ(b->iScroller.iMode, ZQX3DHudScroller::kIdle);
    Pen(3, 50, 30);
    EXPECT_EQ(Log(), "d70:4 u70:4 r70:4");
    // Now entry 5 lies under y 40 (40 + 60 = 100).
    Stroke(40, 0);
    EXPECT_EQ(Log(), "d70:5 r70:5");
    // A drag 100 pixels past the top moves the list 25.
    b->iScroller.iPos = 0;
    Pen(2, 50, 5);
    Pen(1, 50, 105);
    h.Step(80);
    EXPECT_EQ(b->iScroller.iPos, 25 * kOne);
    Pen(3, 50, 105);
    h.Step(80);
    EXPECT_EQ(b->iScroller.iPos, 0); // springs back
}

TEST_F(HudListTouch, DisabledEntriesTakeNoPress) {
    ZQX3DHudListBox* b = Box(3);
    EXPECT_EQ(h.Eval("B.setItemEnable(1, 1)"), "0");
    Stroke(30, 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(b->iItems[1]->iDown, 0);
    Stroke(50, 0);
    EXPECT_EQ(Log(), "d70:2 r70:2");
}

TEST_F(HudListTouch, CheckingMovesTheCheckAndReportsTheEntryLosingIt) {
    ZQX3DHudListBox* b = Box(3, ", hot_check:1, hot_item:0");
    Stroke(50, 0);
    EXPECT_EQ(Log(), "d70:2 u70:0 r70:2");
    EXPECT_EQ(h.Eval("B.getCheckItemId()"), "2");
    EXPECT_EQ(b->iItems[0]->iChecked, 0);
    EXPECT_EQ(b->iItems[2]->iChecked, 1);
    EXPECT_EQ(b->iItems[2]->iDown, 0);
    Stroke(50, 0); // the checked entry again: nothing loses the check
    EXPECT_EQ(Log(), "d70:2 r70:2");
}

TEST_F(HudListTouch, KeyZeroCallsNothingButStillPressesAndChecks) {
    ZQX3DHudListBox* b = Box(3, ", key:0, hot_check:1");
    Pen(2, 50, 30);
    EXPECT_EQ(b->GetDownItemId(), 1);
    Pen(3, 50, 30);
    EXPECT_EQ(b->GetCheckItemId(), 1);
    EXPECT_EQ(Log(), "");
}

TEST_F(HudListTouch, AKeyHandlerThatEmptiesTheListLosesNothing) {
    ZQX3DHudListBox* b = Box(3, ", hot_check:1, hot_item:2");
    h.Eval("onKey = function (ph, p) { if (ph == 0 && p == 0) B.clearItems(); }");
    Stroke(30, 0);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(b->GetDownItemId(), -1);
    EXPECT_EQ(b->iFingerDown, 0);
    h.Step(3); // draws with a checked index past the end
    EXPECT_EQ(Log(), "d70:1"); // no entry is left to check or click
}

TEST_F(HudListTouch, ASecondPressWhileAFingerIsDownCancelsTheFirst) {
    ZQX3DHudListBox* b = Box(10);
    Pen(2, 50, 30);
    Pen(2, 50, 50); // no release came between
    EXPECT_EQ(Log(), "d70:1 u70:1 d70:2");
    EXPECT_EQ(b->GetDownItemId(), 2);
    EXPECT_EQ(b->iItems[1]->iDown, 0);
}

TEST_F(HudListTouch, SubEventModeHandsTouchesToTheEntriesAndCancelsThemOnADrag) {
    ZQX3DHudListBox* b = Box(10, ", sub_event:1, line_items:items(10, 'key')");
    Stroke(30, 0);
    // The list box reports nothing; entry 1's own key does.
    EXPECT_EQ(Log(), "d81:0 u81:0");
    Pen(2, 50, 30);
    auto* key = static_cast<ZQX3DHudKeyItem*>(b->ItemAt(1));
    EXPECT_EQ(key->iState, 1);
    Pen(1, 50, 60); // drags: every entry is cancelled
    EXPECT_EQ(key->iState, 0);
    EXPECT_EQ(key->iPressed, 0);
    EXPECT_EQ(b->iDragging, 1);
    Pen(3, 50, 60);
    EXPECT_EQ(Log(), "d81:0");
}

TEST_F(HudListTouch, AHiddenListTakesNoTouch) {
    ZQX3DHudListBox* b = Box(3, ", display:0");
    Stroke(30, 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(b->iFingerDown, 0);
}

class HudListSound : public HudListTouch {
protected:
    RecordingDevice* device = nullptr; // the engine's
    void SetUp() override {
        realResLib = true;
        makeAudio = [this](ZQXEngine* e) { return device = new RecordingDevice(e); };
        HudListTouch::SetUp();
        h.dir.Write("res/click.wav", wav::Canonical(1, 8000, {100, -100, 50, -50}));
    }
    void WaitLoaded(ZQX3DHudListBox* b) {
        for (int i = 0; i < 20000 && b->lpAudioStub && b->lpAudioStub->iState != ZQXResStub::STATE_LOADED;
             ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(b->lpAudioStub, nullptr);
        ASSERT_EQ(b->lpAudioStub->iState, ZQXResStub::STATE_LOADED);
    }
};

TEST_F(HudListSound, TheClickSoundPlaysOnPressAndOnTheTapInItsGroup) {
    ZQX3DHudListBox* b = Box(3, ", audio:'res://click.wav', audio_group:3");
    WaitLoaded(b);
    device->SetGroup(1);
    Stroke(30, 0);
    ASSERT_EQ(device->plays.size(), 2u);
    EXPECT_EQ(device->plays[0], std::make_pair(256, 3));
    EXPECT_EQ(device->GetGroup(), 1);
    // With key 0 it never plays.
    h.Eval("L.removeHudItem(B)");
    b = Box(3, ", key:0, audio:'res://click.wav'");
    WaitLoaded(b);
    Stroke(30, 0);
    EXPECT_EQ(device->plays.size(), 2u);
    // Freed before its sound loads: the request is withdrawn, nothing calls back.
    h.dir.Write("res/click2.wav", wav::Canonical(1, 8000, {1, 2}));
    EXPECT_EQ(h.Eval("var Q = L.addHudItem({type:'listbox', audio:'res://click2.wav'}); L.removeHudItem(Q);"
                     " Q.getDownItemId()"),
              "undefined");
    h.Step(20);
    EXPECT_EQ(device->plays.size(), 2u);
}

} // namespace
