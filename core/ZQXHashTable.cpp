#include <new>
#include <typeinfo>
#include <vector>

#include "ZQXVector.h"

namespace {

// Buckets shorter than this are searched in order; the index pays from here.
const int kIndexFrom = 8;

bool IsText(const ZQXObject& key) {
    return typeid(key) == typeid(ZQXString);
}

} // namespace

// Open addressing over the entries of one bucket whose keys are all plain
// strings: each slot holds an entry's full hash and its index + 1 (0: free).
// Any removal shifts the entries after it, so it only marks the index stale;
// the next lookup rebuilds it (a removal already moves the rest of the
// bucket). A key of another kind matches by its own Equals(), which a hash
// cannot predict: such buckets are searched in order.
struct ZQXHashTable::LongBucket {
    enum State { kStale, kReady, kMixed };
    State iState = kStale;
    int iShift = 32;
    int iCount = 0;
    std::vector<uint64_t> iSlots;

    size_t Home(uint32_t hash) const { return static_cast<size_t>((hash * 0x9E3779B1u) >> iShift); }

    void Put(uint32_t hash, int entry) {
        const size_t mask = iSlots.size() - 1;
        size_t at = Home(hash);
        while (iSlots[at])
            at = (at + 1) & mask;
        iSlots[at] = (uint64_t(hash) << 32) | uint32_t(entry + 1);
        iCount++;
    }

    // Room for at least twice the entries, so probes stay short.
    void Reset(int entries) {
        int bits = 4;
        while ((1 << bits) < 2 * entries + 2)
            bits++;
        iSlots.assign(size_t(1) << bits, 0);
        iShift = 32 - bits;
        iCount = 0;
    }

    void Rebuild(const ZQXVector& keys) {
        iState = kMixed;
        for (int i = 0; i < keys.Num(); i++)
            if (!IsText(*keys[i])) return;
        Reset(keys.Num());
        for (int i = 0; i < keys.Num(); i++)
            Put(keys[i]->HashCode(), i);
        iState = kReady;
    }

    int Lookup(uint32_t hash, const ZQXString& key, const ZQXVector& keys) const {
        const size_t mask = iSlots.size() - 1;
        for (size_t at = Home(hash); iSlots[at]; at = (at + 1) & mask) {
            if (uint32_t(iSlots[at] >> 32) != hash) continue;
            const int entry = int(uint32_t(iSlots[at])) - 1;
            if (static_cast<const ZQXString&>(*keys[entry]) == key) return entry;
        }
        return -1;
    }
};

// The bucket pointers and the bucket vectors share one block: a table costs
// two allocations however many buckets it has (nodes of parsed documents
// each make one). The vectors never leave the table.
ZQXHashTable::ZQXHashTable(int n) : iSlotNum(n < 1 ? 1 : n) {
    const size_t count = 2 * size_t(iSlotNum);
    void* block = ::operator new(count*(sizeof(ZQXVector*) + sizeof(ZQXVector)));
    lpKeys = static_cast<ZQXVector**>(block);
    lpItems = lpKeys + iSlotNum;
    auto* vectors = reinterpret_cast<ZQXVector*>(lpKeys + count);
    for (size_t i = 0; i < count; i++)
        lpKeys[i] = new (vectors + i) ZQXVector();
}

ZQXHashTable* ZQXHashTable::Create(int n) {
    return new ZQXHashTable(n);
}

ZQXHashTable::~ZQXHashTable() {
    if (lpCurEnum) lpCurEnum->lpTable = nullptr; // its Close() still works
    Clear();
    for (int i = 0; i < 2 * iSlotNum; i++)
        lpKeys[i]->~ZQXVector();
    ::operator delete(lpKeys);
    delete[] lpLong;
    if (lpMutex) lpMutex->Close();
}

uint32_t ZQXHashTable::Find(const ZQXObject& key, int* bucket, int* index) const {
    const uint32_t hash = key.HashCode();
    *bucket = static_cast<int>(hash % static_cast<uint32_t>(iSlotNum));
    const ZQXVector& keys = *lpKeys[*bucket];
    if (keys.Num() >= kIndexFrom && IsText(key)) {
        if (!lpLong) lpLong = new LongBucket[iSlotNum];
        LongBucket& lookup = lpLong[*bucket];
        if (lookup.iState == LongBucket::kStale) lookup.Rebuild(keys);
        if (lookup.iState == LongBucket::kReady) {
            *index = lookup.Lookup(hash, static_cast<const ZQXString&>(key), keys);
            return hash;
        }
    }
    *index = keys.IndexOf(&key, 0);
    return hash;
}

void ZQXHashTable::Appended(int bucket, const ZQXObject& key, uint32_t hash) {
    if (!lpLong) return;
    LongBucket& index = lpLong[bucket];
    if (index.iState != LongBucket::kReady) return;
    if (!IsText(key)) {
        index.iState = LongBucket::kMixed;
    } else if (2 * (index.iCount + 1) + 2 > static_cast<int>(index.iSlots.size())) {
        index.Rebuild(*lpKeys[bucket]);
    } else {
        index.Put(hash, lpKeys[bucket]->Num() - 1);
    }
}

ZQXObject* ZQXHashTable::Get(const ZQXObject* key) const {
    if (!key) return nullptr;
    int b, i;
    Find(*key, &b, &i);
    return i < 0 ? nullptr : (*lpItems[b])[i];
}

ZQXObject* ZQXHashTable::Get(const ZQXString& key) const {
    return Get(static_cast<const ZQXObject*>(&key));
}

int ZQXHashTable::Set(ZQXObject* key, ZQXObject* value) {
    if (!key) return -1;
    int b, i;
    const uint32_t hash = Find(*key, &b, &i);
    if (i >= 0) return lpItems[b]->SetItemAt(i, value);
    lpKeys[b]->AddItem(key);
    iItemNum++;
    const int at = lpItems[b]->AddItem(value);
    Appended(b, *key, hash);
    return at;
}

int ZQXHashTable::Set(const ZQXString& key, ZQXObject* value) {
    int b, i;
    const uint32_t hash = Find(key, &b, &i);
    if (i >= 0) return lpItems[b]->SetItemAt(i, value);
    ZQXString* copy = ZQXString::Create(key);
    lpKeys[b]->AddItem(copy);
    copy->iRefCount--; // the bucket's reference is the only one
    iItemNum++;
    const int at = lpItems[b]->AddItem(value);
    Appended(b, *copy, hash);
    return at;
}

void ZQXHashTable::RemoveAt(int bucket, int index) {
    ZQXObject* key = lpKeys[bucket]->Detach(index);
    ZQXObject* value = lpItems[bucket]->Detach(index);
    iItemNum--;
    if (lpLong) lpLong[bucket].iState = LongBucket::kStale;
    // Keep the open walk on course: the entry after its current one moved
    // down by one.
    if (lpCurEnum && lpCurEnum->iSlot == bucket && index <= lpCurEnum->iIndex) lpCurEnum->iIndex--;
    key->Release();
    if (value) value->Release();
}

void ZQXHashTable::Remove(const ZQXObject* key) {
    if (!key) return;
    int b, i;
    Find(*key, &b, &i);
    if (i >= 0) RemoveAt(b, i);
}

void ZQXHashTable::Remove(const ZQXString& key) {
    Remove(static_cast<const ZQXObject*>(&key));
}

void ZQXHashTable::Clear() {
    // Entry by entry from the end of each bucket, so a released object's
    // Free() that sets or removes entries finds the table consistent; repeat
    // until nothing is left.
    while (iItemNum > 0) {
        for (int b = 0; b < iSlotNum; b++)
            while (lpKeys[b]->Num() > 0)
                RemoveAt(b, lpKeys[b]->Num() - 1);
    }
    for (int b = 0; b < iSlotNum; b++) {
        lpKeys[b]->RemoveAllItems(0);
        lpItems[b]->RemoveAllItems(0);
    }
}

void ZQXHashTable::Free() {
    Clear();
    if (lpMutex) {
        lpMutex->Close();
        lpMutex = nullptr;
    }
}

ZQXHashEnum* ZQXHashTable::StartEnum() {
    if (lpCurEnum) return nullptr;
    lpCurEnum = new ZQXHashEnum(this);
    lpCurEnum->iIndex = -1;
    lpCurEnum->Next();
    return lpCurEnum;
}
