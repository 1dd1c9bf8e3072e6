#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ZQXUIItem;

// The items a click or a pen may land on (selectable or with an onclick).
// Adding and removing cost the same however many there are: the set keeps
// no order, each item knows its own slot, and the hit test picks the
// topmost item by its draw index (which every rebuild renumbers) in the one
// walk it makes anyway. Among items of one draw index (a tree-mode item and
// its children) the one registered first wins.
class ZQXClickItems {
public:
    int Num() const { return static_cast<int>(iItems.size()); }
    bool Contains(const ZQXUIItem* item) const;
    void Add(ZQXUIItem* item); // no-op when already in
    void Remove(ZQXUIItem* item);
    // Forgets every item without touching them (they may be gone already).
    void Clear() { iItems.clear(); }
    ZQXUIItem* operator[](int i) const { return iItems[static_cast<size_t>(i)]; }
    // Whether a is drawn above b (the later registration loses a tie).
    static bool Above(const ZQXUIItem* a, const ZQXUIItem* b);

private:
    std::vector<ZQXUIItem*> iItems; // no references: an item leaves as it is released
    uint64_t iNextSerial = 0;
};
