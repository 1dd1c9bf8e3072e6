#pragma once
#include <cstdint>

#include "ZQXArrays.h"
#include "ZQXMutex.h"
#include "ZQXObject.h"
#include "ZQXString.h"

// A list of object pointers holding one reference on each non-null item
// (null items are allowed). Storing takes a reference; removing, replacing
// and clearing release it.
//
// It never locks by itself. A vector shared between threads is bracketed by
// its users with Lock()/Unlock(), a recursive lock made on first use (a
// callback run under the lock may add items).
//
// Items are matched by asking the stored item's Equals() about the argument,
// so a ZQXString item matches any object whose ToString() has its text.
// When releasing an item makes its Free() touch this vector again, the
// vector is already consistent: slots are emptied before the release.
class ZQXVector : public ZQXObject {
public:
    ZQXMutex* lpMutex = nullptr; // made by the first Lock()
    ZQXTArray<ZQXObject*> iList;

    ZQXVector() = default;
    explicit ZQXVector(int) {} // the size hint is not used
    ZQXVector(const ZQXVector&) = delete;
    ZQXVector& operator=(const ZQXVector&) = delete;
    ~ZQXVector() override;

    static ZQXVector* Create(int hint = 0);

    int Num() const { return iList.iArrayNum; }
    // The item at index, borrowed (no reference added); null outside 0..Num()-1.
    ZQXObject* operator[](int index) const {
        return index >= 0 && index < iList.iArrayNum ? iList[index] : nullptr;
    }

    // Appends obj (null allowed); returns its index.
    int AddItem(ZQXObject* obj);
    // Inserts a non-null obj at index clamped to 0..Num(); returns the index
    // used, or -1 (nothing done) for a null obj.
    int InsertItemAt(int index, ZQXObject* obj);
    // Replaces the item at 0 <= index < Num() (obj may be null; the old item
    // is released after the new one is stored, so setting the same object
    // again is harmless); 0, or -1 with nothing changed for any other index.
    int SetItemAt(int index, ZQXObject* obj);
    // First index >= max(start, 0) whose item matches obj; -1 when none. A
    // null obj matches the first null item.
    int IndexOf(const ZQXObject* obj, int start = 0) const;
    // Removes and releases the item at 0 <= index < Num(); nothing otherwise.
    void RemoveItemAt(int index);
    // Removes and releases the first item matching obj; 1 when one was
    // removed, else 0.
    int RemoveItem(const ZQXObject* obj);
    // Releases every item; keepStorage 0 frees the storage, otherwise the
    // capacity stays. Items added by a released item's Free() are released
    // too.
    void RemoveAllItems(int keepStorage);

    void Lock();
    void Unlock();

    // ZQXObject
    void Free() override; // RemoveAllItems(0), then closes the lock
    void Releasei() override { delete this; }

private:
    friend class ZQXHashTable;
    // Takes the item at index out of the list without releasing it; the
    // caller owns the reference.
    ZQXObject* Detach(int index);
};

class ZQXHashTable;

// The walk over a table, opened by ZQXHashTable::StartEnum():
//
//   ZQXHashEnum* e = table->StartEnum();
//   for (; e && e->Key(); e->Next()) use(e->Key(), e->Object());
//   if (e) e->Close();
//
// Buckets are walked in index order and each bucket in insertion order.
// While it stands on an entry it holds a reference on the key and the value,
// so removing the current entry is safe; the next Next() then continues with
// the entry that followed it. Keys and values it hands out are borrowed.
class ZQXHashEnum {
public:
    ZQXHashTable* lpTable;
    int32_t iSlot;                 // bucket index
    int32_t iIndex;                // index within the bucket
    ZQXObject* lpKey = nullptr;    // current key, null past the end
    ZQXObject* lpObject = nullptr; // current value (may be null)

    ZQXObject* Key() const { return lpKey; }
    ZQXObject* Object() const { return lpObject; }
    // 1 when standing on a further entry, 0 at the end.
    int Next();
    // Ends the walk and deletes the enumerator: 0, or -1 when its table has
    // already been destroyed (the enumerator is deleted all the same).
    int Close();

private:
    friend class ZQXHashTable;
    explicit ZQXHashEnum(ZQXHashTable* table) : lpTable(table), iSlot(0), iIndex(0) {}
    ~ZQXHashEnum() = default;
    ZQXHashEnum(const ZQXHashEnum&) = delete;
    ZQXHashEnum& operator=(const ZQXHashEnum&) = delete;
    void Take(); // references the entry at (iSlot, iIndex)
    void Drop(); // releases the current pair
};

// Object keys (usually ZQXString) to object values over a fixed number of
// buckets, chosen by the key's HashCode() modulo the bucket count; each
// bucket is a pair of parallel vectors (entry i is key i and value i). Keys
// are never null; values may be. A bucket that grows long gets a lookup
// index sized for its entries, so text lookups stay constant time however
// many entries share few buckets; the buckets, and so the walk order, stay
// as they are.
//
// One enumerator at a time (StartEnum ... Close). lpMutex is a lock slot for
// an owner that shares the table between threads; the table never makes or
// enters it, only closes it when it ends.
class ZQXHashTable : public ZQXObject {
public:
    int32_t iSlotNum;     // buckets, fixed, at least 1
    int32_t iItemNum = 0; // entries
    ZQXVector** lpKeys;
    ZQXVector** lpItems;
    ZQXHashEnum* lpCurEnum = nullptr;
    ZQXMutex* lpMutex = nullptr;

    // n buckets (below 1 gives 1).
    explicit ZQXHashTable(int n);
    ZQXHashTable(const ZQXHashTable&) = delete;
    ZQXHashTable& operator=(const ZQXHashTable&) = delete;
    ~ZQXHashTable() override;

    static ZQXHashTable* Create(int n);

    // The value stored under a matching key, borrowed; null when absent.
    ZQXObject* Get(const ZQXObject* key) const;
    ZQXObject* Get(const ZQXString& key) const;

    // An existing key keeps its key object and gets the new value (the old
    // one released): 0. A new key is appended to its bucket with a reference
    // (the string form stores its own heap copy of the text): the entry's
    // index within the bucket. A null key: -1, nothing stored.
    int Set(ZQXObject* key, ZQXObject* value);
    int Set(const ZQXString& key, ZQXObject* value);

    // Removes the matching entry, releasing key and value; nothing when absent.
    void Remove(const ZQXObject* key);
    void Remove(const ZQXString& key);

    // Removes and releases every entry; buckets, the enumerator and the lock
    // slot stay. Entries set by a released object's Free() are cleared too.
    void Clear();

    // Opens the enumerator on the first entry; null while another is open.
    ZQXHashEnum* StartEnum();

    // ZQXObject
    void Free() override; // Clear(), then closes lpMutex
    void Releasei() override { delete this; }

private:
    friend class ZQXHashEnum;
    struct LongBucket;                    // lookup index over one long bucket
    mutable LongBucket* lpLong = nullptr; // one per bucket, once a bucket grows long
    // The key's hash; bucket and index (-1 when absent) of the matching entry.
    uint32_t Find(const ZQXObject& key, int* bucket, int* index) const;
    void Appended(int bucket, const ZQXObject& key, uint32_t hash); // keeps the index current
    // Takes the entry out of both vectors (keeping them parallel and the
    // enumerator in place) and only then releases key and value.
    void RemoveAt(int bucket, int index);
};
