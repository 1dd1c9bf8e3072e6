#include "ZQXResStubList.h"

#include "ZQXGenResLib.h"

bool ZQXResStubList::Has(const ZQXGenResStub* stub) const {
    return stub && stub->iSlot[iWhich] >= 0;
}

int ZQXResStubList::Add(ZQXGenResStub* stub) {
    if (!stub || Has(stub)) return 0;
    ++stub->iRefCount;
    stub->iSlot[iWhich] = int32_t(iSlots.size());
    iSlots.push_back(stub);
    ++iLive;
    return 1;
}

int ZQXResStubList::Remove(ZQXGenResStub* stub) {
    if (!Has(stub)) return 0;
    iSlots[size_t(stub->iSlot[iWhich])] = nullptr;
    stub->iSlot[iWhich] = -1;
    --iLive;
    Compact();
    stub->Release(); // last: its Free may reach the library again
    return 1;
}

ZQXGenResStub* ZQXResStubList::First() {
    while (iHead < iSlots.size() && !iSlots[iHead])
        ++iHead;
    return iHead < iSlots.size() ? iSlots[iHead] : nullptr;
}

void ZQXResStubList::TakeAll(std::vector<ZQXRef<ZQXGenResStub>>& out) {
    out.clear();
    out.reserve(size_t(iLive));
    for (size_t i = iHead; i < iSlots.size(); ++i)
        if (ZQXGenResStub* stub = iSlots[i]) {
            stub->iSlot[iWhich] = -1;
            out.push_back(ZQXRef<ZQXGenResStub>::Adopt(stub));
        }
    iSlots.clear();
    iHead = 0;
    iLive = 0;
}

std::vector<ZQXRef<ZQXGenResStub>> ZQXResStubList::Snapshot() const {
    std::vector<ZQXRef<ZQXGenResStub>> stubs;
    stubs.reserve(size_t(iLive));
    for (size_t i = iHead; i < iSlots.size(); ++i)
        if (iSlots[i]) stubs.push_back(zqxProtect(iSlots[i]));
    return stubs;
}

void ZQXResStubList::RemoveAll() {
    std::vector<ZQXRef<ZQXGenResStub>> stubs;
    TakeAll(stubs); // released as they go out of scope, the list already empty
}

void ZQXResStubList::Compact() {
    // Empty slots are squeezed out once they are the majority: each stub
    // moves a bounded number of times per slot it took.
    if (iSlots.size() < 64 || size_t(iLive) * 2 > iSlots.size()) return;
    size_t kept = 0;
    for (size_t i = iHead; i < iSlots.size(); ++i)
        if (ZQXGenResStub* stub = iSlots[i]) {
            stub->iSlot[iWhich] = int32_t(kept);
            iSlots[kept++] = stub;
        }
    iSlots.resize(kept);
    iHead = 0;
}
