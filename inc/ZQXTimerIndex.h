#pragma once
#include <cstdint>
#include <vector>

// Pending timers by identifier, in a table made once: a frame that sets and
// clears timers allocates nothing (a map's node per timer would), and a
// look-up costs the same whatever the number of timers. Holds at most half
// its slots; identifiers are positive.
template <class T> class ZQXTimerIndex {
public:
    explicit ZQXTimerIndex(int most) : iSlots(SlotsFor(most)), iMask(int32_t(iSlots.size()) - 1) {}

    void Put(int32_t id, T* value) {
        if (id <= 0) return;
        int32_t at = id & iMask;
        while (iSlots[at].id != 0 && iSlots[at].id != id)
            at = (at + 1) & iMask;
        iSlots[at] = {id, value};
    }
    T* Find(int32_t id) const {
        if (id <= 0) return nullptr;
        for (int32_t at = id & iMask; iSlots[at].id != 0; at = (at + 1) & iMask)
            if (iSlots[at].id == id) return iSlots[at].value;
        return nullptr;
    }
    // Removes id; the entries after it in its run move back into the gap, so
    // every look-up still meets an empty slot only after its own entry.
    void Erase(int32_t id) {
        if (id <= 0) return;
        int32_t at = id & iMask;
        while (iSlots[at].id != id) {
            if (iSlots[at].id == 0) return;
            at = (at + 1) & iMask;
        }
        for (int32_t next = (at + 1) & iMask; iSlots[next].id != 0; next = (next + 1) & iMask) {
            const int32_t home = iSlots[next].id & iMask;
            // The entry may fill the gap when its home lies cyclically
            // outside (at, next].
            if (((next - home) & iMask) >= ((next - at) & iMask)) {
                iSlots[at] = iSlots[next];
                at = next;
            }
        }
        iSlots[at] = {};
    }
    void Clear() {
        for (Slot& s : iSlots) s = {};
    }

private:
    struct Slot {
        int32_t id = 0;
        T* value = nullptr;
    };
    static size_t SlotsFor(int most) {
        size_t n = 16;
        while (n < size_t(most) * 2) n *= 2;
        return n;
    }
    std::vector<Slot> iSlots;
    const int32_t iMask;
};
