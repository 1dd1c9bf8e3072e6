#pragma once

#include <utility>

#include "ZQXObject.h"

// Whether a reference may still be taken. Overload for a class that marks
// itself while it is being freed.
inline bool zqxRefAlive(const ZQXObject* obj) { return obj->iRefCount > 0; }

// One reference to an engine object, given back when the holder ends.
// Used wherever a callback (a script handler, an animation's end, a list
// update) may drop the last other reference to the object being worked on:
// the object then lives until the holder goes out of scope.
//
// Protect() refuses an object whose count already reached 0 (it is being
// freed: taking a reference would revive it and free it twice); the holder is
// then empty and the caller skips its work. Classes with a freeing flag of
// their own answer it through zqxRefAlive().
template <class T>
class ZQXRef {
public:
    ZQXRef() = default;
    ~ZQXRef() { Reset(); }
    ZQXRef(const ZQXRef&) = delete;
    ZQXRef& operator=(const ZQXRef&) = delete;
    ZQXRef(ZQXRef&& other) noexcept : lpObj(other.lpObj) { other.lpObj = nullptr; }
    ZQXRef& operator=(ZQXRef&& other) noexcept {
        if (this != &other) {
            Reset();
            lpObj = other.lpObj;
            other.lpObj = nullptr;
        }
        return *this;
    }

    // Takes a new reference; empty for null or for an object being freed.
    static ZQXRef Protect(T* obj) {
        ZQXRef r;
        if (obj && zqxRefAlive(obj)) {
            ++obj->iRefCount;
            r.lpObj = obj;
        }
        return r;
    }
    // Takes over a reference the caller already owns.
    static ZQXRef Adopt(T* obj) {
        ZQXRef r;
        r.lpObj = obj;
        return r;
    }

    T* Get() const { return lpObj; }
    T* operator->() const { return lpObj; }
    T& operator*() const { return *lpObj; }
    explicit operator bool() const { return lpObj != nullptr; }

    // Gives the reference back now (the object may end here).
    void Reset() {
        if (T* o = std::exchange(lpObj, nullptr)) o->Release();
    }
    // Hands the reference to the caller, who now owns it.
    T* Detach() { return std::exchange(lpObj, nullptr); }

private:
    T* lpObj = nullptr;
};

// ZQXRef<T>::Protect(obj) with T taken from the pointer.
template <class T>
ZQXRef<T> zqxProtect(T* obj) {
    return ZQXRef<T>::Protect(obj);
}

// Whether member may join container through call (the script method a
// page calls: "appendChild", "addNode"): a father's children, a layer's
// nodes, a world's units, an item's anchor. Not once the free of either
// has begun (zqxRefAlive false): a callback the free runs ("onFree", an
// unfocus, a removal's handler) would put back an object whose memory is
// about to go, or hand a container that is emptying itself a member it
// never lets go of. Each refusal is logged with call and the place the
// script stands (once for a run of refusals on one line). Every container
// and link that takes a reference on an object a page names asks here
// before it takes it. Null (no container, no member) is not refused here.
void zqxRefRefuseFreeing(const char* call);
template <class C, class M> bool zqxMayJoin(const C* container, const M* member, const char* call) {
    if ((!container || zqxRefAlive(container)) && (!member || zqxRefAlive(member))) return true;
    zqxRefRefuseFreeing(call);
    return false;
}
// The same for a member joining a list that is no counted object (the
// environment's tweens and handlers, a field).
template <class M> bool zqxMayJoin(const M* member, const char* call) {
    return zqxMayJoin(static_cast<const ZQXObject*>(nullptr), member, call);
}

// Stores value in an owning pointer field: the new reference is taken before
// the old one is given back, so assigning an object to its own slot, or one
// the old object alone kept alive, is safe. A value whose free has begun is
// refused (zqxMayJoin, logged with call): the field is emptied instead.
template <class T> void zqxRefAssign(T*& slot, T* value, const char* call = nullptr) {
    if (value && !zqxMayJoin(value, call)) value = nullptr;
    if (value) ++value->iRefCount;
    T* old = std::exchange(slot, value);
    if (old) old->Release();
}
