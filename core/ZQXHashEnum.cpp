/*
 * Walks a hash table bucket by bucket, holding a reference to the current key and value until
 * Next() or Close() drops them.
 */
#include "ZQXVector.h"

void ZQXHashEnum::Take() {
    lpKey = (*lpTable->lpKeys[iSlot])[iIndex];
    lpObject = (*lpTable->lpItems[iSlot])[iIndex];
    lpKey->iRefCount++;
    if (lpObject) lpObject->iRefCount++;
}

void ZQXHashEnum::Drop() {
    ZQXObject* key = lpKey;
    ZQXObject* value = lpObject;
    lpKey = nullptr;
    lpObject = nullptr;
    if (key) key->Release();
    if (value) value->Release();
}

int ZQXHashEnum::Next() {
    Drop();
    if (!lpTable || iSlot < 0 || iSlot >= lpTable->iSlotNum) return 0;
    iIndex++;
    // Passes over empty buckets; running out of buckets ends the walk.
    while (iIndex >= lpTable->lpKeys[iSlot]->Num()) {
        if (++iSlot >= lpTable->iSlotNum) return 0;
        iIndex = 0;
    }
    Take();
    return 1;
}

int ZQXHashEnum::Close() {
    Drop();
    ZQXHashTable* table = lpTable;
    // Lets the table start another walk; a destroyed table has already cleared lpTable.
    if (table) table->lpCurEnum = nullptr;
    delete this;
    return table ? 0 : -1;
}
