#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

// Distinct pointers in the order they were added: adding, finding and
// removing one cost the same however many there are. A removed one leaves a
// hole, and the holes are squeezed out once they are half the slots, so a
// walk of Slot(0 .. Slots()-1) skips the null slots.
template <class T> class ZQXOrderedSet {
public:
    int Num() const { return static_cast<int>(iAt.size()); }
    int Slots() const { return static_cast<int>(iSlots.size()); }
    T* Slot(int i) const { return iSlots[static_cast<size_t>(i)]; }
    bool Contains(T* p) const { return iAt.count(p) != 0; }
    // False when p is null or already in.
    bool Add(T* p) {
        if (!p || !iAt.emplace(p, iSlots.size()).second) return false;
        iSlots.push_back(p);
        return true;
    }
    // False when p is not in.
    bool Remove(T* p) {
        const auto at = iAt.find(p);
        if (at == iAt.end()) return false;
        iSlots[at->second] = nullptr;
        iAt.erase(at);
        if (iSlots.size() > 16 && iAt.size() * 2 < iSlots.size()) Squeeze();
        return true;
    }
    // The last one added of those still in, out of the set; null when empty.
    T* TakeLast() {
        while (!iSlots.empty() && !iSlots.back())
            iSlots.pop_back();
        if (iSlots.empty()) return nullptr;
        T* p = iSlots.back();
        iSlots.pop_back();
        iAt.erase(p);
        return p;
    }

private:
    void Squeeze() {
        size_t to = 0;
        for (T* p : iSlots)
            if (p) {
                iAt[p] = to;
                iSlots[to++] = p;
            }
        iSlots.resize(to);
    }
    std::vector<T*> iSlots;
    std::unordered_map<T*, size_t> iAt;
};
