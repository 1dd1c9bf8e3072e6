/*
 * Manages a growable block of raw elements. The growing, removing and copying methods take the
 * element size from the caller, who must pass the same one each time. iArrayNum counts the
 * elements in use, iArrayMax those the block has room for. Elements are moved and copied as plain
 * bytes, so no constructor or destructor runs here.
 */
#include "ZQXArrays.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ZQXMemBudget.h"
#include "ZQXPageMem.h"
#include "ZQXString.h"

ZQXFArray::~ZQXFArray() {
    ZQXMem::Free(lpData);
}

void ZQXFArray::Free() {
    ZQXMem::Free(lpData);
    lpData = nullptr;
    iArrayNum = 0;
    iArrayMax = 0;
}

int ZQXFArray::InstanceOf(const ZQXString& name) const {
    return ZQXObject::InstanceOf(name);
}

void ZQXFArray::Realloc(int elemSize) {
    if (iArrayMax <= 0) {
        ZQXMem::Free(lpData);
        lpData = nullptr;
        return;
    }
    lpData = ZQXMem::ReallocOrDie(lpData, static_cast<int64_t>(iArrayMax) * elemSize);
}

bool ZQXFArray::TryRealloc(int elemSize) {
    if (iArrayMax <= 0) {
        Realloc(elemSize);
        return true;
    }
    void* block = ZQXMem::ReallocOrRefuse(lpData, static_cast<int64_t>(iArrayMax) * elemSize);
    if (!block) return false;
    lpData = block;
    return true;
}

// Adds slack so that repeated appends seldom reallocate: 100 elements give 100 + 32 + 37 = 169.
// The capacity is capped at INT_MAX, while a count above that aborts.
int32_t ZQXFArray::GrowCapacity(int64_t m) {
    int64_t cap = m + 32 + (3 * m) / 8;
    if (m > INT_MAX) {
        std::fprintf(stderr, "ZQX: array count overflow (%lld)\n", static_cast<long long>(m));
        std::abort();
    }
    return cap > INT_MAX ? INT_MAX : static_cast<int32_t>(cap);
}

int ZQXFArray::GrowStorage(int more, int elemSize) {
    int first = iArrayNum;
    if (more <= 0) return first;
    int64_t m = static_cast<int64_t>(iArrayNum) + more;
    if (m > iArrayMax) {
        // Set before Realloc(), which takes the new size from iArrayMax.
        iArrayMax = GrowCapacity(m);
        Realloc(elemSize);
    }
    iArrayNum = static_cast<int32_t>(m);
    return first;
}

int ZQXFArray::TryGrowStorage(int more, int elemSize) {
    int first = iArrayNum;
    if (more <= 0) return first;
    int64_t m = static_cast<int64_t>(iArrayNum) + more;
    if (m > iArrayMax) {
        // Tested first because GrowCapacity() would abort on such a count.
        if (m > INT_MAX) {
            ZQXMemBudget::Refuse(m * elemSize);
            return -1;
        }
        const int32_t cap = GrowCapacity(m);
        void* block = ZQXPageMem::Realloc(lpData, static_cast<int64_t>(cap) * elemSize);
        if (!block) return -1;
        // The fields change only once the block is there, so a refusal leaves the array as it was.
        lpData = block;
        iArrayMax = cap;
    }
    iArrayNum = static_cast<int32_t>(m);
    return first;
}

// Makes room for one element and returns its address, with the contents still to be set by the
// caller. Index 2 of 5 elements moves the last three up by one.
void* ZQXFArray::OpenGap(int index, int elemSize) {
    if (index < 0) index = 0;
    if (index > iArrayNum) index = iArrayNum;
    int old = Grow(1, elemSize);
    // Read only after Grow(), which may move the block.
    auto* base = static_cast<unsigned char*>(lpData);
    ZQXMem::Move(base + static_cast<size_t>(index + 1) * elemSize,
                 base + static_cast<size_t>(index) * elemSize, (old - index) * elemSize);
    return base + static_cast<size_t>(index) * elemSize;
}

void ZQXFArray::Remove(int at, int count, int elemSize) {
    if (at < 0) at = 0;
    if (at > iArrayNum) at = iArrayNum;
    if (count < 0) count = 0;
    if (static_cast<int64_t>(at) + count < iArrayNum) {
        auto* base = static_cast<unsigned char*>(lpData);
        ZQXMem::Move(base + static_cast<size_t>(at) * elemSize,
                     base + static_cast<size_t>(at + count) * elemSize, (iArrayNum - at - count) * elemSize);
        iArrayNum -= count;
    } else {
        iArrayNum = at;
    }
    // Shrinks when less than a quarter is used: 99 elements left with room for 400 reduce the room
    // to 99 + 32 + 37 = 168.
    if (iArrayNum < iArrayMax / 4) {
        iArrayMax = GrowCapacity(iArrayNum);
        Realloc(elemSize);
    }
}

void ZQXFArray::CopyBits(const ZQXFArray& other, int elemSize) {
    iArrayNum = 0;
    // No slack here: the capacity becomes exactly the other array's count.
    iArrayMax = other.iArrayNum;
    Realloc(elemSize);
    ZQXMem::Copy(lpData, other.lpData, other.iArrayNum * elemSize);
    iArrayNum = other.iArrayNum;
}
