// Menu docks: entries read from "menu_items" with their looks, the strip's
// layout, taps reported as key-up events (dimmed entries too), checking,
// dragging, the script class, and the fold of entries cut by the strip's
// edges through the GL call recorder.
#include <algorithm>

#include "HudKeyLog.h"
#include "ZQX3DHudMenuDock.h"

namespace {

class HudMenuDock : public HudKeyLogFixture {
protected:
    void SetUp() override {
        HudKeyLogFixture::SetUp();
        ASSERT_EQ(h.Eval("function entries(n) { var a = []; for (var i = 0; i < n; ++i)"
                         " a.push({id:'m' + i, state_up:{tex_u:0.25}, state_down:{tex_u:0.5}}); return a; } 0"),
                  "0");
    }
    // A dock of 200 x 64 at the layer's corner with n entries 64 wide, key 71.
    ZQX3DHudMenuDock* Dock(int n, const std::string& extra = "") {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("var D = L.addHudItem({type:'menu_dock', w:200, h:64, item_w:64, item_h:64, key:71,"
                           " ui_event:1, tex:'res://dock.png', menu_items:entries(" + std::to_string(n) + ")" + extra +
                               "}); D",
                           &v));
        return v.isObject() ? static_cast<ZQX3DHudMenuDock*>(zqxJSNativeOf<ZQX3DHudItem>(&v.toObject()).get()) : nullptr;
    }
    void Tap(int x) {
        Pen(2, x, 30);
        Pen(3, x, 30);
    }
};

TEST_F(HudMenuDock, EntriesReadTheirLooksFromCopiesOfOneAnother) {
    ZQX3DHudMenuDock* d = Dock(0, ", menu_items:[{id:'a', keycode:9, ex_state:2, checked:5, tex:'res://own.png',"
                                  " state_up:{w:30, color_g:0}, state_down:{tex_v:0.5}},"
                                  " {id:'b', enabled:0, state_dimmed:{h:10}}, 7],"
                                  " ex_states:[{w:5}, {h:6}, 3], expos_x:3, expos_y:4");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Count(), 2);
    ZQX3DHudMenuItem* a = d->iItems[0];
    EXPECT_EQ(Utf8(a->sId), "a");
    EXPECT_EQ(a->iKeyCode, 9);
    EXPECT_EQ(a->iExState, 2);
    EXPECT_EQ(a->iChecked, 1);
    EXPECT_EQ(Utf8(a->sTexURL), "res://own.png");
    EXPECT_EQ(a->iStates[ZQX3DHudMenuItem::kUp].w, 30 * kOne);
    EXPECT_EQ(a->iStates[ZQX3DHudMenuItem::kUp].h, 64 * kOne);
    // Checked starts from down, which starts from up.
    EXPECT_EQ(a->iStates[ZQX3DHudMenuItem::kChecked].v, kOne / 2);
    EXPECT_EQ(a->iStates[ZQX3DHudMenuItem::kChecked].w, 30 * kOne);
    EXPECT_EQ(a->iStates[ZQX3DHudMenuItem::kDimmed].v, 0);
    EXPECT_EQ(a->iW, 30 * kOne);
    ZQX3DHudMenuItem* b = d->iItems[1];
    EXPECT_EQ(b->iDisabled, 1);
    EXPECT_EQ(Utf8(b->sTexURL), "res://dock.png"); // the dock's own picture
    EXPECT_EQ(b->State(), ZQX3DHudMenuItem::kDimmed);
    EXPECT_EQ(b->iStates[ZQX3DHudMenuItem::kDimmed].h, 10 * kOne);
    b->iChecked = 1;
    EXPECT_EQ(b->State(), ZQX3DHudMenuItem::kDimChecked);
    // Each extra state starts as a copy of the first.
    ASSERT_EQ(d->iExStates.Num(), 2);
    EXPECT_EQ(d->iExStates[1].w, 5 * kOne);
    EXPECT_EQ(d->iExStates[1].h, 6 * kOne);
    EXPECT_EQ(d->iExPosX, 3);
    EXPECT_EQ(h.Eval("[typeof D.menu_items, typeof D.expos_x].join()"), "\"undefined,undefined\"");
}

TEST_F(HudMenuDock, FiveEntriesScrollOverMinus120AndThreeAreCentredAtFour) {
    ZQX3DHudMenuDock* d = Dock(5);
    EXPECT_EQ(d->iScroller.iScroll, 1);
    EXPECT_EQ(d->iScroller.iMin, -120 * kOne);
    h.Eval("L.removeHudItem(D)");
    d = Dock(3);
    EXPECT_EQ(d->iScroller.iScroll, 0);
    EXPECT_EQ(d->iScroller.iPos, 4 * kOne);
}

TEST_F(HudMenuDock, ATapReportsKeyUpWithTheEntrysIndexDimmedOrNot) {
    ZQX3DHudMenuDock* d = Dock(3, ", hot_check:1");
    Pen(2, 100, 30); // 100 - 4 = 96: entry 1
    EXPECT_EQ(d->iDownItem, 1);
    EXPECT_EQ(d->iItems[1]->iDown, 1);
    EXPECT_EQ(Log(), ""); // a press says nothing
    Pen(3, 100, 30);
    EXPECT_EQ(Log(), "u71:1");
    EXPECT_EQ(d->iHotItem, 1);
    EXPECT_EQ(d->iItems[1]->iChecked, 1);
    EXPECT_EQ(d->iItems[1]->iDown, 0);
    EXPECT_EQ(h.Eval("[D.setItemDimmed(2, 1), D.isItemDimmed(2), D.setItemDimmed(3, 1), D.isItemDimmed(-1)].join()"),
              "\"0,1,-1,0\"");
    Tap(150);
    EXPECT_EQ(Log(), "u71:2");
    EXPECT_EQ(d->iItems[1]->iChecked, 0);
    EXPECT_EQ(d->iItems[2]->iChecked, 1);
    // Sliding off the entry in a strip that does not scroll cancels it.
    Pen(2, 100, 30);
    Pen(1, 150, 30);
    Pen(3, 150, 30);
    EXPECT_EQ(Log(), "");
    // Before the first entry nothing is pressed.
    Tap(2);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(d->iFingerDown, 0);
}

TEST_F(HudMenuDock, AnEntryDescribedDisabledStillReportsItsTap) {
    Dock(0, ", menu_items:[{enabled:0}, {}]"); // centred: from 36
    Tap(40);
    EXPECT_EQ(Log(), "u71:0");
}

TEST_F(HudMenuDock, MovesOfMoreThanTwentyDragTheStripAndTapNothing) {
    ZQX3DHudMenuDock* d = Dock(5);
    Pen(2, 100, 30);
    Pen(1, 80, 30); // 20: still a tap
    EXPECT_EQ(d->iDragging, 0);
    Pen(3, 80, 30);
    EXPECT_EQ(Log(), "u71:1");
    Pen(2, 100, 30);
    Pen(1, 40, 30);
    EXPECT_EQ(d->iDragging, 1);
    EXPECT_EQ(d->iDownItem, -1);
    h.Step(60);
    EXPECT_EQ(d->iScroller.iPos, -60 * kOne);
    Pen(3, 40, 30);
    EXPECT_EQ(Log(), "");
    // With "key" 0 a tap reports nothing.
    d->iKey = 0;
    d->iScroller.iPos = 0;
    Tap(30);
    EXPECT_EQ(Log(), "");
}

TEST_F(HudMenuDock, ScriptClassMethods) {
    ZQX3DHudMenuDock* d = Dock(2);
    const std::string got = h.Eval(
        "var r = [D.indexOf('m1'), D.indexOf('x'), D.addItem({id:'c'}), D.insertItemAt({id:'z'}, 0),"
        " D.insertItemAt({id:'q'}, 9), D.addItem(4), D.indexOf('c'), D.removeItem(0), D.removeItem(7),"
        " D.indexOf('m0'), D.setItemChecked(1, 1), D.isItemChecked(1), D.setItemChecked(-1, 1), D.isItemChecked(9),"
        " D.isItemVisible(99), D.setItemVisible(0, 0), D.getShowPos(), D.setShowPos(2), D.isItemShowed(0)];"
        "r.join()");
    EXPECT_EQ(got, "\"1,-1,2,0,-1,-1,3,0,-1,0,0,1,-1,0,1,0,0,0,0\"");
    EXPECT_EQ(d->Count(), 3);
    // The layout stays as the description left it.
    EXPECT_EQ(d->iScroller.iScroll, 0);
    EXPECT_EQ(h.Eval("D.showItem(2); D.getShowPos()"), "0");
}

TEST_F(HudMenuDock, ShowItemBringsAnEntryIntoTheStrip) {
    ZQX3DHudMenuDock* d = Dock(5);
    d->ShowItem(4); // 256..320 lies beyond 200
    EXPECT_EQ(d->iScroller.iTarget, (200 - 64 - 256) * kOne);
    EXPECT_EQ(d->iScroller.iMode, ZQX3DHudScroller::kFollow);
    d->iScroller.iPos = -120 * kOne;
    d->ShowItem(0);
    EXPECT_EQ(d->iScroller.iTarget, 0);
}

// ---- Drawing ----

TEST_F(HudMenuDock, EntriesCutByTheEdgesFoldLikePages) {
    ZQX3DHudMenuDock* d = Dock(5);
    d->iScroller.iPos = -24 * kOne; // entry 0 cut by 24 on the left, entry 3 by 32 on the right
    ZQXGLRecorder rec;
    d->Paint();
    const std::vector<ZQXGLCall> turns = rec.Named("glRotatex");
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].iArgs, (std::vector<int64_t>{(45 * kOne * 3) / 8, 0, kOne, 0})); // t = 24/64
    EXPECT_EQ(turns[1].iArgs, (std::vector<int64_t>{-(45 * kOne) / 2, 0, kOne, 0}));    // t = 1/2: 22.5 degrees
    // The folded entries fade with their fold: (1 - t) of the dock's alpha.
    std::vector<int64_t> alphas;
    for (const ZQXGLCall& c : rec.Named("glColor4x")) alphas.push_back(c.iArgs[3]);
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), (int64_t(65535) * (kOne - 3 * kOne / 8)) >> 16), alphas.end());
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), int64_t(65535) >> 1), alphas.end());
    // Entry 4 (o = 232) is not drawn at all: no third translation past the strip.
    int placed = 0;
    for (const ZQXGLCall& c : rec.Named("glTranslatex"))
        if (c.iArgs[1] == 32 * kOne) ++placed; // every entry's row: y0 = h / 2
    EXPECT_EQ(placed, 4);
}

TEST_F(HudMenuDock, TheCheckedEntryIsDrawnLast) {
    ZQX3DHudMenuDock* d = Dock(3, ", hot_check:1, hot_item:0");
    ZQXGLRecorder rec;
    d->Paint();
    std::vector<int64_t> xs;
    for (const ZQXGLCall& c : rec.Named("glTranslatex"))
        if (c.iArgs[1] == 32 * kOne) xs.push_back(c.iArgs[0] >> 16);
    EXPECT_EQ(xs, (std::vector<int64_t>{4 + 32 + 128, 4 + 32 + 64, 4 + 32}));
}

} // namespace
