#include "ZQXVector.h"

ZQXHashTable::ZQXHashTable(int n) : iSlotNum(n < 1 ? 1 : n) {
    lpKeys = new ZQXVector*[iSlotNum];
    lpItems = new ZQXVector*[iSlotNum];
    for (int i = 0; i < iSlotNum; i++) {
        lpKeys[i] = ZQXVector::Create(0);
        lpItems[i] = ZQXVector::Create(0);
    }
}

ZQXHashTable* ZQXHashTable::Create(int n) {
    return new ZQXHashTable(n);
}

ZQXHashTable::~ZQXHashTable() {
    if (lpCurEnum) lpCurEnum->lpTable = nullptr; // its Close() still works
    Clear();
    for (int i = 0; i < iSlotNum; i++) {
        lpKeys[i]->Release();
        lpItems[i]->Release();
    }
    delete[] lpKeys;
    delete[] lpItems;
    if (lpMutex) lpMutex->Close();
}

int ZQXHashTable::Bucket(const ZQXObject& key) const {
    return static_cast<int>(key.HashCode() % static_cast<uint32_t>(iSlotNum));
}

void ZQXHashTable::Find(const ZQXObject& key, int* bucket, int* index) const {
    *bucket = Bucket(key);
    *index = lpKeys[*bucket]->IndexOf(&key, 0);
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
    Find(*key, &b, &i);
    if (i >= 0) return lpItems[b]->SetItemAt(i, value);
    lpKeys[b]->AddItem(key);
    iItemNum++;
    return lpItems[b]->AddItem(value);
}

int ZQXHashTable::Set(const ZQXString& key, ZQXObject* value) {
    int b, i;
    Find(key, &b, &i);
    if (i >= 0) return lpItems[b]->SetItemAt(i, value);
    ZQXString* copy = ZQXString::Create(key);
    lpKeys[b]->AddItem(copy);
    copy->iRefCount--; // the bucket's reference is the only one
    iItemNum++;
    return lpItems[b]->AddItem(value);
}

void ZQXHashTable::RemoveAt(int bucket, int index) {
    ZQXObject* key = lpKeys[bucket]->Detach(index);
    ZQXObject* value = lpItems[bucket]->Detach(index);
    iItemNum--;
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
