#pragma once
#include <unordered_set>
#include <vector>

#include "ZQXRef.h"

// The objects a container made for itself, from each one's construction
// to its deletion, without holding them (a world's units, a layer's HUD
// items). Others may keep one past the container (a unit driving to
// itself, an item a script holds): the container's end (EndAll) has every
// survivor forget it, then frees them, so nothing a survivor runs later
// (a model's arrival, a method) reaches the freed container. Engine thread
// only.
template <class T> class ZQXRoll {
public:
    void Join(T* obj) { iMembers.insert(obj); }
    void Leave(T* obj) { iMembers.erase(obj); }
    size_t Size() const { return iMembers.size(); }

    // forget(obj) cuts each member's links to the container, for all of
    // them before any is freed; then each member is freed under a hold,
    // since one's Free may let go of another (a unit it drives to, a
    // child). A member being freed already (count 0) is left to its Free.
    // The roll is empty afterwards.
    template <class Forget> void EndAll(Forget forget) {
        std::vector<ZQXRef<T>> left;
        left.reserve(iMembers.size());
        for (T* obj : iMembers) {
            forget(obj);
            left.push_back(zqxProtect(obj));
        }
        iMembers.clear();
        for (ZQXRef<T>& obj : left)
            if (obj) obj->Free();
    }

private:
    std::unordered_set<T*> iMembers;
};
