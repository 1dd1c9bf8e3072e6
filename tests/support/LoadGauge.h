#pragma once
// How much slower than on a quiet machine this machine runs a fixed piece
// of work while a test runs, for the tests that bound what the engine's
// frames or runs cost. A thread's CPU clock leaves out the turns other
// processes take on its core, but not what they share with it: on a
// virtual machine whose other cores are busy, the same frames took two to
// three times their quiet CPU time (the host's cores, caches and memory
// are shared, and a stolen turn can count as the thread's). The bounds
// stretch by what the piece shows while the engine runs. It follows the
// load less than the frames do (LoadGauge.cpp gives its figures): a fault
// (a frame of seconds, a run that never ends) stays far past the bounds,
// the load of a busy machine so far has not reached them.
#include <cstdint>
#include <vector>

class LoadGauge {
public:
    // Runs the piece once on the calling thread (1.2 to 1.6 ms of CPU run
    // back to back on a quiet machine, more with cold caches) and keeps its
    // CPU and wall-clock time.
    void Sample();
    // How many times its quiet CPU time the piece took: the upper quartile
    // of the samples, at least 1 (a machine faster than the one the figure
    // was taken on is held to the figures as they stand) and at most
    // kMostSlowdown (past that the bounds no longer catch a fault). 1 with
    // no sample.
    double CpuSlowdown() const;
    // The same for the wall-clock time, which counts the waits for a core
    // as well: the bound for what only the wall clock can say.
    double WallSlowdown() const;

    static constexpr double kMostSlowdown = 6.0;

private:
    std::vector<int64_t> cpuNs, wallNs;
};
