/*
 * Checks a vector of reference-counted objects: what its calls return, how many references it
 * holds and when an item is freed. A probe starts with one reference, owned by the test, and each
 * slot that stores it adds one; tests give up their own and then read a shared counter to learn
 * when the last slot let go. Callbacks run from a dying item look into or change the vector at
 * that moment. The last tests cover the lock, which callers take themselves around AddItem.
 */
#include "ZQXVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace zqx_vector_test {

// An object that reports its end and can run code from its Free().
struct Probe : ZQXObject {
    int* frees;
    std::function<void()> onFree;
    const char* text;

    explicit Probe(int* f = nullptr, const char* t = "{probe}") : frees(f), text(t) {}
    // Leaves the deletion to Releasei(), so the probe and its captures are still whole while
    // onFree runs.
    void Free() override {
        if (frees) ++*frees;
        if (onFree) onFree();
    }
    void Releasei() override { delete this; }
    ZQXString ToString() const override { return ZQXString(text); }
};

TEST(ZQXVector, AddingTwiceTakesTwoReferencesAndRemoveItemDropsTheFirstOnly) {
    int frees = 0;
    Probe* p = new Probe(&frees);
    Probe* q = new Probe(&frees);
    ZQXVector v;
    EXPECT_EQ(v.AddItem(p), 0);
    EXPECT_EQ(v.AddItem(q), 1);
    EXPECT_EQ(v.AddItem(p), 2);
    EXPECT_EQ(p->iRefCount, 3);
    // The result 1 means success and is no index, since the p that goes was at 0.
    EXPECT_EQ(v.RemoveItem(p), 1);
    EXPECT_EQ(v.Num(), 2);
    EXPECT_EQ(v[0], q);
    EXPECT_EQ(v[1], p);
    EXPECT_EQ(p->iRefCount, 2);
    p->Release();
    q->Release();
    EXPECT_EQ(frees, 0);
    v.RemoveAllItems(0);
    EXPECT_EQ(frees, 2);
}

TEST(ZQXVector, NullItemsAreStoredAndMatchOnlyNull) {
    Probe* p = new Probe;
    ZQXVector v;
    v.AddItem(p);
    v.AddItem(nullptr);
    v.AddItem(nullptr);
    EXPECT_EQ(v.IndexOf(nullptr, 0), 1);
    EXPECT_EQ(v.IndexOf(nullptr, 2), 2);
    EXPECT_EQ(v.IndexOf(p, 1), -1);
    EXPECT_EQ(v.RemoveItem(nullptr), 1);
    EXPECT_EQ(v.Num(), 2);
    p->Release();
}

TEST(ZQXVector, IndexOfClampsItsStart) {
    ZQXVector v;
    Probe* p = new Probe;
    v.AddItem(p);
    v.AddItem(p);
    struct {
        // p fills slots 0 and 1, so a start of -5 becomes 0, while 2, the item count, leaves
        // nothing to search.
        int start, expected;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, -1}, {100, -1}};
    for (auto c : cases)
        EXPECT_EQ(v.IndexOf(p, c.start), c.expected) << c.start;
    p->Release();
}

TEST(ZQXVector, MatchingAsksTheStoredItem) {
    // A stored string matches any object whose text equals it; a stored
    // plain object matches only itself.
    ZQXVector v;
    ZQXString* s = ZQXString::Create(ZQX_T("abc"));
    Probe* p = new Probe(nullptr, "abc");
    v.AddItem(s);
    EXPECT_EQ(v.IndexOf(p, 0), 0);
    ZQXVector w;
    w.AddItem(p);
    // The same pair with the roles swapped: the stored probe compares by identity, so the equal
    // text does not count.
    EXPECT_EQ(w.IndexOf(s, 0), -1);
    ZQXString same(ZQX_T("abc")), other(ZQX_T("abd"));
    EXPECT_EQ(v.IndexOf(&same, 0), 0);
    EXPECT_EQ(v.IndexOf(&other, 0), -1);
    s->Release();
    p->Release();
}

TEST(ZQXVector, InsertItemAtClampsTheIndex) {
    struct {
        // Two items are stored first, so -1 goes to the front and 9 is cut to 2, which appends.
        int index, used;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {2 + 7, 2}};
    for (auto c : cases) {
        ZQXVector v;
        Probe* a = new Probe;
        Probe* b = new Probe;
        Probe* x = new Probe;
        v.AddItem(a);
        v.AddItem(b);
        EXPECT_EQ(v.InsertItemAt(c.index, x), c.used) << c.index;
        EXPECT_EQ(v.Num(), 3);
        EXPECT_EQ(v[c.used], x);
        EXPECT_EQ(x->iRefCount, 2);
        a->Release();
        b->Release();
        x->Release();
    }
    ZQXVector v;
    // Unlike AddItem, insertion refuses null and leaves the vector as it was.
    EXPECT_EQ(v.InsertItemAt(0, nullptr), -1);
    EXPECT_EQ(v.Num(), 0);
}

TEST(ZQXVector, SetItemAtReplacesInRangeOnly) {
    int frees = 0;
    ZQXVector v;
    Probe* a = new Probe(&frees);
    v.AddItem(a);
    a->Release();
    Probe* b = new Probe(&frees);
    EXPECT_EQ(v.SetItemAt(0, b), 0);
    EXPECT_EQ(frees, 1); // the old item's last reference
    EXPECT_EQ(b->iRefCount, 2);
    EXPECT_EQ(v.SetItemAt(0, nullptr), 0);
    EXPECT_EQ(b->iRefCount, 1);
    EXPECT_EQ(v.SetItemAt(0, b), 0);
    // The storage has spare capacity, yet the end is not a valid index.
    EXPECT_GT(v.iList.iArrayMax, v.Num());
    EXPECT_EQ(v.SetItemAt(1, b), -1);
    EXPECT_EQ(v.SetItemAt(-1, b), -1);
    EXPECT_EQ(v.Num(), 1);
    EXPECT_EQ(b->iRefCount, 2);
    b->Release();
}

TEST(ZQXVector, SettingTheSameObjectAgainKeepsItAlive) {
    int frees = 0;
    ZQXVector v;
    Probe* a = new Probe(&frees);
    v.AddItem(a);
    a->Release(); // the vector holds the only reference
    // The new reference has to be taken before the old one is dropped (1, 2, 1); the other order
    // would reach 0 and free the object being stored.
    EXPECT_EQ(v.SetItemAt(0, a), 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(a->iRefCount, 1);
}

TEST(ZQXVector, RemoveItemAtOutsideTheRangeDoesNothing) {
    ZQXVector v;
    Probe* a = new Probe;
    v.AddItem(a);
    v.RemoveItemAt(-1);
    v.RemoveItemAt(1);
    EXPECT_EQ(v.Num(), 1);
    v.RemoveItemAt(0);
    EXPECT_EQ(v.Num(), 0);
    EXPECT_EQ(a->iRefCount, 1);
    a->Release();
}

TEST(ZQXVector, AReleasedItemNoLongerSitsInTheVector) {
    ZQXVector v;
    Probe* a = new Probe;
    // 99 is no index this vector can give, so -1 afterwards proves that the callback ran.
    int seen = 99;
    a->onFree = [&] { seen = v.IndexOf(a, 0); };
    v.AddItem(a);
    v.AddItem(new Probe);
    v[1]->Release();
    a->Release();
    // This drops the last reference, so the callback searches during the call; it would find index
    // 0 if the slot were cleared only after the release.
    v.RemoveItemAt(0);
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(v.Num(), 1);
}

TEST(ZQXVector, RemoveAllItemsKeepsOrFreesTheStorage) {
    for (int keep : {0, 1}) {
        int frees = 0;
        ZQXVector v;
        for (int i = 0; i < 40; i++) {
            Probe* p = new Probe(&frees);
            v.AddItem(p);
            p->Release();
        }
        int capacity = v.iList.iArrayMax;
        v.RemoveAllItems(keep);
        EXPECT_EQ(frees, 40);
        EXPECT_EQ(v.Num(), 0);
        if (keep) {
            EXPECT_EQ(v.iList.iArrayMax, capacity);
        } else {
            EXPECT_EQ(v.iList.iArrayMax, 0);
            EXPECT_EQ(v.iList.lpData, nullptr);
        }
    }
}

TEST(ZQXVector, TheSweepReleasesItemsAddedOrMovedByAReleasedItem) {
    int frees = 0;
    ZQXVector v;
    // The first item's Free appends a newcomer; the second's removes the
    // item after it, moving the rest down under the sweep.
    Probe* adder = new Probe(&frees);
    Probe* remover = new Probe(&frees);
    Probe* victim = new Probe(&frees);
    Probe* last = new Probe(&frees);
    adder->onFree = [&] {
        Probe* late = new Probe(&frees);
        v.AddItem(late);
        late->Release();
    };
    remover->onFree = [&] { v.RemoveItem(victim); };
    for (Probe* p : {adder, remover, victim, last}) {
        v.AddItem(p);
        p->Release();
    }
    // Five frees are the four stored items and the newcomer. A sweep that trusted a count or
    // position taken before a release could miss the newcomer or last.
    v.RemoveAllItems(1);
    EXPECT_EQ(frees, 5);
    EXPECT_EQ(v.Num(), 0);
}

TEST(ZQXVector, ReleasingTheVectorReleasesItsItems) {
    int frees = 0;
    ZQXVector* v = ZQXVector::Create(10);
    Probe* p = new Probe(&frees);
    v->AddItem(p);
    // Two slots hold p, so after the test's release its count is 2, and ending the vector must
    // drop both to free it once.
    v->AddItem(p);
    p->Release();
    v->Lock();
    v->Unlock();
    EXPECT_EQ(v->Release(), 0);
    EXPECT_EQ(frees, 1);
}

TEST(ZQXVector, TheLockIsMadeOnFirstUseAndIsRecursive) {
    ZQXVector v;
    v.Unlock(); // never locked: nothing happens
    EXPECT_EQ(v.lpMutex, nullptr);
    v.Lock();
    ASSERT_NE(v.lpMutex, nullptr);
    v.Lock(); // a callback under the lock may lock again
    v.AddItem(nullptr);
    v.Unlock();
    v.Unlock();
    v.Free();
    EXPECT_EQ(v.lpMutex, nullptr);
}

TEST(ZQXVector, LockedUsersOnTwoThreadsLoseNoItem) {
    ZQXVector v;
    // Neither thread has locked before, so the first Lock() calls can race to make the mutex; both
    // have to end up with the same one or adds would overlap.
    auto fill = [&v] {
        for (int i = 0; i < 2000; i++) {
            v.Lock();
            v.AddItem(nullptr);
            v.Unlock();
        }
    };
    std::thread a(fill), b(fill);
    a.join();
    b.join();
    EXPECT_EQ(v.Num(), 4000);
}

} // namespace zqx_vector_test
