#pragma once
#include <vector>

#include "ZQXRef.h"

class ZQXGenResStub;

// One of the resource library's lists of stubs (the load queue, the
// loading list, the collection list), in the order they joined, holding a
// reference on each. A stub is in a list at most once and knows its slot
// there, so joining, leaving from anywhere and taking the oldest each cost
// constant time (amortised): a page that asks for 200,000 resources costs
// 200,000 steps, not their square.
class ZQXResStubList {
public:
    // Which of the stub's slots this list uses.
    enum Which { kQueue = 0, kLoading = 1, kCollect = 2, kLists = 3 };

    explicit ZQXResStubList(Which which) : iWhich(which) {}
    ~ZQXResStubList() { RemoveAll(); }
    ZQXResStubList(const ZQXResStubList&) = delete;
    ZQXResStubList& operator=(const ZQXResStubList&) = delete;

    int Num() const { return iLive; }
    bool Has(const ZQXGenResStub* stub) const;
    // Appends stub (a reference) unless it is already in; 1 when added.
    int Add(ZQXGenResStub* stub);
    // Takes stub out (its reference released); 1 when it was in.
    int Remove(ZQXGenResStub* stub);
    // The oldest stub, borrowed; null when empty.
    ZQXGenResStub* First();
    // Moves every stub, in order and with its reference, to out (emptied
    // first) and leaves this list empty: callbacks run on them may fill it
    // again.
    void TakeAll(std::vector<ZQXRef<ZQXGenResStub>>& out);
    // The stubs now in the list, each with a reference, oldest first: for
    // a walk whose steps may change the list.
    std::vector<ZQXRef<ZQXGenResStub>> Snapshot() const;
    // Releases every stub.
    void RemoveAll();

private:
    void Compact();

    const Which iWhich;
    std::vector<ZQXGenResStub*> iSlots; // null where a stub left
    size_t iHead = 0;                   // slots before it are empty
    int iLive = 0;
};
