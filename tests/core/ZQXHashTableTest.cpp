/*
 * Tests the hash table of reference-counted objects through its public calls and by looking into
 * its buckets and counts. Keys with a chosen hash put entries into known buckets, since the bucket
 * is the hash modulo the bucket count, and values that count their Free calls show when the table
 * lets go of them. A walk is opened with StartEnum, moved with Next until Key gives null, and
 * ended with Close; the table allows one at a time. Several tests change the table in the middle
 * of a walk or of Clear, and the last compares long buckets with a simple model.
 */
#include "ZQXVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A key with a chosen hash, equal to any Key with the same id.
struct Key : ZQXObject {
    // Takes no part in Equals, yet decides the bucket. A probe key must therefore carry the same
    // hash as the stored key, not just the same id, to find it.
    uint32_t hash;
    int id;
    Key(uint32_t h, int i) : hash(h), id(i) {}
    void Free() override {}
    // Deletes the object, so this may be reached by heap keys only. The probe keys on the stack
    // are never released by the tests.
    void Releasei() override { delete this; }
    uint32_t HashCode() const override { return hash; }
    // The dynamic_cast makes a key of another kind simply unequal. The last test relies on this
    // when it puts a Key among text keys.
    int Equals(const ZQXObject& other) const override {
        const Key* k = dynamic_cast<const Key*>(&other);
        return k && k->id == id;
    }
};

struct Value : ZQXObject {
    int* frees;
    // Runs inside Free, so it can call back into a table that is still busy releasing this value.
    std::function<void()> onFree;
    explicit Value(int* f = nullptr) : frees(f) {}
    void Free() override {
        if (frees) ++*frees;
        if (onFree) onFree();
    }
    void Releasei() override { delete this; }
};

// Sets a fresh key and value, leaving the table the only holder.
void Put(ZQXHashTable& t, uint32_t hash, int id, int* frees = nullptr) {
    Key* k = new Key(hash, id);
    Value* v = new Value(frees);
    t.Set(k, v);
    // A new object starts with its creator's reference and Set adds the table's. Dropping the
    // creator's here means that removing the entry frees both objects at once, unless a walk holds
    // them.
    k->Release();
    v->Release();
}

std::vector<int> Walk(ZQXHashTable& t) {
    std::vector<int> ids;
    // StartEnum gives null while another walk is open, hence the checks on e. Without the Close,
    // the next walk could not start.
    ZQXHashEnum* e = t.StartEnum();
    for (; e && e->Key(); e->Next())
        ids.push_back(static_cast<Key*>(e->Key())->id);
    if (e) e->Close();
    return ids;
}

} // namespace

TEST(ZQXHashTable, StringKeysAreCopiedAndLookedUpByText) {
    ZQXHashTable t(4);
    Value* v = new Value;
    ZQXString key(ZQX_T("width"));
    EXPECT_GE(t.Set(key, v), 0);
    EXPECT_EQ(t.iItemNum, 1);
    // One reference is the test's and one the table's.
    EXPECT_EQ(v->iRefCount, 2);
    EXPECT_EQ(t.Get(ZQXString(ZQX_T("width"))), v);
    EXPECT_EQ(v->iRefCount, 2); // lookups add no reference
    EXPECT_EQ(t.Get(ZQXString(ZQX_T("Width"))), nullptr);
    // The stored key is the table's own copy.
    int b = static_cast<int>(key.HashCode() % 4);
    // The only entry so far, so it sits at index 0 of its bucket. The table needs a copy because
    // the caller's key is a local object that it cannot keep by reference.
    ZQXObject* stored = (*t.lpKeys[b])[0];
    EXPECT_NE(stored, &key);
    EXPECT_EQ(stored->iRefCount, 1);
    // An equal string key replaces the value: still one entry.
    Value* w = new Value;
    EXPECT_EQ(t.Set(ZQXString(ZQX_T("width")), w), 0);
    EXPECT_EQ(t.iItemNum, 1);
    EXPECT_EQ(v->iRefCount, 1);
    EXPECT_EQ((*t.lpKeys[b])[0], stored);
    v->Release();
    w->Release();
}

TEST(ZQXHashTable, ReplacingAValueReleasesTheOldOnceAndKeepsTheFirstKey) {
    int frees = 0;
    ZQXHashTable t(8);
    // Two separate objects that are equal as keys. The counts below tell which one the table kept:
    // 2 for the first, 1 for the second.
    Key* first = new Key(5, 1);
    Key* second = new Key(5, 1);
    Value* a = new Value(&frees);
    Value* b = new Value(&frees);
    EXPECT_EQ(t.Set(first, a), 0);
    EXPECT_EQ(t.Set(second, b), 0);
    a->Release();
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(first->iRefCount, 2);
    EXPECT_EQ(second->iRefCount, 1);
    EXPECT_EQ(t.Get(second), b);
    // The count must end where it began. If the table were the only holder, dropping the old
    // reference before taking the new one would destroy the value being set.
    EXPECT_EQ(t.Set(first, b), 0); // the same value again
    EXPECT_EQ(b->iRefCount, 2);
    first->Release();
    second->Release();
    b->Release();
}

TEST(ZQXHashTable, SetReturnsTheIndexWithinTheBucket) {
    ZQXHashTable t(2);
    // With two buckets, hashes 0 and 2 share bucket 0 and hash 1 goes to bucket 1, so the indexes
    // returned are 0, 1 and 0.
    Key* k[3] = {new Key(0, 1), new Key(2, 2), new Key(1, 3)};
    EXPECT_EQ(t.Set(k[0], nullptr), 0);
    EXPECT_EQ(t.Set(k[1], nullptr), 1);
    EXPECT_EQ(t.Set(k[2], nullptr), 0);
    // Get alone cannot tell a stored null from a missing key; the item count shows that the entry
    // exists.
    EXPECT_EQ(t.Get(k[1]), nullptr); // a null value is stored as null
    EXPECT_EQ(t.iItemNum, 3);
    for (Key* key : k)
        key->Release();
}

TEST(ZQXHashTable, BothRemoveFormsCountEntries) {
    ZQXHashTable t(4);
    t.Set(ZQXString(ZQX_T("a")), nullptr);
    t.Set(ZQXString(ZQX_T("b")), nullptr);
    // A separate object with the same text as the stored key: removal by pointer also goes by
    // equality, not by address.
    ZQXString* b = ZQXString::Create(ZQX_T("b"));
    t.Remove(b);
    EXPECT_EQ(t.iItemNum, 1);
    t.Remove(ZQXString(ZQX_T("a")));
    EXPECT_EQ(t.iItemNum, 0);
    t.Remove(ZQXString(ZQX_T("a"))); // absent: nothing
    t.Remove(nullptr);
    EXPECT_EQ(t.iItemNum, 0);
    b->Release();
}

TEST(ZQXHashTable, NullKeysAreRefusedAndBucketCountIsAtLeastOne) {
    ZQXHashTable t(0);
    // With no bucket at all, taking the hash modulo the count would divide by zero.
    EXPECT_EQ(t.iSlotNum, 1);
    Value* v = new Value;
    EXPECT_EQ(t.Set(static_cast<ZQXObject*>(nullptr), v), -1);
    // A refused Set must not take a reference, or the value would never be freed.
    EXPECT_EQ(v->iRefCount, 1);
    EXPECT_EQ(t.Get(static_cast<ZQXObject*>(nullptr)), nullptr);
    EXPECT_EQ(t.iItemNum, 0);
    v->Release();
}

TEST(ZQXHashTable, EnumerationGoesByBucketThenInsertionOrder) {
    ZQXHashTable t(3);
    // Hashes are unsigned: 0xFFFFFFFF lands in bucket 0 of 3, not -1.
    struct {
        uint32_t hash;
        int id;
    } entries[] = {{2, 1}, {1, 2}, {5, 3}, {0xFFFFFFFFu, 4}, {4, 5}, {3, 6}};
    for (auto e : entries)
        Put(t, e.hash, e.id);
    // Modulo 3, ids 4 and 6 fall in bucket 0, ids 2 and 5 in bucket 1, ids 1 and 3 in bucket 2.
    // Within a bucket the order of insertion stays.
    EXPECT_EQ(Walk(t), (std::vector<int>{4, 6, 2, 5, 1, 3}));
}

TEST(ZQXHashTable, RemovingDuringTheWalkSkipsNothing) {
    // The walk stands on id 2 at index 1. Removing id 1 moves id 3 from index 2 down to 1, so a
    // position that was not corrected would step to index 2 and skip id 3. Removing id 2 itself
    // shifts the rest in the same way.
    struct Case {
        const char* name;
        int removeAt; // id to remove when the walk stands on id 2
        std::vector<int> expected;
    } cases[] = {
        {"current", 2, {1, 2, 3, 4, 5}},
        {"earlier in the bucket", 1, {1, 2, 3, 4, 5}},
        {"later in the bucket", 3, {1, 2, 4, 5}},
        {"in a later bucket", 5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQXHashTable t(2);
        Put(t, 0, 1);
        Put(t, 0, 2);
        Put(t, 0, 3);
        Put(t, 0, 4);
        Put(t, 1, 5);
        std::vector<int> seen;
        ZQXHashEnum* e = t.StartEnum();
        for (; e->Key(); e->Next()) {
            int id = static_cast<Key*>(e->Key())->id;
            seen.push_back(id);
            if (id == 2) {
                Key probe(0, c.removeAt);
                // Id 5 was stored with hash 1, the others with 0; with the wrong hash the removal
                // would search the wrong bucket.
                probe.hash = c.removeAt == 5 ? 1 : 0;
                t.Remove(&probe);
                // The current pair stays usable until the walk moves on.
                EXPECT_EQ(static_cast<Key*>(e->Key())->id, 2);
            }
        }
        EXPECT_EQ(e->Close(), 0);
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(t.iItemNum, 4);
    }
}

TEST(ZQXHashTable, TheWalkHoldsTheCurrentPairAlive) {
    int frees = 0;
    ZQXHashTable t(1);
    Put(t, 0, 1, &frees);
    Put(t, 0, 2, &frees);
    ZQXHashEnum* e = t.StartEnum();
    ZQXObject* value = e->Object();
    // One reference belongs to the table and one to the walk. The second keeps the value alive
    // after Remove, until Next gives it up.
    EXPECT_EQ(value->iRefCount, 2);
    Key probe(0, 1);
    t.Remove(&probe);
    EXPECT_EQ(frees, 0); // still current
    // Next returns 1 when it reaches a pair and 0 at the end, where further calls keep returning
    // 0.
    EXPECT_EQ(e->Next(), 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(static_cast<Key*>(e->Key())->id, 2);
    EXPECT_EQ(e->Next(), 0);
    EXPECT_EQ(e->Key(), nullptr);
    EXPECT_EQ(e->Next(), 0);
    EXPECT_EQ(e->Close(), 0);
    EXPECT_EQ(t.lpCurEnum, nullptr);
}

TEST(ZQXHashTable, OneWalkAtATime) {
    ZQXHashTable t(4);
    ZQXHashEnum* e = t.StartEnum();
    ASSERT_NE(e, nullptr); // an empty table still opens a walk
    EXPECT_EQ(e->Key(), nullptr);
    EXPECT_EQ(e->Next(), 0);
    // The refusal lasts until Close, even though the open walk has nothing to visit.
    EXPECT_EQ(t.StartEnum(), nullptr);
    EXPECT_EQ(e->Close(), 0);
    ZQXHashEnum* again = t.StartEnum();
    ASSERT_NE(again, nullptr);
    again->Close();
}

TEST(ZQXHashTable, ClearingDuringTheWalkEndsItAndAddedEntriesAreWalked) {
    ZQXHashTable t(2);
    Put(t, 0, 1);
    Put(t, 0, 2);
    Put(t, 1, 3);
    std::vector<int> seen;
    ZQXHashEnum* e = t.StartEnum();
    for (; e->Key(); e->Next()) {
        int id = static_cast<Key*>(e->Key())->id;
        seen.push_back(id);
        if (id == 2) {
            // Clear removes id 3 before it is visited. The walk must also reset its place: it
            // stood at index 1, while the new id 7 lands at index 0 of the same bucket.
            t.Clear();
            Put(t, 0, 7); // lands in the bucket being walked
        }
    }
    e->Close();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(t.iItemNum, 1);
}

TEST(ZQXHashTable, ClearReleasesEverythingEvenWhenFreeSetsEntries) {
    int frees = 0;
    ZQXHashTable* t = ZQXHashTable::Create(4);
    Value* noisy = new Value(&frees);
    // Called while Clear is running. It adds an entry in the last bucket and removes id 2 from
    // bucket 1, so Clear cannot rely on bucket sizes read beforehand.
    noisy->onFree = [&] {
        Put(*t, 3, 99, &frees); // a late entry
        Key gone(1, 2);
        t->Remove(&gone); // and one removed under the sweep
    };
    Key* k = new Key(0, 1);
    t->Set(k, noisy);
    k->Release();
    noisy->Release();
    Put(*t, 1, 2, &frees);
    Put(*t, 2, 3, &frees);
    t->Clear();
    EXPECT_EQ(t->iItemNum, 0);
    // The noisy value, ids 2 and 3 and the late id 99, each freed once whichever call removed it.
    EXPECT_EQ(frees, 4);
    for (int b = 0; b < 4; b++)
        EXPECT_EQ(t->lpKeys[b]->Num() + t->lpItems[b]->Num(), 0);
    EXPECT_EQ(t->Release(), 0);
}

TEST(ZQXHashTable, AWalkOutlivingItsTableClosesCleanly) {
    ZQXHashTable* t = ZQXHashTable::Create(2);
    Put(*t, 0, 1);
    ZQXHashEnum* e = t->StartEnum();
    // Drops the last reference while the walk is open. The walk must no longer reach into the
    // table, and Close reports the loss with -1 instead of 0.
    t->Release();
    EXPECT_EQ(e->Next(), 0);
    EXPECT_EQ(e->Close(), -1);
}

TEST(ZQXHashTable, FreeClosesTheOwnersLock) {
    ZQXHashTable t(4);
    t.lpMutex = ZQXMutex::Create();
    t.Set(ZQXString(ZQX_T("x")), nullptr);
    t.Free();
    // The pointer must be cleared as well as the lock closed, or the destructor would close the
    // same lock again.
    EXPECT_EQ(t.lpMutex, nullptr);
    EXPECT_EQ(t.iItemNum, 0);
    t.lpMutex = ZQXMutex::Create(); // the destructor closes this one
}

// Thousands of text keys over four buckets (the long buckets use their lookup
// index) answer exactly as a plain model of the buckets: the same values,
// the same walk order, replaced values keeping their entry, removals from the
// middle and a key of another kind mixed into a long bucket.
TEST(ZQXHashTable, LongBucketsAnswerLikeTheirPlainModel) {
    const int kBuckets = 4;
    ZQXHashTable t(kBuckets);
    auto ascii = [](const ZQXString& s) { return std::string(*s, *s + s.Len()); };
    std::vector<std::vector<std::pair<std::string, std::string>>> model(kBuckets);
    // Uses the table's own hash and bucket count, so the model's buckets match the real ones in
    // content and order.
    auto bucketOf = [&](const std::string& k) { return ZQXString(k.c_str()).HashCode() % kBuckets; };
    auto set = [&](const std::string& k, const std::string& v) {
        ZQXString* value = ZQXString::Create(ZQXString(v.c_str()));
        t.Set(ZQXString(k.c_str()), value);
        value->Release();
        auto& b = model[bucketOf(k)];
        // A match overwrites the value and leaves the entry in its place; only a new key goes to
        // the end.
        for (auto& e : b)
            if (e.first == k) return void(e.second = v);
        b.emplace_back(k, v);
    };
    auto remove = [&](const std::string& k) {
        t.Remove(ZQXString(k.c_str()));
        auto& b = model[bucketOf(k)];
        for (size_t i = 0; i < b.size(); i++)
            if (b[i].first == k) return void(b.erase(b.begin() + static_cast<long>(i)));
    };
    for (int i = 0; i < 3000; i++)
        set("k" + std::to_string(i), "v" + std::to_string(i));
    for (int i = 0; i < 3000; i += 7)
        set("k" + std::to_string(i), "again" + std::to_string(i));
    // Removes 273 keys, among them k49, which was rewritten just before. Later entries move down,
    // so a lookup index that kept old positions would give wrong answers below.
    for (int i = 5; i < 3000; i += 11)
        remove("k" + std::to_string(i));
    for (int i = 3000; i < 3100; i++)
        set("k" + std::to_string(i), "late" + std::to_string(i));
    Put(t, 1, 99); // a key of another kind in bucket 1

    // Starts at 1 for the Key that the model does not hold. In total 3000 - 273 + 100 + 1 = 2828;
    // rewritten keys add nothing.
    int entries = 1;
    for (const auto& b : model)
        entries += static_cast<int>(b.size());
    EXPECT_EQ(t.iItemNum, entries);
    // Runs past the last key set, k3099, so that absent keys are asked for too. No stored value is
    // empty, so an empty text stands for a missing one.
    for (int i = 0; i < 3200; i++) {
        const std::string k = "k" + std::to_string(i);
        std::string want;
        for (const auto& e : model[bucketOf(k)])
            if (e.first == k) want = e.second;
        ZQXObject* got = t.Get(ZQXString(k.c_str()));
        ASSERT_EQ(got ? ascii(got->ToString()) : std::string(), want) << k;
    }
    std::vector<std::string> walk, modelWalk;
    ZQXHashEnum* e = t.StartEnum();
    for (; e && e->Key(); e->Next())
        walk.push_back(dynamic_cast<Key*>(e->Key()) ? "key" : ascii(e->Key()->ToString()));
    if (e) e->Close();
    for (int b = 0; b < kBuckets; b++) {
        for (const auto& entry : model[b])
            modelWalk.push_back(entry.first);
        // The Key was added last, so it comes after all text keys of bucket 1.
        if (b == 1) modelWalk.push_back("key");
    }
    EXPECT_EQ(walk, modelWalk);
}
