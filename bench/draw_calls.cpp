// GL draw calls per frame of the sample bundle's first page, run headless in
// the real engine for a fixed number of frames. Not a comparison: a figure
// to watch, so that a change to text or image drawing can be measured. The
// bench binary is linked with glDrawArrays and glDrawElements wrapped, so
// every draw call the engine makes passes through the counter below.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZQXAppDelegate.h"
#include "ZQXShellOptions.h"

namespace {
long gDrawCalls = 0;
} // namespace

extern "C" {
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++gDrawCalls;
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++gDrawCalls;
    __real_glDrawElements(mode, count, type, indices);
}
}

namespace {

void BM_SamplePageDrawCalls(benchmark::State& state) {
    const long frames = 120;
    char dir[] = "/tmp/zqx-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary folder");
    const std::string framesText = std::to_string(frames);
    const char* argv[] = {"zqx",      "--headless",       "--home",  dir,
                          "--frames", framesText.c_str(), "--audio", "none"};
    for (auto _ : state) {
        ZQXShellOptions options;
        std::string error;
        if (options.Parse(int(sizeof argv / sizeof argv[0]), argv, ZQX_SAMPLE_BUNDLE, dir, &error) != 0)
            return state.SkipWithError(error.c_str());
        gDrawCalls = 0;
        ZQXAppDelegate delegate;
        if (delegate.Run(options) != 0) return state.SkipWithError("the engine did not run");
        state.counters["draw_calls_per_frame"] = double(gDrawCalls) / double(frames);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SamplePageDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
