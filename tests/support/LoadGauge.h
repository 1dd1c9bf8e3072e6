#pragma once
// How much slower than on a quiet machine this machine runs a fixed piece
// of work while a test runs, for the tests that bound what the engine's
// frames or runs cost. A thread's CPU clock leaves out the turns other
// processes take on its core, but not what they share with it: on a
// virtual machine whose other cores are busy, the same frames took two to
// three times their quiet CPU time (the host's cores, caches and memory
// are shared, and a turn the host takes from under the thread counts as
// the thread's: this kind of machine reports no stolen time). The bounds
// stretch by what the piece shows while the engine runs. A fault (a frame
// of seconds, a run that never ends) stretches with the load as well, so
// it stays past the bounds.
#include <cstdint>
#include <vector>

class LoadGauge {
public:
    // Runs the piece once on the calling thread (7 to 8 ms of CPU on a
    // quiet machine) and keeps its CPU and wall-clock time.
    void Sample();
    // How many times its quiet CPU time the piece took: the samples' mean
    // (LoadGauge.cpp says why), at least 1 (a machine faster than the one
    // the figure was taken on is held to the figures as they stand) and at
    // most kMostSlowdown. The faults the bounds catch stretch with the load
    // as the frames do, so the cap only keeps a gauge gone wrong from
    // lifting a bound out of sight. 1 with no sample.
    double CpuSlowdown() const;
    // The same for the wall-clock time, which counts the waits for a core
    // as well: the bound for what only the wall clock can say.
    double WallSlowdown() const;

    static constexpr double kMostSlowdown = 40.0;

private:
    std::vector<int64_t> cpuNs, wallNs;
};
