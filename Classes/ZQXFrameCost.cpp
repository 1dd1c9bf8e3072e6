#include "ZQXFrameCost.h"

#include "ZQXDebug.h"

// The wall clock is read outside the thread's times at both ends: a wait
// for a core between the two reads then counts in the wall time as well
// as the wait, never in the wait alone, so what a frame held is never
// under what it held.
void ZQXFrameCost::Begin() {
    iStartWall = std::chrono::steady_clock::now();
    PlatformThreadTimes::Now(iStart);
}

void ZQXFrameCost::End(long frame) {
    PlatformThreadTimes now;
    PlatformThreadTimes::Now(now);
    const int64_t wallNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - iStartWall).count();
    const int64_t cpuNs = now.runNs - iStart.runNs;
    const int64_t heldNs = wallNs - (now.waitNs - iStart.waitNs);
    ++iFrames;
    if (cpuNs > iMostCpuNs) {
        iMostCpuNs = cpuNs;
        iMostCpuFrame = frame;
    }
    if (heldNs > iMostHeldNs) {
        iMostHeldNs = heldNs;
        iMostHeldFrame = frame;
    }
}

void ZQXFrameCost::Log() const {
    ZQX_DPF(4,
            "frame cost: %ld frames; engine thread CPU at most %ld ms (frame %ld); held apart from waiting for a "
            "core at most %ld ms (frame %ld)",
            iFrames, long(iMostCpuNs / 1000000), iMostCpuFrame, long(iMostHeldNs / 1000000), iMostHeldFrame);
}
