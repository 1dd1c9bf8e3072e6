/*
 * Checks the item tree of the UI through its public calls: linking and unlinking children, focus,
 * display state, lookup, draw order, directional search, click registration and the depth limit.
 * The tests hang named items under the fixture's root and read back return codes, sibling order
 * and the environment's state. Refused calls are checked twice, for their code and for leaving
 * both trees as they were. Removal has two stages: the item is unlinked at once but destroyed in
 * the next update, so several tests compare the count of live items before and after h.Step().
 */
#include "UIFixture.h"

namespace {

class UIItemTree : public UIFixture {
protected:
    // Children of item by name, in sibling order, checked both ways.
    std::string Kids(ZQXUIItem* item) {
        // Walking back from the last child prepends each name, so both strings agree only if the
        // next and previous links describe the same order. The casts require that every child is a
        // TestItem.
        std::string forward, backward;
        for (ZQXUIItem* c = item->FirstChild(); c; c = c->GetNextItem()) {
            EXPECT_EQ(item, c->GetFather());
            forward += static_cast<TestItem*>(c)->name;
        }
        for (ZQXUIItem* c = item->lpLastChild; c; c = c->GetPreItem())
            backward = static_cast<TestItem*>(c)->name + backward;
        EXPECT_EQ(forward, backward);
        return forward;
    }
};

TEST_F(UIItemTree, AppendChildRefusesAnItemThatHasAFather) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(root, Item("b"));
    TestItem* c = Add(a, Item("c"));
    // c still hangs under a, so b must not take it. The checks below show that neither child list
    // nor the father link moved.
    EXPECT_EQ(-1, b->AppendChild(c));
    EXPECT_EQ("c", Kids(a));
    EXPECT_EQ("", Kids(b));
    EXPECT_EQ(a, c->GetFather());
    EXPECT_EQ(-1, b->AppendChild(nullptr));
}

TEST_F(UIItemTree, AppendChildRefusesCycles) {
    TestItem* a = Item("a");
    TestItem* b = Add(a, Item("b"));
    TestItem* c = Add(b, Item("c"));
    EXPECT_EQ(-1, a->AppendChild(a));
    EXPECT_EQ(-1, c->AppendChild(a)); // a has no father, but is c's ancestor
    EXPECT_EQ(-1, b->AppendChild(a));
    EXPECT_EQ(nullptr, a->GetFather());
    // HasChild looks at every level below the item but not at the item itself: a does not contain
    // a, yet it contains its grandchild c.
    EXPECT_EQ(0, a->HasChild(a));
    EXPECT_EQ(1, a->HasChild(c));
    EXPECT_EQ(0, c->HasChild(a));
    // a never got a father, so no tree will let go of it and the test has to.
    a->Release();
}

// The codes tell the refusals apart: -1 for a null reference item or a receiver without children,
// -2 for a reference outside the receiver's tree, and -3 for one that lies below the receiver but
// is not its direct child.
TEST_F(UIItemTree, InsertBeforeResults) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(root, Item("b"));
    TestItem* g = Add(a, Item("g"));
    TestItem* other = Item("o");
    TestItem* x = Item("x");
    EXPECT_EQ(-1, x->InsertBefore(other, a)); // x has no children
    EXPECT_EQ(-1, root->InsertBefore(other, nullptr));
    TestItem* stranger = Item("s");
    EXPECT_EQ(-2, root->InsertBefore(other, stranger));
    EXPECT_EQ(-3, root->InsertBefore(other, g));
    EXPECT_EQ(0, root->InsertBefore(other, a));
    EXPECT_EQ("oab", Kids(root));
    EXPECT_EQ(0, root->InsertBefore(x, b));
    EXPECT_EQ("oaxb", Kids(root));
    // The reference from creating an item stays with the test whether or not the insert succeeded.
    // other and x are in the tree by now and stranger is not, yet all three are released.
    other->Release();
    x->Release();
    stranger->Release();
}

// A child that still has a father, or an ancestor, is refused before it is
// linked anywhere.
TEST_F(UIItemTree, InsertBeforeRefusesAFatheredChildAndCycles) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(root, Item("b"));
    TestItem* c = Add(a, Item("c"));
    TestItem* d = Add(a, Item("d"));
    // Taken before the refused calls and compared after them: a refusal that had already counted a
    // reference on c would show up here. Giving c a child of its own does not change c's count
    // either.
    const int refs = c->iRefCount;
    EXPECT_EQ(-1, b->InsertBefore(c, nullptr));
    // The reference c is a valid child of a here, so the refusal comes from b alone, which still
    // belongs to root.
    EXPECT_EQ(-1, a->InsertBefore(b, c));
    EXPECT_EQ(-1, a->InsertBefore(c, d)); // already a's own child
    EXPECT_EQ(-1, c->InsertBefore(nullptr, nullptr));
    TestItem* e = Add(c, Item("e"));
    EXPECT_EQ(-1, c->InsertBefore(a, e)); // a is c's father
    EXPECT_EQ(refs, c->iRefCount);
    EXPECT_EQ("cd", Kids(a));
    EXPECT_EQ("ab", Kids(root));
}

TEST_F(UIItemTree, RemoveChildKeepsTheItemUntilTheNextUpdate) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(a, Item("b"));
    const int before = TestItem::alive;
    // b has no children, which gives -1. The -2 results below are for an item that is not a direct
    // child, such as the grandchild b, and for null.
    EXPECT_EQ(-1, b->RemoveChild(a));
    EXPECT_EQ(-2, root->RemoveChild(b));
    EXPECT_EQ(-2, root->RemoveChild(nullptr));
    EXPECT_EQ(0, root->RemoveChild(a));
    EXPECT_EQ(nullptr, a->GetFather());
    // The draw index is dropped together with the father link, although the object itself is still
    // alive.
    EXPECT_EQ(-1, a->iQDIndex);
    EXPECT_EQ(before, TestItem::alive);
    h.Step();
    // Two items go, not one: the removed a takes its child b with it.
    EXPECT_EQ(before - 2, TestItem::alive);
}

TEST_F(UIItemTree, RemoveChildTakesTheFocusAlong) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(a, Item("b"));
    // An item must be selectable before it can take the focus, so this comes before SetFocused.
    b->SetCanSelect(1);
    EXPECT_EQ(0, b->SetFocused(1));
    EXPECT_EQ(b, Env()->GetFocusItem());
    // The focus sits on b, one level below the removed item, so removal has to clear it for the
    // whole subtree and not just for a.
    root->RemoveChild(a);
    EXPECT_EQ(nullptr, Env()->GetFocusItem());
    EXPECT_EQ(0, b->GetFocused());
}

// The text read back is not the text that was set: "hide" is stored as 0 and reads "hidden",
// "nothing" is stored as 2 and reads "none". Only state 1, set by "block", counts as visible here.
TEST_F(UIItemTree, DisplayTexts) {
    TestItem* a = Add(root, Item("a"));
    EXPECT_EQ("", Utf8(a->GetDisplayStr()));
    a->SetDisplay(ZQXString("hide"));
    EXPECT_EQ(0, a->GetDisplay());
    EXPECT_EQ("hidden", Utf8(a->GetDisplayStr()));
    a->SetDisplay(ZQXString("nothing"));
    EXPECT_EQ(2, a->GetDisplay());
    EXPECT_EQ("none", Utf8(a->GetDisplayStr()));
    EXPECT_EQ(0, a->GetVisible());
    a->SetDisplay(ZQXString("block"));
    EXPECT_EQ(1, a->GetDisplay());
    EXPECT_EQ(1, a->GetVisible());
}

TEST_F(UIItemTree, UIVisibleNeedsEveryFatherAndTheRootPage) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(a, Item("b"));
    EXPECT_EQ(1, b->GetUIVisible());
    a->SetDisplay(0);
    EXPECT_EQ(0, b->GetUIVisible());
    // No display state was changed on this item. It counts as not visible because no chain of
    // fathers leads from it to the root page.
    TestItem* loose = Item("l");
    EXPECT_EQ(0, loose->GetUIVisible());
    loose->Release();
}

TEST_F(UIItemTree, LookupByIdAndName) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(a, Item("b"));
    TestItem* c = Add(root, Item("c"));
    a->SetName(ZQXString("n"));
    b->SetId(ZQXString("x"));
    b->SetName(ZQXString("n"));
    c->SetId(ZQXString("x"));
    c->SetName(ZQXString("n"));
    // b and c share the id. The search finishes a's subtree before it reaches a's sibling c, so
    // the deeper b is found first.
    EXPECT_EQ(b, root->GetItemById(ZQXString("x"))); // depth first
    EXPECT_EQ(nullptr, root->GetItemById(ZQXString("y")));
    ZQXVector found;
    // The result is the number of matches, and the vector receives them in the same depth-first
    // order, a father before its children.
    EXPECT_EQ(3, root->GetItemsByName(ZQXString("n"), found));
    EXPECT_EQ(a, found[0]);
    EXPECT_EQ(b, found[1]);
    EXPECT_EQ(c, found[2]);
}

TEST_F(UIItemTree, TreeModePassesDownWithTheDrawIndex) {
    TestItem* a = Add(root, Item("a"));
    // Set before the draw list is built, since that build hands the mode and the draw index down
    // to the descendants.
    a->iTreeMode = 1;
    TestItem* b = Add(a, Item("b"));
    TestItem* c = Add(b, Item("c"));
    Env()->BuildQDList();
    Env()->CheckAndBuildQDList();
    EXPECT_EQ(1, c->iCurTreeMode);
    EXPECT_EQ(a->iQDIndex, c->iQDIndex);
    EXPECT_EQ(a->iQDIndex, b->iQDIndex);
    // One single record for a's whole subtree.
    int records = 0;
    // Each record adds 1 if it belongs to b or c. A sum of 0 means both are drawn through a's
    // record and have none of their own.
    for (int i = 0; i < Env()->iQDList.Num(); ++i)
        records += Env()->iQDList[i].lpItem == b || Env()->iQDList[i].lpItem == c;
    EXPECT_EQ(0, records);
}

// A vertical search from a reference above two items straight below it:
// 10 pixels down scores 2560, 40 pixels down 10240; the nearer wins.
TEST_F(UIItemTree, DirectionalSearchScores) {
    TestItem* far = Add(root, Item("far", 0, 50, 10, 10));
    // Distance is taken from top edge to top edge: 20 - 10 = 10, times 256 is 2560, although the
    // reference's bottom edge at 20 already touches this item.
    TestItem* near = Add(root, Item("near", 0, 20, 10, 10));
    ZQXUIDitFind find;
    find.iRef = ZQXRect(0, 10, 10, 10);
    find.iDy = 1;
    EXPECT_EQ(near, root->GetItemByDit(find));
    EXPECT_EQ(2560, find.iBest);
    far->SetDisplay(0);
    near->SetDisplay(0);
    // A fresh search record is needed because the first one still holds near and its score as the
    // best so far.
    ZQXUIDitFind none;
    none.iRef = find.iRef;
    none.iDy = 1;
    EXPECT_EQ(nullptr, root->GetItemByDit(none)); // hidden items are skipped
}

// Being out of line costs less than being further away: side wins with 2660 although it lies 100
// pixels to the right, because below is twice as far down.
TEST_F(UIItemTree, DirectionalSearchPenalisesItemsOutOfLine) {
    Add(root, Item("side", 100, 20, 10, 10));
    TestItem* below = Add(root, Item("below", 0, 30, 10, 10));
    ZQXUIDitFind find;
    find.iRef = ZQXRect(0, 10, 10, 10);
    find.iDy = 1;
    find.iSelectableOnly = 0;
    root->GetItemByDit(find);
    // side: 10 * 256 + 100 (no overlap) = 2660; below: 20 * 256 = 5120.
    EXPECT_EQ(2660, find.iBest);
    ZQXUIDitFind right;
    right.iRef = ZQXRect(0, 30, 10, 10);
    right.iDx = 1;
    root->GetItemByDit(right);
    // below has the same rectangle as the reference, so it is no step to the right and must not be
    // chosen.
    EXPECT_NE(below, right.lpBest);
    // The weights differ by axis. Going right, the distance counts once and the offset between
    // rows four times, 100 + 40 = 140, whereas going down multiplies the distance by 256.
    EXPECT_EQ(100 + 4 * 10, right.iBest); // side: dx 100, rows apart by 10
}

// Being selectable and having a click handler share one entry: setting both still gives 1, and the
// entry goes only when the second of the two is cleared.
TEST_F(UIItemTree, ClickRegistrationFollowsSelectAndOnClick) {
    TestItem* a = Add(root, Item("a"));
    EXPECT_EQ(0, Env()->iClickItems.Num());
    a->SetCanSelect(1);
    a->SetHasOnClick(1);
    EXPECT_EQ(1, Env()->iClickItems.Num());
    a->SetCanSelect(0);
    EXPECT_EQ(1, Env()->iClickItems.Num());
    a->SetHasOnClick(0);
    EXPECT_EQ(0, Env()->iClickItems.Num());
}

// An item created and never attached loses its click registration and goes
// at the next update.
TEST_F(UIItemTree, ReleasedItemsLoseTheirRelations) {
    TestItem* a = Add(root, Item("a"));
    a->SetCanSelect(1);
    root->RemoveChild(a);
    // Removal alone leaves the registration in place; it disappears in the same update that
    // destroys the item.
    EXPECT_EQ(1, Env()->iClickItems.Num());
    const int before = TestItem::alive;
    h.Step();
    EXPECT_EQ(0, Env()->iClickItems.Num());
    EXPECT_EQ(before - 1, TestItem::alive);
}

TEST_F(UIItemTree, FocusNeedsASelectableItemAndCallsOnFocus) {
    TestItem* a = Add(root, Item("a"));
    EXPECT_EQ(-1, Env()->FocusItem(a));
    EXPECT_EQ(-2, Env()->FocusItem(nullptr));
    ZQXUIDiv* d = Add(root, Div());
    d->SetCanSelect(1);
    ASSERT_NE("<error>", h.Eval("var seen = []; true"));
    // The rooted handles keep the object and the function valid if the engine collects garbage
    // during the Eval and property calls below.
    JS::RootedObject self(CX(), d->GetJSObject(1));
    JS::RootedValue f(CX());
    ASSERT_TRUE(h.Eval("(function(on, other) { seen.push(on, other === null); })", &f));
    ASSERT_TRUE(JS_SetProperty(CX(), self, "onFocus", f));
    d->SetFocused(1);
    d->SetFocused(0);
    // The handler ran twice, with 1 on gaining and 0 on losing the focus. Each time the other item
    // was null, as no second item was involved.
    EXPECT_EQ("\"1,true,0,true\"", h.Eval("String(seen)"));
}

TEST_F(UIItemTree, FocusOutsideTheTopDialogIsRemembered) {
    TestPage* dialog = new TestPage(Env());
    dialog->mode = ZQXUIPage::MODE_DIALOG;
    Add(root, dialog);
    root->mode = ZQXUIPage::MODE_PAGE;
    TestItem* under = Add(root, Item("u"));
    under->SetCanSelect(1);
    // The dialog becomes the top page in this step; the assertion below confirms it before the
    // focus is tried.
    h.Step();
    ASSERT_EQ(dialog, Env()->GetTopPage());
    LogCapture log;
    // The call reports 0 although the focus does not move: the item is kept in its own page's
    // oldHotItem instead.
    EXPECT_EQ(0, Env()->FocusItem(under));
    EXPECT_EQ(nullptr, Env()->GetFocusItem());
    EXPECT_EQ(under, root->oldHotItem);
    EXPECT_EQ(1u, log.Count("Item is not on TOPUI!"));
}

// Depth counts from the tree's root (level 1). A chain that would reach past
// the limit is refused whole, whether it is attached at its top or grown at
// its bottom.
TEST_F(UIItemTree, TreesStayWithinTheDepthLimit) {
    LogCapture log;
    const int limit = ZQXGenUIEnv::kMaxItemDepth;
    ZQXUIItem* bottom = root;
    // root is level 1, so the loop adds limit - 1 items and leaves bottom exactly on the last
    // allowed level.
    for (int level = 2; level <= limit; ++level)
        bottom = Add(bottom, Item("d"));
    TestItem* extra = Item("x");
    EXPECT_EQ(-4, bottom->AppendChild(extra));
    EXPECT_EQ(nullptr, extra->GetFather());
    EXPECT_EQ(1u, log.Count("Items nested deeper than"));

    // A detached chain of three goes under level limit-3, not one deeper.
    TestItem* top = Item("t");
    Add(Add(top, Item("u")), Item("v"));
    // holder is on level limit - 2, so a chain of three would end on limit + 1 and is refused.
    // Under holder's father it ends on the limit itself and fits.
    ZQXUIItem* holder = bottom->GetFather()->GetFather();
    EXPECT_EQ(-4, holder->AppendChild(top));
    EXPECT_EQ(0, holder->GetFather()->AppendChild(top));
    // Beside the bottom item: one level fits, two do not.
    ZQXUIItem* mid = bottom->GetFather();
    TestItem* pair = Item("p");
    Add(pair, Item("q"));
    EXPECT_EQ(-4, mid->InsertBefore(pair, bottom));
    TestItem* single = Item("s");
    EXPECT_EQ(0, mid->InsertBefore(single, bottom));
    // One line for each refusal: extra, top under holder, and pair. The two accepted calls add
    // none.
    EXPECT_EQ(3u, log.Count("Items nested deeper than"));
    for (TestItem* it : {extra, top, pair, single})
        it->Release();
}

} // namespace
