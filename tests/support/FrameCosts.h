#pragma once
// What `zqx --frame-cost` logged at the end of a run, and the bounds the
// runs that time the engine hold it to.
#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "ZQXChildRun.h"

// What the frames cost the engine thread, as `zqx --frame-cost` logs it
// at the end of a run: the most CPU time one frame took on the thread,
// which other processes' turns on the cores do not move, and the longest
// one held the thread apart from waiting for a core (its CPU time and what
// it waited on: a lock another thread held, the disk), which load moves
// only through the threads the engine waits on.
namespace FrameCosts {

struct Cost {
    long cpuMs = -1;  // -1: the run logged none
    long heldMs = -1;
};

inline Cost Largest(const std::string& log) {
    std::smatch m;
    Cost cost;
    if (std::regex_search(log, m,
                          std::regex("engine thread CPU at most ([0-9]+) ms .*held apart from waiting for a core "
                                     "at most ([0-9]+) ms"))) {
        cost.cpuMs = std::stol(m[1].str());
        cost.heldMs = std::stol(m[2].str());
    }
    return cost;
}

// The goal no peer may break: the most CPU a frame takes on the engine
// thread, ms (the sanitizer's builds run several times slower). The exact
// goal's figures are measured by `make bench`.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGoalMs = 1000;
#else
constexpr long kGoalMs = 250;
#endif

// What the runs hold a frame to. The faults they were written for held the
// engine thread for seconds a frame (1.6 to 19 s). The thread's CPU clock
// is not moved by other processes' turns on the cores, but it is by what
// they share with it: on a machine loaded by other work the same frames
// took two to three times their quiet figures. So the runs bound at twice
// the goal, three times under the sanitizer, stretched by how much slower
// the machine ran during the run (Stretched below), and `make bench` and
// docs/performance.md give the figures measured against the goal itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBoundMs = 3 * kGoalMs;
#else
constexpr long kBoundMs = 2 * kGoalMs;
#endif

// A frame that held the engine thread this long waited seconds on another
// thread: the stalls of that kind these runs were written for lasted a
// second and more (a lock held while a worker grew a frame of tens of
// MiB). Wide: the threads it waits on share the machine's cores, and the
// peers' threads run behind the frame loop (a lower share), so they wait
// for a core longest when the machine is busy. Beside two busy loops on
// its two cores, a normal build's run held one frame 1,528 ms; under the
// sanitizer, forty channels flooding a process near its memory limit held
// one 4.5 s (its collections and the channels' threads all waiting for
// cores). The bounds catch a stall of seconds that the machine's load
// does not explain; the CPU bound catches the engine thread's own work.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kStallMs = 15000;
#else
constexpr long kStallMs = 5000;
#endif

// What a frame whose script the time limit stopped may take of the engine
// thread's CPU past the limit: the watchdog's look, the stop's unwinding
// and the frame's rest (a stop that did not hold ran on for seconds).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kAfterStopMs = 3000;
#else
constexpr long kAfterStopMs = 1000;
#endif

// What the gauge cannot see: other processes taking turns on the engine's
// own cores stretch its frames' CPU time (the page body's frames took 416
// to 508 ms beside two busy loops on its two cores, 205 to 238 ms alone),
// each turn leaving the caches and the host's page tables cold for the
// frame, while the gauge's short piece runs between their turns untouched.
// Every bound carries that much room, loaded or not.
constexpr double kUnseenLoad = 2.5;

// A bound on a run's CPU time, stretched by what the gauge cannot see and
// by how much slower than a quiet machine the machine ran while the run
// ran (LoadGauge): a loaded machine's caches, memory and host stretch the
// engine's CPU clock too. Bounds on what a frame held the engine thread
// (waits for its other threads included) and on the wall clock stretch by
// the wall clock's slowdown where that is the larger.
inline long Stretched(long boundMs, const ZQXChildResult& r) {
    return long(boundMs * kUnseenLoad * r.cpuSlowdown);
}
inline long StretchedHeld(long boundMs, const ZQXChildResult& r) {
    return long(boundMs * std::max(kUnseenLoad * r.cpuSlowdown, r.wallSlowdown));
}
// What a page's sweep listed as slow ("what: N ms of L", the wall-clock
// time a call took past its limit L, joined by "; "), less what the
// machine's load explains: a call within its limit stretched by the run's
// slowdowns. An entry that does not read so is kept.
inline std::string StillSlow(const std::string& list, const ZQXChildResult& r) {
    std::string kept;
    const std::regex took(": ([0-9]+) ms of ([0-9]+)$");
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find("; ", at);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(at, end - at);
        std::smatch m;
        const bool explained = std::regex_search(entry, m, took) &&
                               std::stol(m[1].str()) < StretchedHeld(std::stol(m[2].str()), r);
        if (!explained) kept += (kept.empty() ? "" : "; ") + entry;
        at = end + 2;
    }
    return kept;
}

// What a failure shows of the machine's state during the run.
inline std::string Slowdowns(const ZQXChildResult& r) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "(the machine ran %.1f times slower than quiet on the CPU clock, %.1f on the wall clock)\n",
                  r.cpuSlowdown, r.wallSlowdown);
    return text;
}

} // namespace FrameCosts
