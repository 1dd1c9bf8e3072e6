/*
 * Keeps load requests in order of arrival and lets a listener withdraw them by key. Entries lie in
 * iEntries by serial, while iChains links those of one key from oldest to newest. Withdrawn or
 * taken entries are only marked dead, and DropDeadHead later steps over them, keeping dwBase the
 * serial of the entry at iHead.
 */
#include "ZQXResRequests.h"

#include <functional>

size_t ZQXResRequests::KeyHash::operator()(const Key& k) const {
    return std::hash<const void*>()(k.lpListener) * 31u + std::hash<unsigned long>()(k.dwParam);
}

uint32_t ZQXResRequests::Add(ZQXResListener* listener, unsigned long param) {
    if (iLive == 0) Clear(); // nothing waits: start over, keeping the storage
    const uint32_t serial = dwNext++;
    Entry entry;
    entry.request.lpListener = listener;
    entry.request.dwParam = param;
    entry.request.dwSerial = serial;
    iEntries.push_back(entry);
    ++iLive;
    auto found = iChains.find(Key{listener, param});
    if (found == iChains.end()) {
        iChains.emplace(Key{listener, param}, Chain{serial, serial});
    } else {
        // Looked up after the push_back, which may move the entries.
        Entry* last = At(found->second.dwLast);
        last->dwNextSame = serial;
        last->bHasNext = true;
        found->second.dwLast = serial;
    }
    return serial;
}

// Expects the oldest entry of its key, since it moves dwFirst on to the next one.
void ZQXResRequests::Unchain(const Entry& entry) {
    auto found = iChains.find(Key{entry.request.lpListener, entry.request.dwParam});
    if (found == iChains.end()) return;
    if (entry.bHasNext)
        found->second.dwFirst = entry.dwNextSame;
    else
        iChains.erase(found);
}

int ZQXResRequests::Withdraw(ZQXResListener* listener, unsigned long param) {
    auto found = iChains.find(Key{listener, param});
    if (found == iChains.end()) return 0;
    Entry* entry = At(found->second.dwFirst);
    entry->bLive = false;
    --iLive;
    // Must come before DropDeadHead, which may erase the entry.
    Unchain(*entry);
    DropDeadHead();
    return 1;
}

void ZQXResRequests::WithdrawAll(ZQXResListener* listener) {
    // Keys are copied first because Withdraw erases from iChains.
    std::vector<Key> keys;
    for (const auto& chain : iChains)
        if (chain.first.lpListener == listener) keys.push_back(chain.first);
    for (const Key& key : keys)
        while (Withdraw(key.lpListener, key.dwParam)) {
        }
}

int ZQXResRequests::TakeBefore(uint32_t end, ZQXResLoadStub& taken) {
    DropDeadHead();
    if (iLive == 0) return 0;
    Entry& entry = iEntries[iHead];
    // The signed difference survives wrap-around: serial 0xFFFFFFFE against end 1 gives -3 and is
    // taken.
    if (int32_t(entry.request.dwSerial - end) >= 0) return 0;
    taken = entry.request;
    entry.bLive = false;
    --iLive;
    // The oldest live request is the oldest of its key too.
    Unchain(entry);
    DropDeadHead();
    return 1;
}

void ZQXResRequests::DropDeadHead() {
    while (iHead < iEntries.size() && !iEntries[iHead].bLive) {
        ++iHead;
        ++dwBase;
    }
    // The answered part goes once it is the larger half: each entry is
    // moved a bounded number of times.
    if (iHead > 0 && iHead * 2 >= iEntries.size()) {
        iEntries.erase(iEntries.begin(), iEntries.begin() + long(iHead));
        iHead = 0;
    }
}

void ZQXResRequests::Clear() {
    iEntries.clear();
    iChains.clear();
    iHead = 0;
    // Serials run on, so an end taken before the clearing still holds.
    dwBase = dwNext;
    iLive = 0;
}
