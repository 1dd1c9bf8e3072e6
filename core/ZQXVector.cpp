#include "ZQXVector.h"

#include <typeinfo>

namespace {

void Retain(ZQXObject* obj) {
    if (obj) obj->iRefCount++;
}

void Drop(ZQXObject* obj) {
    if (obj) obj->Release();
}

} // namespace

ZQXVector* ZQXVector::Create(int hint) {
    return new ZQXVector(hint);
}

ZQXVector::~ZQXVector() {
    ZQXVector::Free();
}

int ZQXVector::AddItem(ZQXObject* obj) {
    Retain(obj);
    return iList.AddItem(obj);
}

int ZQXVector::InsertItemAt(int index, ZQXObject* obj) {
    if (!obj) return -1;
    if (index < 0) index = 0;
    if (index > iList.iArrayNum) index = iList.iArrayNum;
    Retain(obj);
    return iList.InsertItem(index, obj);
}

int ZQXVector::SetItemAt(int index, ZQXObject* obj) {
    if (index < 0 || index >= iList.iArrayNum) return -1;
    ZQXObject* old = iList[index];
    Retain(obj);
    iList[index] = obj;
    Drop(old);
    return 0;
}

int ZQXVector::IndexOf(const ZQXObject* obj, int start) const {
    if (start < 0) start = 0;
    const int n = iList.iArrayNum;
    if (!obj) {
        for (int i = start; i < n; i++)
            if (!iList[i]) return i;
        return -1;
    }
    // Text keys are by far the most common: compare the texts directly when
    // both sides are plain strings, which is what ZQXString::Equals decides
    // without the copy it makes of the argument.
    const bool text = typeid(*obj) == typeid(ZQXString);
    for (int i = start; i < n; i++) {
        const ZQXObject* item = iList[i];
        if (!item) continue;
        if (text && typeid(*item) == typeid(ZQXString)) {
            if (static_cast<const ZQXString&>(*item) == static_cast<const ZQXString&>(*obj)) return i;
        } else if (item->Equals(*obj)) {
            return i;
        }
    }
    return -1;
}

ZQXObject* ZQXVector::Detach(int index) {
    ZQXObject* obj = iList[index];
    iList.Remove(index, 1);
    return obj;
}

void ZQXVector::RemoveItemAt(int index) {
    if (index < 0 || index >= iList.iArrayNum) return;
    Drop(Detach(index));
}

int ZQXVector::RemoveItem(const ZQXObject* obj) {
    int i = IndexOf(obj, 0);
    if (i < 0) return 0;
    RemoveItemAt(i);
    return 1;
}

void ZQXVector::RemoveAllItems(int keepStorage) {
    // A released item's Free() may add to or remove from this vector (moving
    // items under the sweep): sweep again until a sweep releases nothing.
    for (bool released = true; released;) {
        released = false;
        for (int i = 0; i < iList.iArrayNum; i++) {
            ZQXObject* obj = iList[i];
            if (!obj) continue;
            iList[i] = nullptr;
            obj->Release();
            released = true;
        }
    }
    if (keepStorage)
        iList.iArrayNum = 0;
    else
        iList.Free();
}

void ZQXVector::Lock() {
    ZQXMutex::CreateOnce(lpMutex)->Enter();
}

void ZQXVector::Unlock() {
    if (lpMutex) lpMutex->Leave();
}

void ZQXVector::Free() {
    RemoveAllItems(0);
    if (lpMutex) {
        lpMutex->Close();
        lpMutex = nullptr;
    }
}
