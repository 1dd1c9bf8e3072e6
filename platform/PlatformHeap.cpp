#include "PlatformHeap.h"

#include <malloc.h>

namespace PlatformHeap {

namespace {

// Measured on the sample bundle (headless, 300 frames, software GL): with
// glibc's defaults its menu page took 285,000 minor page faults and 14 s of
// CPU; with these, 11,500 faults and 2.9 s, at the same resident size.
constexpr int kTrimThreshold = 64 << 20;
constexpr int kTopPad = 16 << 20;
// glibc's largest: larger blocks still get mappings of their own.
constexpr int kMmapThreshold = 32 << 20;

} // namespace

bool KeepFrameMemory() {
    // Setting the trim threshold alone also stops glibc from raising its
    // mapping threshold as blocks are freed, so every block above 128 KiB
    // would be mapped and unmapped each frame: the mapping threshold is
    // set with it.
    bool ok = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    ok = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 && ok;
    ok = mallopt(M_TOP_PAD, kTopPad) == 1 && ok;
    return ok;
}

} // namespace PlatformHeap
