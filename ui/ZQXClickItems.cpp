/*
 * Keeps clickable items in an unordered array in which each item stores its own slot, so lookup
 * and removal need no search; Above ranks two items without using array order.
 */
#include "ZQXClickItems.h"

#include "ZQXUIItem.h"

bool ZQXClickItems::Contains(const ZQXUIItem* item) const {
    const int slot = item ? item->iClickSlot : -1;
    return slot >= 0 && slot < Num() && iItems[static_cast<size_t>(slot)] == item;
}

void ZQXClickItems::Add(ZQXUIItem* item) {
    if (!item || Contains(item)) return;
    item->iClickSlot = Num();
    item->iClickSerial = iNextSerial++;
    iItems.push_back(item);
}

void ZQXClickItems::Remove(ZQXUIItem* item) {
    if (!Contains(item)) return;
    const size_t slot = static_cast<size_t>(item->iClickSlot);
    ZQXUIItem* last = iItems.back();
    // The last item fills the gap: removing A from A, B, C leaves C, B.
    iItems[slot] = last;
    last->iClickSlot = static_cast<int>(slot);
    iItems.pop_back();
    // Must follow the slot update above, which writes a valid slot back when the item is itself
    // the last.
    item->iClickSlot = -1;
}

bool ZQXClickItems::Above(const ZQXUIItem* a, const ZQXUIItem* b) {
    if (a->iQDIndex != b->iQDIndex) return a->iQDIndex > b->iQDIndex;
    // On equal iQDIndex the item added earlier is above.
    return a->iClickSerial < b->iClickSerial;
}
