#pragma once

// A record's place among the records of one item (its tweens, its collision
// participants), so the item's own are found without walking every record
// of the environment. T holds a ZQXItemChain<T> named iOfItem; the item
// holds the first record.
template <class T> struct ZQXItemChain {
    T* lpPre = nullptr;
    T* lpNext = nullptr;

    static void Link(T*& first, T* record) {
        record->iOfItem.lpPre = nullptr;
        record->iOfItem.lpNext = first;
        if (first) first->iOfItem.lpPre = record;
        first = record;
    }
    static void Unlink(T*& first, T* record) {
        ZQXItemChain& at = record->iOfItem;
        if (at.lpPre)
            at.lpPre->iOfItem.lpNext = at.lpNext;
        else if (first == record)
            first = at.lpNext;
        if (at.lpNext) at.lpNext->iOfItem.lpPre = at.lpPre;
        at.lpPre = at.lpNext = nullptr;
    }
};
