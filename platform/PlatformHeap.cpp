#include "PlatformHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace PlatformHeap {

namespace {

// Measured on the sample bundle (headless, 300 frames, software GL): with
// glibc's defaults its menu page took 285,000 minor page faults and 14 s of
// CPU; with these, 11,500 faults and 2.9 s, at the same resident size.
constexpr int kTrimThreshold = 64 << 20;
constexpr int kTopPad = 16 << 20;
// glibc's largest: larger blocks still get mappings of their own.
constexpr int kMmapThreshold = 32 << 20;

// The part of the main heap that takes huge pages: what the start-up
// allocates on the main thread (Mesa's context, its first draws' memory
// and textures, the splash picture) fits well inside it.
constexpr size_t kHugeHeap = size_t(24) << 20;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// Grows the main heap by kHugeHeap (plus the top pad) and asks the kernel
// for huge pages over it; the block is freed at once and, below the trim
// threshold, the heap keeps the space for later allocations. Each 4 KiB
// page faulted in is a trip into the kernel, and in a virtual machine a
// dear one (16 to 40 us a page on the machine measured, where writing a
// page already in takes 0.2 us): a start-up faulted in 8 MB of fresh heap
// one page at a time. Where the kernel gives no huge pages the advice is
// ignored and nothing changes.
void AdviseHugeHeap() {
#ifdef MADV_HUGEPAGE
    void* block = std::malloc(kHugeHeap);
    if (!block) return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(block);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    // Only a block carved from the heap: a mapping of its own is unmapped
    // again by the free.
    if (from < end && end - from >= kHugeHeap) {
        const uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t last = end & ~(kHugePage - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    std::free(block);
#endif
}

} // namespace

bool KeepFrameMemory() {
    // Setting the trim threshold alone also stops glibc from raising its
    // mapping threshold as blocks are freed, so every block above 128 KiB
    // would be mapped and unmapped each frame: the mapping threshold is
    // set with it.
    bool ok = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    ok = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 && ok;
    ok = mallopt(M_TOP_PAD, kTopPad) == 1 && ok;
    if (ok) AdviseHugeHeap();
    return ok;
}

} // namespace PlatformHeap
