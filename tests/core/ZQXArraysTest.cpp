/*
 * Checks the growable arrays through their public fields: the element count iArrayNum, the
 * capacity iArrayMax and the storage pointer lpData. Expected capacities are exact, so a change to
 * the growth or shrink rule breaks these tests even when the contents stay right. The plain-value
 * tests use int elements, while the record tests use instance-counting structs and strings to show
 * that constructors and destructors run in step with the count. Several tests first fill an array
 * to 33, its capacity after the first append, so that the next append must reallocate.
 */
#include "ZQXArrays.h"

#include <gtest/gtest.h>

#include "ZQXString.h"
#include "ZQXTestText.h"

namespace {

// Each new capacity fits count + 32 + count * 3 / 8 in integer arithmetic, taken when an append
// finds the array full: at 34 that is 34 + 32 + 12 = 78, and at 79 it is 79 + 32 + 29 = 140.
TEST(ZQXTArray, GrowthCapacitiesWhenAppendingOneByOne) {
    ZQXTArray<int> a;
    const struct {
        int count, capacity;
    } steps[] = {{1, 33}, {33, 33}, {34, 78}, {78, 78}, {79, 140}, {141, 225}, {226, 342}};
    int added = 0;
    for (auto step : steps) {
        while (added < step.count)
            a.AddItem(added++);
        EXPECT_EQ(a.iArrayMax, step.capacity) << "count " << step.count;
    }
    for (int i = 0; i < a.Num(); ++i)
        ASSERT_EQ(a[i], i);
}

TEST(ZQXTArray, BatchAppendSizesFromTheWholeBatch) {
    ZQXTArray<int> a;
    // Add returns the index of the first new element, which is 0 on an empty array.
    EXPECT_EQ(a.Add(100), 0);
    EXPECT_EQ(a.Num(), 100);
    EXPECT_EQ(a.iArrayMax, 100 + 32 + 300 / 8);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[i], 0);
}

// Removes `remove` elements at `at` from an array of `count`, then expects `left` elements and the
// given capacity. The capacity is recomputed with the growth formula only when the remaining count
// is below a quarter of the old capacity.
struct RemoveCase {
    int count, at, remove, left, capacity;
};
class ZQXFArrayRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(ZQXFArrayRemove, KeepsOrderAndAppliesTheShrinkRule) {
    const RemoveCase c = GetParam();
    ZQXTArray<int> a;
    for (int i = 0; i < c.count; ++i)
        a.AddItem(i);
    a.Remove(c.at, c.remove);
    EXPECT_EQ(a.Num(), c.left);
    EXPECT_EQ(a.iArrayMax, c.capacity);
    for (int i = 0; i < a.Num(); ++i) {
        // Survivors from `at` on come from `remove` places later. In the cases that cut at `at`,
        // the loop ends before reaching that branch.
        int expected = i < c.at ? i : i + c.remove;
        ASSERT_EQ(a[i], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZQXFArrayRemove,
                         testing::Values(RemoveCase{10, 2, 3, 7, 41}, // 7 < 33/4: the "shrink" grows 33 to 41
                                         RemoveCase{33, 0, 33, 0, 32},    // emptied: capacity 32, never 0
                                         RemoveCase{33, 5, 1000, 5, 38},  // a count past the end cuts at `at`
                                         RemoveCase{33, 7, 26, 7, 41},    // exactly to the end: cut at `at`
                                         RemoveCase{78, 0, 50, 28, 78},   // 28 is not below 78/4 = 19
                                         RemoveCase{78, 0, 60, 18, 56}),  // 18 < 19: 18 + 32 + 6
                         [](const testing::TestParamInfo<RemoveCase>& i) {
                             // Test names must be unique and free of punctuation, so the three
                             // inputs are joined as in Of33At5Remove1000.
                             return "Of" + std::to_string(i.param.count) + "At" + std::to_string(i.param.at) +
                                    "Remove" + std::to_string(i.param.remove);
                         });

// The fields are set by hand because appending would give at least 33. With capacity 3 the
// threshold 3 / 4 is 0, and a count of 0 is not below it.
TEST(ZQXFArray, SmallCapacityNeverShrinks) {
    ZQXTArray<int> a;
    a.iArrayMax = 3;
    a.Realloc(sizeof(int));
    a.iArrayNum = 3;
    a.Remove(0, 3);
    EXPECT_EQ(a.iArrayMax, 3);
}

TEST(ZQXFArray, RemovalThatShrinksKeepsStorage) {
    ZQXTArray<int> a;
    for (int i = 0; i < 33; ++i)
        a.AddItem(i);
    a.Remove(0, 33);
    EXPECT_EQ(a.Num(), 0);
    EXPECT_EQ(a.iArrayMax, 32);
    EXPECT_NE(a.lpData, nullptr);
    a.Free();
    EXPECT_EQ(a.lpData, nullptr);
    EXPECT_EQ(a.iArrayMax, 0);
}

TEST(ZQXTArray, AddItemOfOwnElementSurvivesTheReallocation) {
    ZQXTArray<int> a;
    for (int i = 0; i < 33; ++i)
        a.AddItem(i + 1);
    a.AddItem(a[32]); // the 34th append reallocates
    EXPECT_EQ(a[33], 33);
}

TEST(ZQXTArray, InsertMovesLaterItemsUp) {
    ZQXTArray<int> a;
    for (int i = 0; i < 3; ++i)
        a.AddItem(i);
    a.InsertItem(1, 9);
    a.InsertItem(4, 8); // at the count: appends
    const int expected[] = {0, 9, 1, 2, 8};
    ASSERT_EQ(a.Num(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], expected[i]);
}

TEST(ZQXTArray, CopiesAreDeepAndExact) {
    ZQXTArray<int> a;
    for (int i = 0; i < 5; ++i)
        a.AddItem(i);
    ZQXTArray<int> b(a);
    b[0] = 42;
    EXPECT_EQ(a[0], 0);
    // The copy is sized to its 5 elements, while the source still has room for 33.
    EXPECT_EQ(b.iArrayMax, 5);
    ZQXTArray<int> c;
    c = a;
    EXPECT_EQ(c.Num(), 5);
    c = ZQXTArray<int>();
    EXPECT_EQ(c.Num(), 0);
    // Assigning an empty array also gives up the old storage, unlike Remove, which keeps a block.
    EXPECT_EQ(c.lpData, nullptr);
}

// Counts live instances to prove construction and destruction.
struct Tracked {
    static int live;
    int value;
    Tracked() : value(-1) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    // Assignment neither creates nor ends an instance, so the count stays.
    Tracked& operator=(const Tracked& o) {
        value = o.value;
        return *this;
    }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

// Has no constructor, so its fields are zero only if the array value-initialises the slot.
struct Plain {
    int a;
    short b;
    void* c;
};

TEST(ZQXTCArray, AddValueInitialisesPlainAndClassRecords) {
    ZQXTCArray<Plain> plain;
    // Fill, drop and re-add so the new slots reuse dirty storage.
    plain.Add(5);
    for (int i = 0; i < 5; ++i)
        plain[i] = Plain{7, 7, &plain};
    plain.Remove(0, 5);
    EXPECT_EQ(plain.Add(3), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plain[i].a, 0);
        EXPECT_EQ(plain[i].b, 0);
        EXPECT_EQ(plain[i].c, nullptr);
    }
    ZQXTCArray<Tracked> records;
    EXPECT_EQ(records.Add(4), 0);
    EXPECT_EQ(Tracked::live, 4);
    // The -1 comes from the default constructor; merely zeroed memory would read 0.
    EXPECT_EQ(records[3].value, -1);
}

TEST(ZQXTCArray, RemoveAndDestructionDestroyEveryRecordOnce) {
    {
        ZQXTCArray<Tracked> a;
        Tracked t;
        for (int i = 0; i < 40; ++i) {
            t.value = i;
            a.AddItem(t);
        }
        // 40 records plus the local t, which stays in every count below until the scope closes.
        EXPECT_EQ(Tracked::live, 41);
        a.Remove(10, 5);
        EXPECT_EQ(Tracked::live, 36);
        EXPECT_EQ(a[10].value, 15);
        a.Remove(30, 100); // past the end: cut at 30
        EXPECT_EQ(a.Num(), 30);
        EXPECT_EQ(Tracked::live, 31);
        a.InsertAt(0).value = 99;
        EXPECT_EQ(a[0].value, 99);
        EXPECT_EQ(a[1].value, 0);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZQXTCArray, AddItemOfOwnElementSurvivesTheReallocation) {
    ZQXTCArray<ZQXString> a;
    for (int i = 0; i < 33; ++i)
        a.AddItem(ZQXString(i, 0));
    a.AddItem(a[32]); // reallocates while reading its argument
    EXPECT_EQ(U16(a[33]), u"32");
}

TEST(ZQXTCArray, StringsSurviveBitwiseMovesAndFree) {
    ZQXTCArray<ZQXString> a;
    for (int i = 0; i < 300; ++i)
        a.AddItem(ZQXString(i, 3));
    a.Remove(0, 250); // shrinks: the strings move bitwise
    EXPECT_EQ(U16(a[0]), u"250");
    EXPECT_EQ(U16(a[49]), u"299");
    ZQXTCArray<ZQXString> copy(a);
    // Destroys the source strings first, so the copy must hold text that outlives them.
    a.Free();
    EXPECT_EQ(a.Num(), 0);
    EXPECT_EQ(U16(copy[1]), u"251");
}

TEST(ZQXTCArray, NewAtBuildsInPlace) {
    ZQXTCArray<ZQXString> a;
    a.AddItem(ZQXString("a"));
    a.AddItem(ZQXString("c"));
    // Opens one unconstructed slot at 1 and moves "c" up to 2. The slot must be constructed before
    // anything reads or destroys it.
    new (a.NewAt(1, 1)) ZQXString("b");
    // NewAt with a count of 0 adds no slot and returns the place of the existing element, so the
    // old string is destroyed by hand before another is built over it.
    a[2].~ZQXString();
    new (a.NewAt(2, 0)) ZQXString("d");
    ASSERT_EQ(a.Num(), 3);
    EXPECT_EQ(U16(a[0]), u"a");
    EXPECT_EQ(U16(a[1]), u"b");
    EXPECT_EQ(U16(a[2]), u"d");
}

} // namespace
