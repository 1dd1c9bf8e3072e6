#include "ZQXFrameCost.h"

#include "ZQXDebug.h"

void ZQXFrameCost::Begin() {
    PlatformThreadTimes::Now(iStart);
    iStartWall = std::chrono::steady_clock::now();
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
