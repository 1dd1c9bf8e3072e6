#pragma once
// The zqx executable run as a child process: its exit status, standard
// output and standard error (where the engine's log and "DBOut" lines go).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LoadGauge.h"
#include "TempDir.h"
#include "ThreadStacks.h"

extern char** environ;

struct ZQXChildResult {
    int status = -1; // exit status; 128 + signal when killed
    std::string out;
    std::string err;
    bool killed = false; // it outlived the limit and was killed (SIGKILL)
    long peakResidentKiB = 0; // the most memory it held resident at once
    long cpuMs = 0;           // CPU time it took, user and system, all threads
    // How much slower than a quiet machine's the machine ran while it ran
    // (LoadGauge): what the bounds on its CPU and wall-clock times scale by.
    double cpuSlowdown = 1.0, wallSlowdown = 1.0;
};

// How far a run's limit stretches with the machine's load: on a loaded
// machine only a longer wait tells a hung run from a slow one (six copies
// of a run of 33 s beside two busy loops took two minutes each side by
// side on loaded cores).
constexpr double kMostLimitStretch = 10.0;

// Starts exe with args, its output in dir's stdout.txt and stderr.txt;
// waits up to limitMs after onStarted (120 s unless given), stretched by
// how much slower than quiet the wall clock ran meanwhile (LoadGauge, up to
// kMostLimitStretch); then kills it, and says so at the end of err: a run
// that hangs, say in an exit whose sanitizer report never finishes, fails
// with that note, not a bare 137. onStarted runs with the child's pid
// while it runs.
inline ZQXChildResult RunZqxChild(const char* exe, const TempDir& dir, std::vector<std::string> args,
                                  void (*onStarted)(pid_t, const TempDir&) = nullptr, int limitMs = 120000) {
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ZQXChildResult r;
    const int spawned = posix_spawn(&pid, exe, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return r;
    if (onStarted) onStarted(pid, dir);
    int status = 0;
    struct rusage usage {};
    LoadGauge gauge;
    double stretch = 1.0;
    std::string stacks; // a killed run's threads, as they stood
    for (int waited = 0; wait4(pid, &status, WNOHANG, &usage) == 0; waited += 10) {
        if (waited % 250 == 0) {
            gauge.Sample();
            stretch = std::min(kMostLimitStretch, gauge.WallSlowdown());
        }
        if (waited > limitMs * stretch) {
            stacks = ThreadStacks(pid);
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            r.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.cpuSlowdown = gauge.CpuSlowdown();
    r.wallSlowdown = gauge.WallSlowdown();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peakResidentKiB = usage.ru_maxrss;
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    r.out = TempDir::Read(out);
    r.err = TempDir::Read(err);
    if (r.killed)
        r.err += "\n[test harness] " + std::string(exe) + " did not end within " +
                 std::to_string(long(limitMs * stretch) / 1000) + " s (" + std::to_string(limitMs / 1000) +
                 " s stretched by the machine's load) and was killed with SIGKILL (a hung run or exit); its "
                 "threads:\n" +
                 stacks;
    return r;
}
