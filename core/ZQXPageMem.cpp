/*
 * Resizes and frees blocks whose allocation may be refused, asking the memory budget first from
 * kLookedBytes up.
 */
#include "ZQXPageMem.h"

#include <cstdlib>

#include "ZQXMemBudget.h"
#include "ZQXObject.h"

void* ZQXPageMem::Realloc(void* ptr, int64_t size) {
    if (size >= kLookedBytes) return ZQXMem::ReallocOrRefuse(ptr, size);
    // Null here leaves ptr unfreed.
    if (size <= 0) return nullptr;
    void* p = std::realloc(ptr, static_cast<size_t>(size));
    if (!p) ZQXMemBudget::Refuse(size);
    return p;
}

void ZQXPageMem::Free(void* ptr) {
    std::free(ptr);
}
