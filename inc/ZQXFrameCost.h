#pragma once
#include <chrono>
#include <cstdint>

#include "PlatformThreadTimes.h"

// What the frames cost the engine thread, measured apart from the machine's
// load: the CPU time each took on the thread (other processes cannot
// stretch it), and its wall time less what the thread waited for a core
// (its CPU time plus what it waited on: locks, other threads, the disk).
// The largest of each is logged at the end, as "frame cost: ...".
class ZQXFrameCost {
public:
    void Begin(); // engine thread, as a frame starts
    void End(long frame);
    void Log() const;

private:
    PlatformThreadTimes iStart;
    std::chrono::steady_clock::time_point iStartWall;
    long iFrames = 0;
    int64_t iMostCpuNs = 0;
    long iMostCpuFrame = 0;
    int64_t iMostHeldNs = 0;
    long iMostHeldFrame = 0;
};
