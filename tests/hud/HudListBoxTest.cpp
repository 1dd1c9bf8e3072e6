// List boxes: entries made by the HUD factory from "line_items" and the
// script methods, their layout, state values and flags, the script class,
// and their drawing through the GL call recorder: cell placement, the
// checked entry drawn last, and the fold and fade of cut cells.
#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudListBox.h"

namespace {

class HudListBox : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // n shapes 100 x 40 with their index as red and id "e<index>".
        ASSERT_EQ(h.Eval("function items(n) { var a = []; for (var i = 0; i < n; ++i)"
                         " a.push({type:'shape', id:'e' + i, w:100, h:40, face_r:i * 10, face_a:255});"
                         " return a; } 0"),
                  "0");
    }
    // A list box of 100 x 200 with cells of 100 x 40 and n entries.
    ZQX3DHudListBox* Box(int n, const std::string& extra = "") {
        return static_cast<ZQX3DHudListBox*>(
            Make("{type:'listbox', w:100, h:200, item_w:100, item_h:40, line_items:items(" + std::to_string(n) + ")" +
                 extra + "}"));
    }
};

TEST_F(HudListBox, LineItemsBecomeEntriesAndTheLayoutFollowsTheDescription) {
    ZQX3DHudListBox* b = Box(3, ", show_align:2, line_items2:1, onX:function(){}");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Count(), 3);
    EXPECT_EQ(b->iScroller.iPos, 80 * kOne);
    EXPECT_EQ(b->iScroller.iTarget, 80 * kOne);
    EXPECT_EQ(b->iScroller.iScroll, 0);
    EXPECT_EQ(Utf8(b->ItemAt(2)->GetId()), "e2");
    EXPECT_EQ(b->ItemAt(3), nullptr);
    EXPECT_EQ(b->ItemAt(-1), nullptr);
    // Consumed keys are gone from the script object; the rest stay.
    EXPECT_EQ(EvalOn(b, "[typeof it.line_items, typeof it.item_h, it.line_items2, typeof it.onX].join()"),
              "\"undefined,undefined,1,function\"");
    b->Release();

    // A horizontal box centres a short list whatever "show_align" says.
    b = static_cast<ZQX3DHudListBox*>(Make("{type:'listbox', arrange:1, show_align:2, w:200, h:40, item_w:40,"
                                           " item_h:40, line_items:items(3)}"));
    EXPECT_EQ(b->iScroller.iPos, 40 * kOne);
    b->Release();

    // Ten entries scroll over [-200, 0] and start at the first.
    b = Box(10);
    EXPECT_EQ(b->iScroller.iScroll, 1);
    EXPECT_EQ(b->iScroller.iMin, -200 * kOne);
    EXPECT_EQ(b->iScroller.iPos, 0);
    b->Release();
}

TEST_F(HudListBox, ElementsTheFactoryCannotMakeAddNothingAndBadDescriptionsAreRefused) {
    ZQX3DHudListBox* b = static_cast<ZQX3DHudListBox*>(
        Make("{type:'listbox', w:100, h:200, item_h:40, line_items:[1, {type:'gauge'}, null, {type:'shape'}]}"));
    EXPECT_EQ(b->Count(), 1);
    EXPECT_EQ(EvalOn(b, "[it.addItem({type:'gauge'}), it.addItem(5), it.insertItemAt({type:'shape'}, 9),"
                        " it.insertItemAt({type:'shape'}, -1), it.addItems(7), it.count].join()"),
              "\"-1,-1,-1,-1,-1,\"");
    EXPECT_EQ(b->Count(), 1);
    b->Release();
    // "line_items" that is no array makes no entries.
    b = static_cast<ZQX3DHudListBox*>(Make("{type:'listbox', h:200, item_h:40, line_items:{type:'shape'}}"));
    EXPECT_EQ(b->Count(), 0);
    b->Release();
}

TEST_F(HudListBox, ScriptsAddInsertAndRemoveEntries) {
    ZQX3DHudListBox* b = Box(2);
    const std::string got = EvalOn(
        b, "var r = [it.addItem({type:'shape', id:'x'}), it.insertItemAt({type:'shape', id:'y'}, 0)];"
           "it.insertItemsAt([{type:'shape', id:'p'}, 3, {type:'shape', id:'q'}], 1);"
           "var ids = []; for (var i = 0; it.itemAt(i); ++i) ids.push(it.itemAt(i).getId());"
           "r.push(ids.join('')); it.removeItem(0); it.removeItem(99); r.push(it.itemAt(0).getId());"
           "r.push(it.indexOf('e1').getId(), it.indexOf('nope')); r.join()");
    EXPECT_EQ(got, "\"2,0,ypqe0e1x,p,e1,\"");
    EXPECT_EQ(b->Count(), 5);
    EXPECT_EQ(b->iScroller.iScroll, 0);
    EXPECT_EQ(EvalOn(b, "it.addItems([{type:'shape'}, {type:'shape'}]); it.itemAt(6) != null"), "true");
    EXPECT_EQ(b->iScroller.iScroll, 1); // seven of 40 do not fit in 200
    EXPECT_EQ(b->iScroller.iMin, -80 * kOne);
    EXPECT_EQ(EvalOn(b, "it.clearItems(); it.itemAt(0)"), "null");
    EXPECT_EQ(b->iScroller.iScroll, 0);
    b->Release();
}

// An entry's handler run by its own update may remove that entry or clear
// the list: the entry stays alive until its update is done.
TEST_F(HudListBox, AnEntryMayRemoveItselfOrClearTheListFromItsOwnHandler) {
    ZQX3DHudListBox* b = Box(3);
    EXPECT_EQ(EvalOn(b, "var box = it, log = [];"
                        "it.itemAt(0).onFadeDone = function () { log.push('self ' + box.removeItem(0)); };"
                        "it.itemAt(1).onFadeDone = function () { log.push('all ' + box.clearItems()); };"
                        "it.itemAt(0).fadeOut(1, 0); it.itemAt(1).fadeOut(2, 0); 0"),
              "0");
    for (int i = 0; i < 4; ++i)
        b->Update();
    EXPECT_EQ(EvalOn(b, "log.join()"), "\"self 0,all 0\"");
    EXPECT_EQ(b->Count(), 0);
    b->Release();
}

// An entry stands below its list box: neither the box nor an item above it
// may become a child of the entry, or of anything below it (the tree would
// become a cycle that the nesting walks never leave).
TEST_F(HudListBox, AListBoxCannotGoBelowItsOwnEntries) {
    ZQX3DHudListBox* top = Box(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(EvalOn(top, "it.addItem({type:'listbox'}); var a = it.itemAt(0); a.addItem({type:'shape'});"
                          " [a.itemAt(0).appendChild(a), a.itemAt(0).appendChild(it), a.appendChild(it)].join()"),
              "\"-1,-1,-1\"");
    top->Release();
}

TEST_F(HudListBox, StateValuesFlagsAndSideIconsThroughTheScriptClass) {
    ZQX3DHudListBox* b = Box(3, ", item_alpha_down:0.5, item_size_check:1.5");
    EXPECT_EQ(b->iStateAlpha[ZQX3DHudListBox::kDown], kOne / 2);
    EXPECT_EQ(b->iStateSize[ZQX3DHudListBox::kChecked], kOne + kOne / 2);
    b->Release();
    b = Box(3);
    const std::string got = EvalOn(
        b, "var r = [it.getItemStateAlpha(-1, 1), it.getItemStateSize(-1, 2), it.getItemStateSize(-1, 3),"
           " it.getItemStateAlpha(0, 1), it.getItemStateAlpha(0, 4)];"
           "it.setItemStateAlpha(-1, 1, 0.1); it.setItemStateAlpha(1, 1, 0.25); it.setItemStateSize(1, 9, 2);"
           "r.push(it.getItemStateAlpha(-1, 1), it.getItemStateAlpha(1, 1), it.getItemStateSize(1, 9));"
           "r.push(it.setItemEnable(1, 1), it.isItemEnable(1), it.isItemEnable(0), it.setItemEnable(5, 1),"
           " it.isItemEnable(-1));"
           "var s = L.addHudItem({type:'shape', id:'side'});"
           "r.push(it.setSideIcon(1, s), it.getSideIcon(1).getId(), it.getSideIcon(0), it.setSideIcon(2, s),"
           " it.getSideIcon(2));"
           "r.push(it.getShowPos(), it.setShowPos(3), it.isItemShowed(0), it.getDownItemId(), it.getCheckItemId());"
           "r.join()");
    EXPECT_EQ(got, "\"0.75,1.0999908447265625,1,0,0,0.75,0.25,0,0,0,1,-1,-1,0,side,,-1,,0,0,0,-1,-1\"");
    EXPECT_EQ(b->iItems[1]->iDisabled, 1);
    b->Release();
}

TEST_F(HudListBox, CheckingNeedsHotCheckAndStaleIndexesCountAsNone) {
    ZQX3DHudListBox* b = Box(3, ", hot_check:1, hot_item:1");
    EXPECT_EQ(b->iItems[1]->iChecked, 1);
    b->SetCheckItemId(2);
    EXPECT_EQ(b->iItems[1]->iChecked, 0);
    EXPECT_EQ(b->iItems[2]->iChecked, 1);
    b->SetCheckItemId(7); // stored, but names no entry
    EXPECT_EQ(b->GetCheckItemId(), 7);
    ZQXGLRecorder rec;
    b->Render(); // draws in index order, no entry past the end
    EXPECT_EQ(rec.Draws().size(), 3u);
    b->RemoveItem(2);
    b->ClearItems();
    b->SetCheckItemId(0);
    b->iDownItem = 4;
    b->iFingerDown = 1;
    EXPECT_EQ(b->OnTouchEvent(2, 10, 10, 0, 0), 0);
    b->Release();
    // Without "hot_check" the index is kept but nothing is marked.
    b = Box(3, ", hot_item:1");
    EXPECT_EQ(b->iItems[1]->iChecked, 0);
    b->SetCheckItemId(0);
    EXPECT_EQ(b->iItems[0]->iChecked, 0);
    EXPECT_EQ(b->GetCheckItemId(), 0);
    b->Release();
}

TEST_F(HudListBox, ShowItemScrollsAnEntryIntoView) {
    ZQX3DHudListBox* b = Box(10);
    ZQX3DHudScroller& s = b->iScroller;
    b->ShowItem(7); // 280..320 lies beyond 200: its end goes to the bottom
    EXPECT_EQ(s.iTarget, -120 * kOne);
    EXPECT_EQ(s.iMode, ZQX3DHudScroller::kFollow);
    s.iMode = 0;
    b->ShowItem(6); // in view for that target: nothing
    EXPECT_EQ(s.iMode, 0);
    b->ShowItem(-5); // clamped to the first
    EXPECT_EQ(s.iTarget, 0);
    b->ShowItems(8, 5); // clamped to 8 and 9
    EXPECT_EQ(s.iTarget, -200 * kOne);
    b->ShowItems(1, 2);
    EXPECT_EQ(s.iTarget, -40 * kOne);
    b->Release();
}

// A box with no size on its axis shows nothing, scrolls never and takes no press.
TEST_F(HudListBox, NoCellSizeIsHarmless) {
    ZQX3DHudListBox* b = static_cast<ZQX3DHudListBox*>(
        Make("{type:'listbox', w:100, h:200, key:70, ui_event:1, line_items:items(3)}"));
    EXPECT_EQ(b->iScroller.iScroll, 0);
    EXPECT_EQ(b->iScroller.iShowNum, 0);
    ZQXGLRecorder rec;
    b->Render();
    b->Update();
    b->ShowItem(1);
    EXPECT_TRUE(rec.Draws().empty());
    b->OnTouchEvent(0, 10, 10, 0, 1);
    EXPECT_EQ(b->GetDownItemId(), -1);
    b->Release();
}

// ---- Drawing ----

// The red of a draw's colour (the entry's index times 10).
int Red(const ZQXGLDraw& d) {
    return d.iColor[0] >> 8;
}

TEST_F(HudListBox, EntriesDrawInTheirCellsWithTheCheckedOneLast) {
    ZQX3DHudListBox* b = Box(4, ", hot_check:1, hot_item:1, show_align:0");
    b->iPos = ZQXFXVECTOR{10 * kOne, 5 * kOne, 0};
    ZQXGLRecorder rec;
    b->Render();
    ASSERT_EQ(rec.Draws().size(), 4u);
    std::vector<int> order;
    for (const ZQXGLDraw& d : rec.Draws()) order.push_back(Red(d));
    EXPECT_EQ(order, (std::vector<int>{0, 30, 20, 10}));
    // Entry 2 at rest sits at the box's corner plus two cells.
    const ZQXGLDraw& two = rec.Draws()[2];
    EXPECT_EQ(two.iModelView[12], 10 * kOne);
    EXPECT_EQ(two.iModelView[13], 5 * kOne + 80 * kOne);
    // The checked entry eases half way to 1.1 in its first frame, about its cell's centre.
    EXPECT_EQ(b->iItems[1]->iSize, kOne + (72089 - kOne) / 2);
    const ZQXGLDraw& one = rec.Draws()[3];
    const int s = b->iItems[1]->iSize;
    EXPECT_EQ(one.iModelView[0], s);
    EXPECT_NEAR(one.iModelView[13], 5 * kOne + 60 * kOne - ((int64_t(s) * 20 * kOne) >> 16), 2);
    b->Release();
}

TEST_F(HudListBox, AnEntryEasesHalfWayToItsStatesSizeAndAlphaEachFrame) {
    ZQX3DHudListBox* b = Box(2);
    b->iItems[0]->iDown = 1;
    b->iItems[1]->iDisabled = 1;
    b->SetItemStateAlpha(1, ZQX3DHudListBox::kDimmed, kOne / 4);
    ZQXGLRecorder rec;
    b->Render();
    EXPECT_EQ(b->iItems[0]->iSize, kOne - (kOne - 58982) / 2);
    EXPECT_EQ(b->iItems[0]->iAlpha, kOne - kOne / 8);
    EXPECT_EQ(b->iItems[1]->iAlpha, kOne - 3 * kOne / 8);
    EXPECT_EQ(rec.Draws()[1].iColor[3] >> 8, (255 * 5) / 8); // the layer alpha times the entry's
    for (int i = 0; i < 40; ++i) b->Render();
    EXPECT_EQ(b->iItems[0]->iSize, 58982); // from above, the halving arrives
    EXPECT_EQ(b->iItems[0]->iAlpha, 49152);
    b->Release();
}

struct CutCase {
    const char* name;
    int fx;
    int arrange;
    // Rotations expected (angle in 16.16 degrees), and the alpha of the two cut cells.
    int leadAngle, trailAngle;
    int cutAlpha;
};

class HudListBoxCut : public HudListBox, public ::testing::WithParamInterface<CutCase> {};

// Ten cells of 40 in 200 scrolled by 20: the first and the sixth are cut in half.
TEST_P(HudListBoxCut, CellsCutByTheEdgesFadeOrFold) {
    const CutCase& c = GetParam();
    const std::string size = c.arrange ? "w:200, h:100" : "w:100, h:200";
    auto* b = static_cast<ZQX3DHudListBox*>(Make("{type:'listbox', arrange:" + std::to_string(c.arrange) + ", " +
                                                 size + ", item_w:40, item_h:40, show_fx:" + std::to_string(c.fx) +
                                                 ", line_items:items(10)}"));
    b->iScroller.iPos = -20 * kOne;
    ZQXGLRecorder rec;
    b->Render();
    ASSERT_EQ(rec.Draws().size(), 6u); // cells 0 to 5
    const std::vector<ZQXGLCall> turns = rec.Named("glRotatex");
    if (c.fx == 2) {
        ASSERT_EQ(turns.size(), 2u);
        const int64_t x = c.arrange ? 0 : kOne, y = c.arrange ? -kOne : 0;
        EXPECT_EQ(turns[0].iArgs, (std::vector<int64_t>{c.leadAngle, x, y, 0}));
        EXPECT_EQ(turns[1].iArgs, (std::vector<int64_t>{c.trailAngle, x, y, 0}));
    } else {
        EXPECT_TRUE(turns.empty());
    }
    EXPECT_EQ(rec.Draws()[0].iColor[3] >> 8, c.cutAlpha);
    EXPECT_EQ(rec.Draws()[5].iColor[3] >> 8, c.cutAlpha);
    EXPECT_EQ(rec.Draws()[2].iColor[3] >> 8, 255);
    b->Release();
}

const CutCase kCuts[] = {
    {"NoEffect", 0, 0, 0, 0, 255},
    {"Fade", 1, 0, 0, 0, 127},
    {"FoldVertical", 2, 0, -30 * kOne, 30 * kOne, 127},
    {"FoldHorizontal", 2, 1, -30 * kOne, 30 * kOne, 127},
};

INSTANTIATE_TEST_SUITE_P(Cases, HudListBoxCut, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

TEST_F(HudListBox, SideIconsPulseWhileMoreEntriesLieBeyondAndHideUnderAFinger) {
    ZQX3DHudListBox* b = Box(10);
    ZQX3DHudItem* before = Make("{type:'shape', id:'before'}");
    ZQX3DHudItem* after = Make("{type:'shape', id:'after'}");
    b->SetSideIcon(0, before);
    b->SetSideIcon(1, after);
    before->Release();
    after->Release();
    b->Update();
    EXPECT_EQ(before->iDisplay, 0); // at the top: nothing before
    EXPECT_EQ(after->iDisplay, 1);
    EXPECT_EQ(after->iFlash, 2);
    EXPECT_EQ(after->iFlashAlpha, 32678);
    b->iScroller.iPos = -100 * kOne;
    b->Update();
    EXPECT_EQ(before->iDisplay, 1);
    EXPECT_EQ(after->iDisplay, 1);
    b->iFingerDown = 1;
    b->Update();
    EXPECT_EQ(before->iDisplay, 0);
    EXPECT_EQ(after->iDisplay, 0);
    b->iFingerDown = 0;
    b->iScroller.iPos = -200 * kOne + kOne; // one pixel from the end
    b->Update();
    EXPECT_EQ(before->iDisplay, 1);
    EXPECT_EQ(after->iDisplay, 1);
    b->iScroller.iPos = -200 * kOne + kOne - 1;
    b->Update();
    EXPECT_EQ(after->iDisplay, 0);
    b->Release(); // drops its references on the icons
}

} // namespace
