/*
 * Hash table from the four-part character key to its entry, with linear probing over a
 * power-of-two slot array kept at most half full. Set takes a reference, which Remove or Clear
 * gives back. Remove searches by the entry's current fields, so an entry must leave the table
 * before its key changes and be set again afterwards.
 */
#include "ZQXEGLFontTexTable.h"

#include "ZQXEGLFontTexStore.h"

ZQXEGLFontTexTable::Key ZQXEGLFontTexTable::KeyOf(const ZQXEGLFontTexStub* entry) {
    return Key{entry->iChar, entry->iSize, entry->iStyle, entry->iFace};
}

void ZQXEGLFontTexTable::Place(const Slot& slot) {
    const size_t mask = iSlots.size() - 1;
    size_t at = Home(slot.iKey);
    while (iSlots[at].lpEntry)
        at = (at + 1) & mask;
    iSlots[at] = slot;
}

void ZQXEGLFontTexTable::Grow() {
    std::vector<Slot> old;
    old.swap(iSlots);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    iSlots.assign(size, Slot{Key{0, 0, 0, 0}, nullptr});
    // Ends as 32 minus log2 of the size: 26 for 64 slots, 25 for 128.
    iShift = 32;
    for (size_t s = size; s > 1; s >>= 1)
        --iShift;
    for (const Slot& s : old)
        if (s.lpEntry) Place(s);
}

void ZQXEGLFontTexTable::Set(ZQXEGLFontTexStub* entry) {
    // 64 slots take 32 entries; the 33rd doubles them first. The spare slots are what ends every
    // probe loop.
    if (2 * size_t(iItemNum + 1) > iSlots.size()) Grow();
    Place(Slot{KeyOf(entry), entry});
    ++entry->iRefCount;
    ++iItemNum;
}

void ZQXEGLFontTexTable::Remove(ZQXEGLFontTexStub* entry) {
    if (iSlots.empty()) return;
    const size_t mask = iSlots.size() - 1;
    size_t at = Home(KeyOf(entry));
    while (iSlots[at].lpEntry && iSlots[at].lpEntry != entry)
        at = (at + 1) & mask;
    if (!iSlots[at].lpEntry) return;
    iSlots[at].lpEntry = nullptr;
    // Later slots of the same probe run move back into the hole, so every
    // run stays unbroken: a slot may fill the hole when its home lies
    // cyclically outside (hole, slot].
    for (size_t next = (at + 1) & mask; iSlots[next].lpEntry; next = (next + 1) & mask) {
        const size_t home = Home(iSlots[next].iKey);
        // With 64 slots, hole 62 and next 1, home 63 gives 2 against 3 and stays; home 62 gives 3
        // and moves.
        if (((next - home) & mask) >= ((next - at) & mask)) {
            iSlots[at] = iSlots[next];
            iSlots[next].lpEntry = nullptr;
            at = next;
        }
    }
    --iItemNum;
    // Last, since this may delete the entry.
    entry->Release();
}

void ZQXEGLFontTexTable::Clear() {
    std::vector<Slot> old;
    // The table is already empty when the releases run.
    old.swap(iSlots);
    iItemNum = 0;
    iShift = 32;
    for (const Slot& s : old)
        if (s.lpEntry) s.lpEntry->Release();
}
