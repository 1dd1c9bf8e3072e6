// Start-up to the first frame: the real `zqx --headless` on the sample
// bundle, ended after its first frame (the log-in page drawn and
// presented), beside zqx-bare-startup, a program that only starts
// SpiderMonkey and a Mesa OpenGL ES context the same way and presents one
// clear. Each iteration starts the program and waits for its exit; the
// time is the wall time between the two (the process's CPU time is the
// counter cpu_ms). Both run with their output thrown away. zqx starts in
// one home folder for the whole bench run, prepared by one untimed start
// before the first timed one: a first start in a new home also copies the
// sample bundle's data, which a player pays once, so each timed start is
// the start a player makes every day.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

// Runs argv to its end; false when it could not start or did not exit 0.
bool RunToExit(const std::vector<std::string>& argv, double* wallSeconds, double* cpuSeconds) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    *wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeStarts(benchmark::State& state, const std::vector<std::string>& argv) {
    double cpu = 0;
    for (auto _ : state) {
        double wall = 0, cpuOnce = 0;
        if (!RunToExit(argv, &wall, &cpuOnce)) {
            state.SkipWithError(("cannot run " + argv[0]).c_str());
            return;
        }
        state.SetIterationTime(wall);
        cpu += cpuOnce;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
}

void BM_ZqxFirstFrame(benchmark::State& state) {
    static TempDir home;
    const std::vector<std::string> argv = {ZQX_EXE, "--headless", "--frames", "1", "--home", home.Path()};
    static const bool prepared = [&argv] {
        double wall = 0, cpu = 0;
        return RunToExit(argv, &wall, &cpu);
    }();
    if (!prepared) {
        state.SkipWithError(("cannot prepare the home with " + argv[0]).c_str());
        return;
    }
    TimeStarts(state, argv);
}

void BM_BareFirstFrame(benchmark::State& state) {
    TimeStarts(state, {ZQX_BARE_STARTUP});
}

BENCHMARK(BM_ZqxFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
