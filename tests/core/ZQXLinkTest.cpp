/*
 * Checks an intrusive doubly linked list and the pooled store that supplies its links. A link
 * carries its payload and its own neighbour pointers, so joining a list allocates nothing. The
 * store hands out links from a free list threaded through those same pointers, which is why a link
 * has to be unlinked before it is given back. The list also keeps a walking position of its own,
 * and the walk tests change the list in mid-walk to see that position stay valid.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ZQXArrays.h"

namespace {

struct Event {
    uint32_t type, p1, p2;
};
typedef ZQXTLink<Event> EventLink;
typedef ZQXTLinkList<EventLink> EventList;

std::vector<uint32_t> Types(EventList& list) {
    std::vector<uint32_t> out;
    // NextOf gets only the link, so this walk leaves the list's own cursor alone.
    for (EventLink* l = list.lpHead; l; l = EventList::NextOf(l))
        out.push_back(l->type);
    return out;
}

TEST(ZQXTLinkStore, RefillsTenThenTwentyThenFortyFive) {
    ZQXTLinkStore<EventLink> store;
    std::vector<EventLink*> taken;
    // Takes are running totals. The expected sizes fit a refill of the owned count plus the larger
    // of 10 and half of it: 0 + 10, 10 + 10, 30 + 15, 75 + 37 = 112, giving 187 in all.
    const struct {
        int takes, owned;
    } steps[] = {{1, 10}, {10, 10}, {11, 30}, {30, 30}, {31, 75}, {75, 75}, {76, 187}};
    for (auto step : steps) {
        while (static_cast<int>(taken.size()) < step.takes)
            taken.push_back(store.GetLink());
        EXPECT_EQ(store.iAllItems.Num(), step.owned) << "after " << step.takes << " takes";
        EXPECT_EQ(store.iUsedNum, step.takes);
    }
    for (EventLink* l : taken)
        store.PutLink(l);
    EXPECT_EQ(store.iUsedNum, 0);
}

TEST(ZQXTLinkStore, GivenBackLinksGoToTheTailAndAreReused) {
    ZQXTLinkStore<EventLink> store;
    EventLink* a = store.GetLink();
    a->type = 42;
    store.PutLink(a);
    // Nine untouched links sit before it at the head of the free list.
    for (int i = 0; i < 9; ++i)
        store.GetLink();
    // The first refill made ten links, so this take gets the returned one without another refill.
    EventLink* again = store.GetLink();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->type, 42u); // the taker fills it; nothing is reset
    EXPECT_EQ(again->lpPre, nullptr);
    EXPECT_EQ(again->lpNext, nullptr);
}

TEST(ZQXTLinkStore, MakeLinksFillsThePoolAhead) {
    ZQXTLinkStore<EventLink> store;
    store.MakeLinks(20);
    for (int i = 0; i < 20; ++i)
        store.GetLink();
    EXPECT_EQ(store.iAllItems.Num(), 20);
    // The 21st take finds the pool empty and adds 30 to the 20 owned.
    store.GetLink();
    EXPECT_EQ(store.iAllItems.Num(), 20 + 20 + 10);
}

TEST(ZQXTLinkStore, LockedStoreSharedByThreads) {
    ZQXTLinkStore<EventLink> store;
    auto worker = [&store] {
        for (int i = 0; i < 2000; ++i) {
            EventLink* l = store.GetLink(1);
            l->type = 1;
            store.PutLink(l, 1);
        }
    };
    std::thread a(worker), b(worker), c(worker);
    // The checks below read the store without its lock, so the workers must have ended first.
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(store.iUsedNum, 0);
    EXPECT_NE(store.lpMutex, nullptr);
    int freeLinks = 0;
    for (EventLink* l = store.iFreeItems.lpHead; l; l = EventList::NextOf(l))
        ++freeLinks;
    // With nothing in use, a link lost or joined twice by a race would make these counts differ.
    EXPECT_EQ(freeLinks, store.iAllItems.Num());
}

class ZQXTLinkListTest : public testing::Test {
protected:
    // Declared before the list, so the links are destroyed after the list that points to them.
    EventLink links[6];
    EventList list;
    void SetUp() override {
        for (int i = 0; i < 6; ++i)
            links[i].type = static_cast<uint32_t>(i);
    }
};

TEST_F(ZQXTLinkListTest, PushAppendUnlinkKeepEndsConsistent) {
    list.Append(&links[1]);
    list.Append(&links[2]);
    list.Push(&links[0]);
    EXPECT_EQ(Types(list), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(list.lpTail, &links[2]);
    list.Unlink(&links[1]); // middle
    EXPECT_EQ(Types(list), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(links[2].lpPre, &links[0]);
    list.Unlink(&links[2]); // tail
    EXPECT_EQ(list.lpTail, &links[0]);
    EXPECT_EQ(links[0].lpNext, nullptr);
    list.Unlink(&links[0]); // head and tail
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.lpTail, nullptr);
    EXPECT_EQ(links[0].lpPre, nullptr);
    EXPECT_EQ(links[0].lpNext, nullptr);
}

TEST_F(ZQXTLinkListTest, WalkSurvivesUnlinkingTheCurrentLink) {
    for (int i = 0; i < 4; ++i)
        list.Append(&links[i]);
    std::vector<uint32_t> seen;
    for (EventLink* l = list.First(); l; l = list.Next()) {
        seen.push_back(l->type);
        // The cursor already stands on the following link, so Next() need not read the pointers of
        // l.
        list.Unlink(l);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ZQXTLinkListTest, WalkSurvivesUnlinkingTheNextLink) {
    for (int i = 0; i < 4; ++i)
        list.Append(&links[i]);
    std::vector<uint32_t> seen;
    for (EventLink* l = list.First(); l; l = list.Next()) {
        seen.push_back(l->type);
        // Unlink has to move the cursor on from 2 to 3.
        if (l->type == 1) list.Unlink(&links[2]); // the cursor's link goes
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 3}));
}

TEST_F(ZQXTLinkListTest, WalkThatReachedTheEndResumesWithAnAppendedLink) {
    list.Append(&links[0]);
    std::vector<uint32_t> seen;
    for (EventLink* l = list.First(); l; l = list.Next()) {
        seen.push_back(l->type);
        // The cursor has run off the end here, yet Next() must still find the new tail.
        if (l->type == 0) list.Append(&links[4]); // appended during the walk
        if (l->type == 4) list.Append(&links[5]);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 4, 5}));
}

TEST_F(ZQXTLinkListTest, BackwardCursorMovesOffAnUnlinkedLink) {
    for (int i = 0; i < 4; ++i)
        list.Append(&links[i]);
    std::vector<uint32_t> seen;
    for (EventLink* l = list.Last(); l; l = list.Prev()) {
        seen.push_back(l->type);
        // Here the cursor must go back to 1; moving to 3, as a forward walk would, would show 3
        // twice.
        if (l->type == 3) list.Unlink(&links[2]);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{3, 1, 0}));
}

TEST_F(ZQXTLinkListTest, LockIsRecursiveAndMadeOnFirstUse) {
    EXPECT_EQ(list.lpMutex, nullptr);
    list.Unlock(); // never locked: nothing
    list.Lock();
    // A plain mutex would block its own thread here; each Lock needs its own Unlock.
    list.Lock();
    list.Unlock();
    list.Unlock();
    EXPECT_NE(list.lpMutex, nullptr);
}

// A list member that is itself a class deriving from a link type.
struct Node : ZQXTLink<Event> {
    int extra = 5;
};

TEST(ZQXTLinkStore, StoresDerivedLinkClasses) {
    ZQXTLinkStore<Node> store;
    Node* n = store.GetLink();
    // The initialiser has run, so the store constructs whole Node objects, not just their link
    // part.
    EXPECT_EQ(n->extra, 5);
    ZQXTLinkList<Node> list;
    list.Append(n);
    EXPECT_EQ(list.First(), n);
    list.Unlink(n);
    store.PutLink(n);
}

} // namespace
