#pragma once

// Takes a reference on part before releasing old, so that passing the part
// already held (whose last reference may be the holder's) never frees it.
template <class T> void zqx3DHold(T*& slot, T* part) {
    if (part) ++part->iRefCount;
    T* old = slot;
    slot = part;
    if (old) old->Release();
}
