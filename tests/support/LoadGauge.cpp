#include "LoadGauge.h"

#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

// The piece: a walk of random steps through 16 MiB (what a frame's reads
// of scattered objects meet: the caches and memory other cores share), a
// checksum of 4 MiB (steady work on the core), and 1 MiB of fresh pages
// touched and given back (what a frame's new blocks cost: on a virtual
// machine each first touch of a page is a trip through the host, and a
// busy host makes it longer). The file is compiled optimised and without
// the sanitizers in every tree, so the figure below holds for both.
struct Piece {
    std::vector<uint32_t> next;
    std::vector<unsigned char> bytes;
    Piece() : next(4u << 20), bytes(4u << 20, 7) {
        std::vector<uint32_t> order(next.size());
        std::iota(order.begin(), order.end(), 0u);
        uint64_t s = 88172645463325252ull;
        for (size_t i = order.size() - 1; i > 0; --i) {
            s ^= s << 13, s ^= s >> 7, s ^= s << 17;
            std::swap(order[i], order[s % (i + 1)]);
        }
        for (size_t i = 0; i < order.size(); ++i)
            next[order[i]] = order[(i + 1) % order.size()];
    }
    uint32_t Run() const {
        uint32_t at = 0;
        for (int k = 0; k < kSteps; ++k)
            at = next[at];
        void* fresh = mmap(nullptr, kFreshBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (fresh != MAP_FAILED) {
            for (size_t page = 0; page < kFreshBytes; page += 4096)
                static_cast<volatile unsigned char*>(fresh)[page] = 1;
            munmap(fresh, kFreshBytes);
        }
        return at ^ uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
    }
    static constexpr int kSteps = 8000;
    static constexpr size_t kFreshBytes = size_t(1) << 20;
};

// What the piece takes on a quiet machine of the kind CI runs on, sampled
// every 250 ms as the runs sample it, ns: 7 to 8 ms on this one with every
// other process stopped (the fresh pages about 5 of it: a first touch of a
// page costs some 20 us here; the walk and checksum, started with cold
// caches, the rest). The same samples beside a machine load of 13 took 7
// to 18 ms, and now and then one took 200 to 340 ms, even on the quiet
// machine: the host's turns.
constexpr double kQuietNs = 7.5e6;

int64_t Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The mean, not a quantile: on a virtual machine whose host is busy, the
// host takes the core from under a thread now and then, for milliseconds,
// and the thread's CPU clock runs on through it. A short piece is seldom
// hit; a frame of hundreds of ms is hit in proportion to its length, and
// the pieces' mean stretches by that same proportion.
double Slowdown(const std::vector<int64_t>& ns) {
    if (ns.empty()) return 1.0;
    const double mean = double(std::accumulate(ns.begin(), ns.end(), int64_t(0))) / double(ns.size());
    return std::clamp(mean / kQuietNs, 1.0, LoadGauge::kMostSlowdown);
}

} // namespace

void LoadGauge::Sample() {
    static const Piece piece; // built once a process
    const int64_t cpu0 = Now(CLOCK_THREAD_CPUTIME_ID), wall0 = Now(CLOCK_MONOTONIC);
    const uint32_t result = piece.Run();
    asm volatile("" : : "r"(result) : "memory"); // the piece is done, not left out
    cpuNs.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - cpu0);
    wallNs.push_back(Now(CLOCK_MONOTONIC) - wall0);
}

double LoadGauge::CpuSlowdown() const {
    return Slowdown(cpuNs);
}

double LoadGauge::WallSlowdown() const {
    return Slowdown(wallNs);
}
