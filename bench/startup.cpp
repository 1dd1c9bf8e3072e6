// Start-up to the log-in page's first frame: the real `zqx --headless` on
// the sample bundle, ended after the first frame that shows the log-in page
// (the frames before it show "Loading..."), beside zqx-bare-startup, a
// program that only starts SpiderMonkey and a Mesa OpenGL ES context the
// same way and presents one clear, in alternating pairs. A start runs the
// program and waits for its exit; its time is the wall time between the
// two (and its CPU time, the process's). Both run with their output thrown
// away. zqx starts in
// one home folder for the whole bench run, prepared by one untimed start
// before the first timed one: a first start in a new home also copies the
// sample bundle's data, which a player pays once, so each timed start is
// the start a player makes every day. That untimed start also finds the
// frame: it dumps the first frames, and the log-in page's first frame is
// the first one that differs from frame 1 ("Loading..."); headless frames
// are the same on every run, so every timed start ends at that frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

const int kLookedAt = 30; // frames dumped to find the log-in page's first

std::string FramePath(const TempDir& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", n);
    return dir / name;
}

// Prepares the home and answers the log-in page's first frame; 0 when zqx
// could not run or the page did not show within kLookedAt frames.
int LogInPageFrame(const std::string& home) {
    TempDir frames;
    double wall = 0, cpu = 0;
    if (!RunToExit({ZQX_EXE, "--headless", "--frames", std::to_string(kLookedAt), "--every", "1", "--dump-frames",
                    frames.Path(), "--home", home},
                   &wall, &cpu))
        return 0;
    const std::string loading = TempDir::Read(FramePath(frames, 1));
    for (int n = 2; n <= kLookedAt && !loading.empty(); ++n) {
        const std::string frame = TempDir::Read(FramePath(frames, n));
        if (!frame.empty() && frame != loading) return n;
    }
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Each iteration is a pair: one start of each program, the one that goes
// first alternating, so both meet the same spell of the machine's load.
// The time is zqx's wall time; the counters are the medians of the pairs:
// zqx_ms and bare_ms (wall), zqx_cpu_ms and bare_cpu_ms.
void BM_StartupPairs(benchmark::State& state) {
    static TempDir home;
    static const int frame = LogInPageFrame(home.Path());
    if (frame == 0) {
        state.SkipWithError("zqx showed no log-in page in its first frames");
        return;
    }
    const std::vector<std::string> zqx = {ZQX_EXE, "--headless", "--frames", std::to_string(frame), "--home",
                                          home.Path()};
    const std::vector<std::string> bare = {ZQX_BARE_STARTUP};
    std::vector<double> zqxWall, bareWall, zqxCpu, bareCpu;
    bool zqxFirst = true;
    for (auto _ : state) {
        double wall[2] = {}, cpu[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool isZqx = (k == 0) == zqxFirst;
            if (!RunToExit(isZqx ? zqx : bare, &wall[isZqx], &cpu[isZqx])) {
                state.SkipWithError(("cannot run " + (isZqx ? zqx : bare)[0]).c_str());
                return;
            }
        }
        zqxFirst = !zqxFirst;
        state.SetIterationTime(wall[1]);
        zqxWall.push_back(wall[1] * 1e3);
        bareWall.push_back(wall[0] * 1e3);
        zqxCpu.push_back(cpu[1] * 1e3);
        bareCpu.push_back(cpu[0] * 1e3);
    }
    state.counters["frame"] = frame;
    state.counters["zqx_ms"] = Median(zqxWall);
    state.counters["bare_ms"] = Median(bareWall);
    state.counters["zqx_cpu_ms"] = Median(zqxCpu);
    state.counters["bare_cpu_ms"] = Median(bareCpu);
}

BENCHMARK(BM_StartupPairs)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
