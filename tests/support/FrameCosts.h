#pragma once
// What `zqx --frame-cost` logged at the end of a run, and the bounds the
// runs that time the engine hold it to.
#include <regex>
#include <string>

// What the frames cost the engine thread, as `zqx --frame-cost` logs it
// at the end of a run: the most CPU time one frame took on the thread,
// which other processes' load does not move, and the longest one held the
// thread apart from waiting for a core (its CPU time and what it waited
// on: a lock another thread held, the disk), which load moves only
// through the threads the engine waits on.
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
// measured 1.6 (normal build) to 2 times (sanitizer) their figures on a
// quiet one. So the runs bound at twice the goal, three times under the
// sanitizer, and `make bench` and docs/performance.md give the figures
// measured against the goal itself.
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

} // namespace FrameCosts
