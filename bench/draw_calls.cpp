// GL draw calls of every frame of the sample bundle's checked-in match (log
// in, the menu, the level with its shots and its pause menu), run headless
// in the real engine. Not a comparison: figures to watch against the
// level's goal of 25 draws a frame, so that a change to text, image or
// scene drawing can be measured. The bench binary is linked with
// glDrawArrays and glDrawElements wrapped, so every draw call the engine
// makes passes through the counter below, and with glFlush wrapped, which
// ends each frame of a headless run.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZQXAppDelegate.h"
#include "ZQXShellOptions.h"

namespace {
long gFrameDraws = 0;               // of the frame being drawn
std::vector<long> gDrawsOfFrame;    // of each frame ended, in order
} // namespace

extern "C" {
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glFlush();

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++gFrameDraws;
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++gFrameDraws;
    __real_glDrawElements(mode, count, type, indices);
}

void __wrap_glFlush() {
    __real_glFlush();
    gDrawsOfFrame.push_back(gFrameDraws);
    gFrameDraws = 0;
}
}

namespace {

const long kGoal = 25; // draws a frame, at most

void BM_CheckedInMatchDrawCalls(benchmark::State& state) {
    const long frames = 920; // the match's last line is frame 790
    char dir[] = "/tmp/zqx-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary folder");
    const std::string framesText = std::to_string(frames);
    const std::string input = std::string(ZQX_SAMPLE_BUNDLE) + "/res/res/Trelk/match.input";
    const char* argv[] = {"zqx",   "--headless",       "--home",  dir,    "--frames",
                          framesText.c_str(), "--audio", "none", "--input", input.c_str()};
    for (auto _ : state) {
        ZQXShellOptions options;
        std::string error;
        if (options.Parse(int(sizeof argv / sizeof argv[0]), argv, ZQX_SAMPLE_BUNDLE, dir, &error) != 0)
            return state.SkipWithError(error.c_str());
        gDrawsOfFrame.clear();
        gDrawsOfFrame.reserve(size_t(frames) + 10);
        gFrameDraws = 0;
        ZQXAppDelegate delegate;
        if (delegate.Run(options) != 0) return state.SkipWithError("the engine did not run");
        if (gDrawsOfFrame.empty()) return state.SkipWithError("no frame was drawn");
        long all = 0, most = 0, over = 0;
        for (long draws : gDrawsOfFrame) {
            all += draws;
            most = std::max(most, draws);
            over += draws > kGoal;
        }
        state.counters["frames"] = double(gDrawsOfFrame.size());
        state.counters["draw_calls_per_frame"] = double(all) / double(gDrawsOfFrame.size());
        state.counters["most_draws"] = double(most);
        state.counters["frames_over_25"] = double(over);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_CheckedInMatchDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
