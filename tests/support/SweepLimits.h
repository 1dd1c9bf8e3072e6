#pragma once
// How long a call given a hostile value may take, and what else a sweep of
// hostile values allows: the binding rules' sweeps and the real engine's
// sweep of its globals hold to the same bounds.
#include <chrono>
#include <cstddef>
#include <cstdint>

// The bounds of a sweep: a call given a number that runs longer than
// callLimit on its thread's CPU clock fails as a spin (bigLimit for a big value: laying out a text
// of a million characters takes its time); one that runs past hangLimit
// ends the test program with its name (it would never return); the
// process's peak resident memory may grow by peakLimit over a whole sweep
// (a text laid out keeps a record per character; ASan's quarantine keeps
// freed blocks, so more there); a call may write at most logLimit log
// lines (a refusal is logged once, not per element); a run of the engine
// sweeping its globals may hold scriptMemoryMiB (the engine's default in
// normal builds, where the sweep peaks near 230 MiB; ASan's quarantine and
// redzones hold three times that, and a slow machine's lagging collections
// took one past 1 GiB). Sanitizer builds run slower by slow.
struct SweepLimits {
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int slow = 8;
    int64_t peakLimit = int64_t(768) << 20;
    int scriptMemoryMiB = 3072;
#else
    static constexpr int slow = 1;
    int64_t peakLimit = int64_t(256) << 20;
    int scriptMemoryMiB = 1024;
#endif
    std::chrono::milliseconds callLimit{2000 * slow};
    std::chrono::milliseconds bigLimit{10000 * slow};
    std::chrono::seconds hangLimit{120 * slow};
    size_t logLimit = 8;
};
