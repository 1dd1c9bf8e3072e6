// The sample's menu page as a person sees it: the real `zqx` in a window on
// a private X server (Xvfb, 24 bits deep), drawn by Mesa's llvmpipe, its
// frames shown on the window at the engine's 60 Hz. Beside it the peer: a
// plain SDL + OpenGL ES 1.1 program showing a window of the same size at
// the same pace (each frame cleared and a textured quad of the window's size
// drawn, then swapped): what any program pays to show a window there.
//
// Each is run twice, for kShortFrames and kLongFrames frames, and the
// difference is timed, so start-up and the page's load drop out:
// - the benchmark's time: CPU per shown frame, the program's (all its
//   threads) plus the X server's, which receives every frame;
// - counter fps: frames shown per second of wall time (the pace is 60).
// Start-up varies from run to run, so fps may read a little above 60. One
// repetition takes about 25 s. A machine without Xvfb skips the bench.
#include <benchmark/benchmark.h>
#include <GLES/gl.h>
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "VirtualDisplay.h"

extern char** environ;

namespace {

const int kWidth = 320, kHeight = 480;
const long kShortFrames = 30, kLongFrames = 510; // the timed stretch: 8 s at 60 Hz
const char* const kMenuURL = "dod://res/Trelk/ui_home.zml";

using Clock = std::chrono::steady_clock;

double CpuSeconds(const rusage& use) {
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// A process's CPU time so far (user and system), from /proc.
double ProcessCpuSeconds(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0.0;
    char line[1024] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // The fields after the command's name, which ends at the last ')'.
    const char* p = std::strrchr(line, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0.0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Cost {
    double wall = 0, cpu = 0; // seconds
    std::string error;
};

// Runs start() (which returns a child's pid) to its end; its wall time and
// CPU time plus what the X server spent meanwhile.
Cost Measure(const VirtualDisplay& display, const std::function<pid_t()>& start) {
    Cost cost;
    const double server0 = ProcessCpuSeconds(display.ServerPid());
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start();
    if (pid <= 0) {
        cost.error = "cannot start the program";
        return cost;
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) {
        cost.error = "lost the program";
        return cost;
    }
    cost.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    cost.cpu = CpuSeconds(use) + ProcessCpuSeconds(display.ServerPid()) - server0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        cost.error = "the program ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status)
                                                                                          : 128 + WTERMSIG(status));
    return cost;
}

// zqx on the menu page for `frames` frames, in a window on the display.
pid_t StartZqx(const VirtualDisplay& display, const TempDir& dir, long frames) {
    std::vector<std::string> args = {ZQX_EXE, "--home", dir / "home", "--audio", "none", "--bundle",
                                     ZQX_SAMPLE_BUNDLE, "--entry", kMenuURL, "--frames", std::to_string(frames)};
    std::vector<std::string> env = {"DISPLAY=" + display.Name()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) &&
            std::strncmp(*e, "SDL_VIDEODRIVER=", 16))
            env.push_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, (dir / "zqx.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, ZQX_EXE, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

// The peer's frames, in a child of its own (this process never starts
// SDL): 60 Hz against an absolute deadline, like the engine's timer.
int PeerMain(const std::string& displayName, long frames) {
    setenv("DISPLAY", displayName.c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glEnable(GL_TEXTURE_2D);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const auto period = std::chrono::nanoseconds(16666667);
    Clock::time_point due = Clock::now();
    for (long frame = 0; frame < frames; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(float(frame % 60) / 60.0f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        SDL_GL_SwapWindow(window);
        due += period;
        const Clock::time_point now = Clock::now();
        if (due < now - period) due = now; // more than a frame late: start again from now
        std::this_thread::sleep_until(due);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

pid_t StartPeer(const VirtualDisplay& display, long frames) {
    const pid_t pid = fork();
    if (pid == 0) _exit(PeerMain(display.Name(), frames));
    return pid;
}

void Report(benchmark::State& state, const VirtualDisplay& display, const std::function<pid_t(long)>& start) {
    for (auto _ : state) {
        const Cost shorter = Measure(display, [&] { return start(kShortFrames); });
        const Cost longer = Measure(display, [&] { return start(kLongFrames); });
        for (const Cost* c : {&shorter, &longer})
            if (!c->error.empty()) return state.SkipWithError(c->error.c_str());
        const double frames = double(kLongFrames - kShortFrames);
        const double wall = longer.wall - shorter.wall;
        if (wall <= 0) return state.SkipWithError("the longer run took no longer");
        state.SetIterationTime((longer.cpu - shorter.cpu) / frames);
        state.counters["fps"] = frames / wall;
    }
}

std::unique_ptr<VirtualDisplay> gDisplay;
std::unique_ptr<TempDir> gDir;

const VirtualDisplay* Display(benchmark::State& state) {
    if (!gDir) gDir.reset(new TempDir());
    if (!gDisplay) gDisplay.reset(new VirtualDisplay(*gDir / "xvfb.log", 1024, 768));
    if (gDisplay->Ready()) return gDisplay.get();
    state.SkipWithError(("no virtual X server: " + gDisplay->Why()).c_str());
    return nullptr;
}

void BM_WindowMenuFrame_Zqx(benchmark::State& state) {
    const VirtualDisplay* display = Display(state);
    if (!display) return;
    Report(state, *display, [&](long frames) { return StartZqx(*display, *gDir, frames); });
}

void BM_WindowFrame_SdlPeer(benchmark::State& state) {
    const VirtualDisplay* display = Display(state);
    if (!display) return;
    Report(state, *display, [&](long frames) { return StartPeer(*display, frames); });
}

} // namespace

BENCHMARK(BM_WindowMenuFrame_Zqx)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_SdlPeer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDisplay.reset(); // the server stops before the temporary folder goes
    gDir.reset();
    return 0;
}
