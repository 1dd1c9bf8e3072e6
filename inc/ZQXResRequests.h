#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ZQXResListener;

// One waiting request on a resource. dwSerial orders the requests of a
// stub, so an answer reaches exactly the requests made before it started,
// however the callbacks change the list meanwhile.
struct ZQXResLoadStub {
    ZQXResListener* lpListener = nullptr; // null: nothing is called
    unsigned long dwParam = 0;
    uint32_t dwSerial = 0;
};

// The waiting requests of one resource, oldest first. A page may pile
// thousands of requests onto one resource (every node of a loop asking for
// the same texture) and drop them again before they are answered: adding,
// withdrawing one and taking the oldest each cost constant time, so the
// pile costs its length, never its square.
class ZQXResRequests {
public:
    // Appends a request; its serial.
    uint32_t Add(ZQXResListener* listener, unsigned long param);
    // Withdraws the oldest waiting request equal to {listener, param}; 1
    // when there was one.
    int Withdraw(ZQXResListener* listener, unsigned long param);
    // Withdraws every waiting request of listener, whatever its param.
    void WithdrawAll(ZQXResListener* listener);
    // 1 when a request equal to {listener, param} waits.
    int Has(ZQXResListener* listener, unsigned long param) const {
        return iChains.count(Key{listener, param}) ? 1 : 0;
    }
    // Takes the oldest waiting request made before serial end; 0 when none.
    int TakeBefore(uint32_t end, ZQXResLoadStub& taken);
    int Num() const { return iLive; }
    uint32_t NextSerial() const { return dwNext; }
    void Clear();

private:
    struct Key {
        ZQXResListener* lpListener;
        unsigned long dwParam;
        bool operator==(const Key& o) const { return lpListener == o.lpListener && dwParam == o.dwParam; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        ZQXResLoadStub request;
        uint32_t dwNextSame = 0; // serial of the next request with the same key, when bHasNext
        bool bHasNext = false;
        bool bLive = true;
    };
    struct Chain {
        uint32_t dwFirst; // oldest waiting serial of the key
        uint32_t dwLast;
    };

    Entry* At(uint32_t serial) { return &iEntries[iHead + (serial - dwBase)]; }
    // The key's oldest request is gone: its chain goes on at the entry's next.
    void Unchain(const Entry& entry);
    void DropDeadHead();

    std::vector<Entry> iEntries; // from iHead on: serials dwBase, dwBase + 1, ...
    size_t iHead = 0;
    uint32_t dwBase = 0;
    uint32_t dwNext = 0;
    int iLive = 0;
    std::unordered_map<Key, Chain, KeyHash> iChains;
};
