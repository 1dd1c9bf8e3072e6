// The page item through its handlers: modes, clamping, smooth scrolling,
// drag, key navigation, attributes and the page binding's small methods.
#include "UIFixture.h"
#include "ZQXDate.h"
#include "ZQXImage.h"

namespace {

// Puts a page of 320 by 1000 under the root, taller than the 480-pixel view, so that it has room
// to scroll. Scripts reach it as pg, and its onScroll handler collects each reported code in
// scrolls.
class UIPageItem : public UIFixture {
protected:
    ZQXUIPage* page = nullptr;
    int selectables = 0; // named s0, s1, ... in order
    void SetUp() override {
        UIFixture::SetUp();
        page = Add(root, ZQXUIPage::Create(h.env));
        // Automatic placement is switched off so that layout does not move the page away from the
        // positions the tests set.
        page->iAutoX = page->iAutoY = 0;
        page->SetSize(320, 1000);
        // Pages scroll as they leave their subtree while drawing: give it one.
        Add(page, Item("content", 0, 0, 10, 10));
        // pg is looked up as the first child of the body, so the page has to be added before
        // anything else.
        h.Eval("var scrolls = []; var pg = UIBody.getFirstChild();"
               "pg.onScroll = function(r) { scrolls.push(r); };");
    }
    // Returns the codes since the last call and empties the list. A null code joins as an empty
    // string, so a finished scroll shows up as a trailing comma. The quotes in the expected texts
    // come from Eval.
    std::string Scrolls() {
        const std::string s = h.Eval("scrolls.join(',')");
        h.Eval("scrolls = [];");
        return s;
    }
    ZQXUIDiv* Selectable(int x, int y) {
        ZQXUIDiv* d = Add(page, ZQXUIDiv::Create(h.env));
        d->iAutoX = d->iAutoY = 0;
        d->SetPos(x, y);
        d->SetSize(40, 30);
        d->SetCanSelect(1);
        // The ids follow the order of creation, so scripts can find the first item as s0, the
        // second as s1 and so on.
        d->SetId(ZQXString(("s" + std::to_string(selectables++)).c_str()));
        return d;
    }
};

TEST_F(UIPageItem, ModesZeroAndTwoIgnoreKeysDragsAndTargets) {
    for (int mode : {ZQXUIPage::MODE_UI, ZQXUIPage::MODE_DIALOG}) {
        page->SetPageMode(mode);
        EXPECT_EQ(0, page->OnKeyEvent(0, -2));
        // The first argument is the kind of pen event: 0 presses, 1 moves and 2 releases.
        page->OnPenEvent(0, 10, 10, 0);
        page->OnPenEvent(1, 10, 100, 0);
        page->SetTgtPos(ZQXPoint(0, -300));
        h.Step(3);
        EXPECT_EQ(0, page->iPos.y) << mode;
        EXPECT_EQ(0, page->iScrolling);
    }
    EXPECT_EQ("\"\"", h.Eval("scrolls.join(',')"));
}

TEST_F(UIPageItem, ClampingKeepsThePageOverItsView) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    page->SetPos(ZQXPoint(0, 100));
    EXPECT_EQ(0, page->iPos.y);
    page->SetPos(ZQXPoint(-50, -5000));
    EXPECT_EQ(0, page->iPos.x); // not wider than its view
    // y may run from 480 - 1000 = -520, where the page's bottom edge meets the view's, up to 0.
    EXPECT_EQ(480 - 1000, page->iPos.y);
    page->SetSize(320, 200); // smaller than the view: stays at 0
    page->SetTgtPos(ZQXPoint(0, -100));
    EXPECT_EQ(0, page->iTgtPos.y);
}

// Each drawn frame halves the distance; the end is told with null.
TEST_F(UIPageItem, SmoothScrollRunsWhileDrawing) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    // Drops any codes reported while the page was being set up, so the next check sees the new
    // target alone.
    Scrolls();
    page->SetTgtPos(ZQXPoint(0, -100));
    EXPECT_EQ("\"2\"", Scrolls());
    std::vector<int> ys;
    for (int i = 0; i < 10 && page->iScrolling; ++i) {
        h.Step();
        ys.push_back(page->iPos.y);
    }
    // The rest of 100 is halved with rounding. The seventh frame no longer moves the page, which
    // ends the scroll at -99, one pixel short of the target.
    EXPECT_EQ((std::vector<int>{-50, -75, -88, -94, -97, -99, -99}), ys);
    EXPECT_EQ(0, page->iScrolling);
    // 1 for each of the six frames that moved, then null for the end, which leaves the last comma.
    EXPECT_EQ("\"1,1,1,1,1,1,\"", Scrolls());
}

TEST_F(UIPageItem, DragScrollsVerticallyWithAcceleration) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    // Starts between the limits of -520 and 0, so that neither direction of the drag is clamped.
    page->SetPos(ZQXPoint(0, -400));
    page->OnPenEvent(0, 100, 100, 0);
    page->OnPenEvent(1, 130, 140, 0);
    // 40 pixels down move the target by 45. The 30 pixels sideways are ignored, as the next check
    // shows.
    EXPECT_EQ(-400 + 45, page->iTgtPos.y);
    EXPECT_EQ(0, page->iTgtPos.x);
    page->OnPenEvent(1, 100, 200, 0);
    // Counted from the press at 100 and not from the last move: 100 pixels down give 195 on top of
    // the starting -400.
    EXPECT_EQ(-400 + 195, page->iTgtPos.y);
    page->OnPenEvent(1, 100, 70, 0); // 30 up: no acceleration
    EXPECT_EQ(-430, page->iTgtPos.y);
    page->OnPenEvent(2, 100, 70, 0);
    page->OnPenEvent(1, 100, 300, 0); // no longer dragging
    EXPECT_EQ(-430, page->iTgtPos.y);
    // The view ends at 480, so a press at 600 starts no drag and the move after it has no effect.
    page->OnPenEvent(0, 100, 600, 0); // below the view: no drag
    page->OnPenEvent(1, 100, 700, 0);
    EXPECT_EQ(-430, page->iTgtPos.y);
    EXPECT_EQ(0, page->OnPenEvent(2, 0, 0, 0));
}

TEST_F(UIPageItem, ArrowDownWithNothingToFocusScrollsBy50) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    page->SetPos(ZQXPoint(0, -200));
    Scrolls();
    // Key -2 is the down arrow. No selectable item exists, so the page scrolls 50 further instead,
    // and the result 1 says the key was used.
    EXPECT_EQ(1, page->OnKeyEvent(0, -2));
    EXPECT_EQ(-250, page->iTgtPos.y);
    EXPECT_EQ("\"2,0\"", Scrolls());
    // Event kind 1 is the release of a key; the press has already done the move.
    EXPECT_EQ(0, page->OnKeyEvent(1, -2)); // key up does not move
    EXPECT_EQ(0, page->OnKeyEvent(0, 7));
}

TEST_F(UIPageItem, ArrowsMoveTheFocusBetweenVisibleItems) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    ZQXUIDiv* a = Selectable(10, 10);
    ZQXUIDiv* b = Selectable(10, 100);
    h.Step();
    ASSERT_EQ(0, Env()->FocusItem(a));
    EXPECT_EQ(1, page->OnKeyEvent(0, -2));
    EXPECT_EQ(b, Env()->GetFocusItem());
    // The page also records where the focus went: 100 is b's y.
    EXPECT_EQ(100, page->iLastFocus.y);
    // Key -1 goes up. Event kind 2 moves the focus just as a press does.
    EXPECT_EQ(1, page->OnKeyEvent(2, -1));
    EXPECT_EQ(a, Env()->GetFocusItem());
}

TEST_F(UIPageItem, GetNeighborChoosesTheNextItem) {
    page->SetPageMode(ZQXUIPage::MODE_HOVER);
    ZQXUIDiv* a = Selectable(10, 10);
    ZQXUIDiv* far = Selectable(200, 10);
    // This third item is nearer to a than far is. It is there to show that the script's answer
    // overrides the choice by distance.
    Selectable(50, 10);
    h.Step();
    ASSERT_EQ(0, Env()->FocusItem(a));
    h.Eval("var asked = []; var target = pg.getElementById('s1');"
           "pg.getElementById('s0').getNeighbor = function(d) { asked.push(d); return target; };");
    EXPECT_EQ(1, page->OnKeyEvent(0, -4));
    EXPECT_EQ(far, Env()->GetFocusItem());
    // The handler is asked once and gets the direction as 3 for key -4, not the key code itself.
    EXPECT_EQ("\"3\"", h.Eval("asked.join(',')"));
    EXPECT_EQ(0, page->iTgtPos.y); // hover pages do not scroll
}

TEST_F(UIPageItem, SelectKeyClicksTheFocusedItemOnRelease) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    ZQXUIDiv* a = Selectable(10, 10);
    h.Step();
    EXPECT_EQ(0, page->OnKeyEvent(0, -5)); // nothing focused
    ASSERT_EQ(0, Env()->FocusItem(a));
    h.Eval("var clicks = 0; pg.getElementById('s0').onClick = function() { ++clicks; };");
    // The press is reported as used but does not click yet; onClick runs on the release, event
    // kind 1.
    EXPECT_EQ(1, page->OnKeyEvent(0, -5));
    EXPECT_EQ("0", h.Eval("clicks"));
    EXPECT_EQ(1, page->OnKeyEvent(1, -5));
    EXPECT_EQ("1", h.Eval("clicks"));
}

TEST_F(UIPageItem, ShowItemScrollsJustEnough) {
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    ZQXUIDiv* low = Selectable(10, 600);
    EXPECT_EQ(0, page->ShowItem(low));
    // The item ends at 630 and 20 more pixels are kept free below it, so the page moves up by 650
    // - 480 = 170.
    EXPECT_EQ(480 - (600 + 30 + 20), page->iTgtPos.y);
    // root is the page's father and does not lie inside it, so there is nothing to scroll to.
    EXPECT_EQ(-1, page->ShowItem(root));
    page->SetPos(ZQXPoint(0, -400));
    EXPECT_EQ(0, page->ScrollToItem(low));
    EXPECT_EQ(-520, page->iTgtPos.y); // clamped
}

TEST_F(UIPageItem, AttributesAndModeWords) {
    // The attribute accepts "Page" with a capital, unlike setPageMode below, where "Dialog" is not
    // recognised and the mode falls back to "ui".
    h.Eval("pg.applyCSS({ page_mode: 'Page', focus_size: [1, 2, 3, 4], focus_outer: [5, 6, 7, 8],"
           " focus_image: ['f.png', 2, 9], focus_image2: 'g.png' });");
    EXPECT_EQ(ZQXUIPage::MODE_PAGE, page->GetPageMode());
    EXPECT_EQ(6, page->iFocusOuter.y);
    EXPECT_EQ(4, page->iFocusSize.height);
    ASSERT_NE(nullptr, h.resLib->Find("res://app/f.png"));
    // The name is resolved against the application's folder, and the page holds one lock on the
    // picture.
    EXPECT_EQ(1, h.resLib->Find("res://app/f.png")->locks);
    EXPECT_EQ("\"page\"", h.Eval("pg.getPageMode()"));
    h.Eval("pg.setPageMode('Dialog')");
    EXPECT_EQ("\"ui\"", h.Eval("pg.getPageMode()"));
    h.Eval("pg.setPageMode('dialog')");
    EXPECT_EQ("\"dialog\"", h.Eval("pg.getPageMode()"));
    h.Eval("pg.setPageMode('hover')");
    EXPECT_EQ("\"hover\"", h.Eval("pg.getPageMode()"));
    // A missing argument falls back to "ui" as an unknown word does. The mode was "hover" before,
    // so the change is real.
    h.Eval("pg.setPageMode()");
    EXPECT_EQ("\"ui\"", h.Eval("pg.getPageMode()"));
}

// A focused item narrower than 16 pixels gets a 16-pixel frame, centred.
TEST_F(UIPageItem, FocusFrameAroundTheFocusedItemOfTheTopPage) {
    ZQXScopedClock clock(2000);
    h.Eval("pg.applyCSS({ page_mode: 'page', focus_image: 'f.png', focus_image2: 'g.png' });");
    // The fake library does not answer by itself, so both pictures are delivered by hand before
    // the frame can be drawn.
    for (const char* url : {"res://app/f.png", "res://app/g.png"}) {
        ZQXRawImage* pic = ZQXRawImage::Create();
        pic->Reset(4, 4, ZQXImage::ARGB8888, 0);
        h.resLib->Complete(url, pic);
        // Gives up the test's own reference from Create once the picture has been handed over.
        pic->Release();
    }
    ZQXUIDiv* a = Selectable(50, 40);
    a->SetSize(10, 30);
    page->SetPageMode(ZQXUIPage::MODE_PAGE);
    h.Step();
    ASSERT_EQ(page, Env()->GetTopPage());
    ASSERT_EQ(0, Env()->FocusItem(a));
    h.Step();
    const std::vector<std::string> frames = h.recorder->Of("Draw3x3Image");
    ASSERT_FALSE(frames.empty());
    // The missing 6 pixels are split between both sides: x is 50 - 3 = 47 and the width 16. The
    // height of 30 is kept.
    EXPECT_EQ("Draw3x3Image 47 40 16 30 0 0 0 0", frames.back());
}

TEST_F(UIPageItem, PageMethodsWithoutALoad) {
    EXPECT_EQ("null", h.Eval("pg.getHost()"));
    EXPECT_EQ("null", h.Eval("pg.getCookie('a')")); // no domain before a load
    EXPECT_EQ("null", h.Eval("pg.getSession()"));
    EXPECT_EQ("null", h.Eval("pg.getCookieURI()"));
    EXPECT_EQ("null", h.Eval("pg.pageBack()"));
    EXPECT_EQ("null", h.Eval("pg.createItemByType(3)"));
    // Called on a plain object that is no page, the method returns something falsy and does not
    // throw, so the fallback text comes out.
    EXPECT_EQ("\"ui\"", h.Eval("ZQXUIPage.getPageMode.call({}) || 'ui'"));
}

} // namespace
