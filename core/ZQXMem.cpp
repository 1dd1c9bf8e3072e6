#include "ZQXObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZQXMemBudget.h"

void* ZQXMem::Alloc(int size) {
    if (size < 0) return nullptr;
    // malloc(0) may return null; a zero-sized request still gets a block so
    // that null always means failure.
    return std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
}

void* ZQXMem::Realloc(void* ptr, int size) {
    if (size < 0) return nullptr;
    return std::realloc(ptr, size > 0 ? static_cast<size_t>(size) : 1);
}

void ZQXMem::Free(void* ptr) {
    std::free(ptr);
}

void ZQXMem::Copy(void* dst, const void* src, int size) {
    if (size > 0) std::memcpy(dst, src, static_cast<size_t>(size));
}

void ZQXMem::Move(void* dst, const void* src, int size) {
    if (size > 0) std::memmove(dst, src, static_cast<size_t>(size));
}

void ZQXMem::Set(void* ptr, int byte, int size) {
    if (size > 0) std::memset(ptr, byte & 0xFF, static_cast<size_t>(size));
}

void ZQXMem::Zero(void* ptr, int size) {
    Set(ptr, 0, size);
}

void ZQXMem::Swap(void* a, void* b, int size) {
    if (size <= 0) return;
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    int i = 0;
    // Words while both ranges are 4-byte aligned; memcpy keeps the word
    // access free of aliasing and alignment assumptions.
    if ((reinterpret_cast<uintptr_t>(pa) & 3) == 0 && (reinterpret_cast<uintptr_t>(pb) & 3) == 0) {
        for (; i + 4 <= size; i += 4) {
            uint32_t wa, wb;
            std::memcpy(&wa, pa + i, 4);
            std::memcpy(&wb, pb + i, 4);
            std::memcpy(pa + i, &wb, 4);
            std::memcpy(pb + i, &wa, 4);
        }
    }
    for (; i < size; ++i) {
        unsigned char t = pa[i];
        pa[i] = pb[i];
        pb[i] = t;
    }
}

namespace {

// From this size a growing block is copied outside the allocator.
const int64_t kLargeBlockBytes = int64_t(1) << 20;

// Only for the engine's own bookkeeping, of sizes it bounds itself: what a
// page or a file sizes goes through the refusing forms below (and
// ZQXPageMem), so that a page never ends the engine by making memory scarce.
[[noreturn]] void OutOfMemory(int64_t size) {
    std::fprintf(stderr, "ZQX: out of memory (%lld bytes)\n", static_cast<long long>(size));
    std::abort();
}

} // namespace

void* ZQXMem::ReallocOrDie(void* ptr, int64_t size) {
    if (size <= 0) {
        std::free(ptr);
        return nullptr;
    }
    void* p = std::realloc(ptr, static_cast<size_t>(size));
    if (!p) OutOfMemory(size);
    return p;
}

namespace {

// The larger block, with the first used bytes of ptr (then freed); null,
// ptr kept, when it cannot be had.
void* MoveToNew(void* ptr, int64_t used, int64_t size) {
    void* p = std::malloc(static_cast<size_t>(size));
    if (!p) return nullptr;
    if (used > size) used = size;
    if (used > 0) std::memcpy(p, ptr, static_cast<size_t>(used));
    std::free(ptr);
    return p;
}

bool Admitted(int64_t size) {
    if (ZQXMemBudget::Fits(size)) return true;
    ZQXMemBudget::Refuse(size);
    return false;
}

} // namespace

void* ZQXMem::GrowOrDie(void* ptr, int64_t used, int64_t size) {
    if (!ptr || size < kLargeBlockBytes) return ReallocOrDie(ptr, size);
    void* p = MoveToNew(ptr, used, size);
    if (!p) OutOfMemory(size);
    return p;
}

void* ZQXMem::ReallocOrRefuse(void* ptr, int64_t size) {
    if (size <= 0 || !Admitted(size)) return nullptr;
    void* p = std::realloc(ptr, static_cast<size_t>(size));
    if (!p) ZQXMemBudget::Refuse(size);
    return p;
}

void* ZQXMem::GrowOrRefuse(void* ptr, int64_t used, int64_t size) {
    if (!ptr || size < kLargeBlockBytes) return ReallocOrRefuse(ptr, size);
    if (!Admitted(size)) return nullptr;
    void* p = MoveToNew(ptr, used, size);
    if (!p) ZQXMemBudget::Refuse(size);
    return p;
}

