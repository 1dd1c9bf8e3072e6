/*
 * Checks the flat draw list that the environment builds from its item tree, and the walk over that
 * list which paints a frame. Spy divisions and test items write to one shared log, so a test
 * changes the tree, calls Draw() and compares the order and origins it returns. Records() looks at
 * the list itself instead and needs Rebuild() first if the tree has changed. Hooks that run in the
 * middle of a paint stand in for script that hides, moves, adds or removes items while the walk is
 * under way.
 */
#include <functional>

#include "UIFixture.h"

namespace {

// A division that logs its painting and container calls and may run a
// hook while it paints (the way script callbacks run during a frame).
class SpyDiv : public ZQXUIDiv {
public:
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onPaint;
    SpyDiv(ZQXGenUIEnv* env, const std::string& n, std::vector<std::string>* l) : ZQXUIDiv(env), name(n), log(l) {
        iAutoX = iAutoY = 0;
    }
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override {
        log->push_back(name + " " + std::to_string(origin.x) + "," + std::to_string(origin.y));
        if (onPaint) {
            // The hook is taken out of the member before it runs, so it fires for one paint only.
            // A second Draw() therefore shows the effect of the change without repeating it.
            auto hook = onPaint;
            onPaint = nullptr;
            hook();
        }
        return ZQXUIDiv::Paint(canvas, origin);
    }
    // Runs after the division's own Paint() and before its children are painted, so a log reads "A
    // 5,6|enter A|...|exit A". A division in tree mode is painted without this pair of calls.
    int EnterCQD(ZQXCanvas* canvas, ZQXPoint& origin) override {
        log->push_back("enter " + name);
        return ZQXUIDiv::EnterCQD(canvas, origin);
    }
    int ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin) override {
        log->push_back("exit " + name);
        return ZQXUIDiv::ExitCQD(canvas, origin);
    }
};

class UIDrawList : public UIFixture {
protected:
    SpyDiv* Spy(ZQXUIItem* father, const std::string& name, int x = 0, int y = 0) {
        SpyDiv* d = Add(father, new SpyDiv(Env(), name, &painted));
        d->SetPos(x, y);
        d->SetSize(10, 10);
        return d;
    }
    // Brings the list up to date without painting, for tests that read the records or need them in
    // place before they move items.
    void Rebuild() {
        Env()->BuildQDList();
        Env()->CheckAndBuildQDList();
    }
    std::string Names(const std::vector<std::string>& log) {
        std::string s;
        for (const std::string& l : log)
            s += (s.empty() ? "" : "|") + l;
        return s;
    }
    std::string Draw() {
        // Clearing the log first makes each result cover one frame. Tests that change the tree and
        // call this at once rely on the environment rebuilding a stale list before it walks it.
        painted.clear();
        Env()->Draw(h.recorder);
        return Names(painted);
    }
    // The list as "kind:item:pair:own" records, with each item's draw index
    // checked against its first record.
    std::string Records() {
        std::string s;
        const ZQXQDList& list = Env()->iQDList;
        for (int i = 0; i < list.Num(); ++i) {
            const ZQXQDStub& r = list[i];
            std::string n = "root";
            if (auto* spy = dynamic_cast<SpyDiv*>(r.lpItem)) n = spy->name;
            if (auto* item = dynamic_cast<TestItem*>(r.lpItem)) n = item->name;
            s += std::to_string(r.iKind) + ":" + n + ":" + std::to_string(r.iPair) + ":" + std::to_string(r.iIndex) + " ";
            // An exit record names the same item as its enter record, and the item's draw index
            // belongs to the enter record: A below has index 1, although its exit record stands at
            // 4.
            if (r.iKind != ZQXQDStub::KIND_EXIT) {
                EXPECT_EQ(i, r.lpItem->iQDIndex) << n;
            }
        }
        return s;
    }
};

TEST_F(UIDrawList, RecordsBracketItemsWithChildren) {
    root->SetSize(100, 100);
    SpyDiv* a = Spy(root, "A");
    Add(a, Item("a1"));
    Add(a, Item("a2"));
    Add(root, Item("B"));
    Rebuild();
    // Kind 1 enters a container, 2 leaves it and 0 is an item without children. Enter and exit
    // point at each other: A enters at 1 with pair 4 and leaves at 4 with pair 1, while a leaf has
    // pair -1.
    EXPECT_EQ("1:root:6:0 1:A:4:1 0:a1:-1:2 0:a2:-1:3 2:A:1:4 0:B:-1:5 2:root:0:6 ", Records());
}

TEST_F(UIDrawList, PaintsInTreeOrderWithOriginsAndMargins) {
    SpyDiv* a = Spy(root, "A", 5, 6);
    a->iMargins = ZQXRect(1, 2, 0, 0);
    Add(a, Item("a1", 10, 20));
    Add(root, Item("B", 3, 4));
    // The margins shift the children, not the division itself: a1 is painted at 5+1+10 = 16 and
    // 6+2+20 = 28.
    EXPECT_EQ("root 0,0|A 5,6|enter A|a1 16,28|exit A|B 3,4", Draw());
}

TEST_F(UIDrawList, YSortDrawsByLowerEdgeWithAnExchangeSort) {
    SpyDiv* a = Spy(root, "A");
    a->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    // With lower edges 50, 30, 30 the first place is exchanged with the second item, then the
    // middle place with the third, giving 30, 30, 50. Equal edges are not exchanged, but an
    // exchange over a distance can still reverse equals, as B shows below; a stable sort would
    // change that result.
    Add(a, Item("first", 0, 40));  // lower edge 50
    Add(a, Item("second", 0, 20)); // 30
    Add(a, Item("third", 0, 20));  // 30
    EXPECT_EQ("root 0,0|A 0,0|enter A|second 0,20|third 0,20|first 0,40|exit A", Draw());

    SpyDiv* b = Spy(root, "B");
    b->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    Add(b, Item("1", 0, 10)); // 20
    Add(b, Item("2", 0, 10)); // 20
    Add(b, Item("3", 0, 0));  // 10: exchanged with the first, so 2 stays before 1
    a->SetDisplay(0);
    EXPECT_EQ("root 0,0|B 0,0|enter B|3 0,0|2 0,10|1 0,10|exit B", Draw());
}

TEST_F(UIDrawList, NestedYSortedContainersDrawTheirOwnChildren) {
    SpyDiv* a = Spy(root, "A");
    a->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    // The inner container is sorted in A as one unit with lower edge 50+10 = 60, so it comes after
    // "top" with 10. Its own children are then sorted among themselves.
    SpyDiv* inner = Spy(a, "I", 0, 50);
    inner->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    Add(inner, Item("i1", 0, 5));
    Add(inner, Item("i2", 0, 0));
    Add(a, Item("top", 0, 0));
    EXPECT_EQ("root 0,0|A 0,0|enter A|top 0,0|I 0,50|enter I|i2 0,50|i1 0,55|exit I|exit A", Draw());
}

TEST_F(UIDrawList, HiddenSubtreesAreSkippedWhole) {
    SpyDiv* a = Spy(root, "A");
    Add(a, Item("a1"));
    Add(root, Item("B"));
    a->SetDisplay(0);
    EXPECT_EQ("root 0,0|B 0,0", Draw());
}

TEST_F(UIDrawList, MirrorPaintsAboutTheMiddleOfTheScreen) {
    Add(root, Item("m", 0, 0, 20, 10));
    Env()->SetMirror(1);
    // The screen is 320 wide, so an item of width 20 at x 0 lands at 320-0-20 = 300; y stays as it
    // is.
    EXPECT_EQ("root 0,0|m 300,0", Draw());
}

TEST_F(UIDrawList, TreeModeDrawsTheWholeSubtreeFromOneRecord) {
    SpyDiv* a = Spy(root, "A", 5, 5);
    a->iTreeMode = 1;
    Add(a, Item("a1", 1, 1));
    SpyDiv* b = Spy(a, "B", 2, 2);
    Add(b, Item("b1", 1, 1));
    EXPECT_EQ("root 0,0|A 5,5|a1 6,6|B 7,7|b1 8,8", Draw());
    // B has no record of its own in tree mode and shares the draw index of A, whose single record
    // paints them both.
    EXPECT_EQ(a->iQDIndex, b->iQDIndex);
}

TEST_F(UIDrawList, TheLastDialogOrHoverPageIsTheTopPage) {
    TestPage* p2 = Add(root, new TestPage(Env()));
    p2->mode = ZQXUIPage::MODE_DIALOG;
    TestPage* p1 = Add(root, new TestPage(Env()));
    p1->mode = ZQXUIPage::MODE_PAGE;
    Rebuild();
    // The later page wins here although the earlier one is a dialog. topCalls notes 1 when a page
    // becomes the top page and 0 when it stops being it; hiding p1 passes the place to p2 without
    // a call to Rebuild().
    EXPECT_EQ(p1, Env()->GetTopPage());
    EXPECT_EQ(std::vector<int>{1}, p1->topCalls);
    EXPECT_TRUE(p2->topCalls.empty());
    p1->SetDisplay(0);
    EXPECT_EQ(p2, Env()->GetTopPage());
    EXPECT_EQ((std::vector<int>{1, 0}), p1->topCalls);
    EXPECT_EQ(std::vector<int>{1}, p2->topCalls);
}

TEST_F(UIDrawList, KeyBlockingDivisionsAreFoundByTheSameScan) {
    SpyDiv* a = Spy(root, "A");
    SpyDiv* b = Spy(root, "B");
    a->SetKeyBlock(1);
    EXPECT_EQ(a, Env()->GetKeyBlockDiv());
    b->SetKeyBlock(1);
    EXPECT_EQ(b, Env()->GetKeyBlockDiv());
    root->RemoveChild(b);
    EXPECT_EQ(a, Env()->GetKeyBlockDiv());
}

// A container hidden by a script while its children paint: the walk goes
// on to the end, and the container that was entered is left exactly once.
TEST_F(UIDrawList, HidingAnEnteredContainerStillLeavesIt) {
    SpyDiv* a = Spy(root, "A");
    SpyDiv* child = Spy(a, "c");
    Add(root, Item("B"));
    child->onPaint = [a] { a->SetDisplay(0); };
    EXPECT_EQ("root 0,0|A 0,0|enter A|c 0,0|exit A|B 0,0", Draw());
    EXPECT_EQ("root 0,0|B 0,0", Draw());
}

// Scripts running while the list is walked cannot rebuild it under the
// walk: the rebuild waits for the next frame.
TEST_F(UIDrawList, RebuildsWaitUntilTheWalkIsOver) {
    SpyDiv* a = Spy(root, "A");
    SpyDiv* b = Spy(root, "B");
    Add(b, Item("b1"));
    const int before = TestItem::alive;
    a->onPaint = [this, b] {
        // The removed division is still painted in this walk, so it and b1 must stay alive until
        // the walk is over. They are released in the next frame, where the count of living items
        // drops by one.
        root->RemoveChild(b);
        EXPECT_EQ(0, Env()->CheckAndBuildQDList());
        Env()->SeekTopUI();
    };
    EXPECT_EQ("root 0,0|A 0,0|B 0,0|enter B|b1 0,0|exit B", Draw());
    EXPECT_EQ(1, Env()->iQDDirty);
    h.Step();
    EXPECT_EQ(before - 1, TestItem::alive);
    EXPECT_EQ("root 0,0|A 0,0", Draw());
}

// A child appended to a y-sorted container during the walk carries its
// father's draw index: it is not drawn until the list is rebuilt.
TEST_F(UIDrawList, ChildrenAddedDuringAYSortedWalkWaitForTheRebuild) {
    SpyDiv* a = Spy(root, "A");
    a->SetFlag(ZQXUILayoutable::FLAG_YSORT);
    SpyDiv* first = Spy(a, "f");
    first->onPaint = [this, a] { Add(a, Item("new")); };
    EXPECT_EQ("root 0,0|A 0,0|enter A|f 0,0|exit A", Draw());
    EXPECT_EQ("root 0,0|A 0,0|enter A|f 0,0|new 0,0|exit A", Draw());
}

// Moving children reorders their records in place: the list matches a
// fresh rebuild, pair indices included.
TEST_F(UIDrawList, MovingChildrenRenumbersTheRecords) {
    SpyDiv* a = Spy(root, "A");
    Add(a, Item("a1"));
    Add(a, Item("a2"));
    TestItem* b = Add(root, Item("B"));
    SpyDiv* c = Spy(root, "C");
    Add(c, Item("c1"));
    Rebuild();
    struct Move {
        std::function<int()> op;
    };
    // The order starts as A, B, C and goes through BCA, CBA, CAB and ACB; the last two moves leave
    // ACB as it is. A takes four records, B one and C three, so each real move shifts blocks of
    // different length and their pair indices.
    const std::vector<Move> moves = {
        {[&] { return root->MoveChildToLast(a); }},     {[&] { return root->MoveChildBefore(c, b); }},
        {[&] { return root->MoveChildAfter(b, a); }},   {[&] { return root->MoveChildBefore(a, c); }},
        {[&] { return root->MoveChildAfter(c, a); }},   {[&] { return root->MoveChildToLast(b); }},
    };
    for (size_t i = 0; i < moves.size(); ++i) {
        ASSERT_EQ(0, moves[i].op()) << i;
        // Has to be read before Rebuild(), which replaces the reordered records with the fresh
        // ones they are compared to.
        const std::string moved = Records();
        Rebuild();
        EXPECT_EQ(Records(), moved) << "move " << i;
    }
}

TEST_F(UIDrawList, MoveResults) {
    TestItem* a = Add(root, Item("a"));
    TestItem* b = Add(root, Item("b"));
    TestItem* stranger = Item("s");
    // Moves give -1 when the child is null or either item is not a child of this container, and 0
    // otherwise, even if the order stays the same.
    EXPECT_EQ(-1, root->MoveChildToLast(nullptr));
    EXPECT_EQ(-1, root->MoveChildToLast(stranger));
    EXPECT_EQ(0, root->MoveChildToLast(b));
    EXPECT_EQ(-1, root->MoveChildBefore(a, stranger));
    EXPECT_EQ(0, root->MoveChildBefore(a, b)); // already just before
    EXPECT_EQ(0, root->MoveChildBefore(a, a));
    EXPECT_EQ(-1, root->MoveChildAfter(nullptr, a));
    EXPECT_EQ(0, root->MoveChildAfter(a, b));
    EXPECT_EQ(b, root->FirstChild());
    // This item never got a father, so the test gives up the reference itself.
    stranger->Release();
}

// A hidden container moved to the end is still skipped in one step and
// the walk ends.
TEST_F(UIDrawList, AHiddenContainerMovedLastIsSkipped) {
    SpyDiv* a = Spy(root, "A");
    Add(a, Item("a1"));
    Add(root, Item("B"));
    Rebuild();
    a->SetDisplay(0);
    root->MoveChildToLast(a);
    EXPECT_EQ("root 0,0|B 0,0", Draw());
}

// Moving records while the list is walked never makes the walk go back.
TEST_F(UIDrawList, MovingDuringTheWalkEnds) {
    SpyDiv* a = Spy(root, "A");
    Add(a, Item("a1"));
    SpyDiv* b = Spy(root, "B");
    Add(b, Item("b1"));
    Rebuild();
    b->onPaint = [this, b] { root->MoveChildBefore(b, root->FirstChild()); };
    const std::string first = Draw();
    // Only the start of the frame is compared, since what is painted after B depends on where the
    // walk goes on among the moved records. The next Draw() shows the new order in full.
    EXPECT_EQ(0u, first.find("root 0,0|A 0,0|enter A|a1 0,0|exit A|B 0,0"));
    EXPECT_EQ("root 0,0|B 0,0|enter B|b1 0,0|exit B|A 0,0|enter A|a1 0,0|exit A", Draw());
}

} // namespace
