// The engine's two-pass UTF-16 formatter and its debug line against what a
// C++ programmer would otherwise use: snprintf into a std::string.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ZQXDebug.h"
#include "ZQXString.h"

namespace {

// s lives outside the loop, as in the snprintf peer below, so both sides format into a string that
// already holds the last pass's line.
void ZQXStringFormatLine(benchmark::State& state) {
    ZQXString name("weapons.pkg");
    ZQXString s;
    for (auto _ : state) {
        s.Format(ZQX_T("cache/%02d/%s max-age=%d %x %.3f"), 7, *name, 3600, 0xBEEFu, 2.5);
        benchmark::DoNotOptimize(*s);
    }
}
BENCHMARK(ZQXStringFormatLine);

void SnprintfLine(benchmark::State& state) {
    std::string name = "weapons.pkg";
    std::string s;
    for (auto _ : state) {
        // A null buffer of size 0 writes nothing: the call only returns the length without the
        // terminator, here 44.
        int n = std::snprintf(nullptr, 0, "cache/%02d/%s max-age=%d %x %.3f", 7, name.c_str(), 3600, 0xBEEFu,
                              2.5);
        // One more than n (45 here), because snprintf counts the terminator in the size it is
        // given and would otherwise cut the last character.
        s.resize(static_cast<size_t>(n) + 1);
        std::snprintf(&s[0], s.size(), "cache/%02d/%s max-age=%d %x %.3f", 7, name.c_str(), 3600, 0xBEEFu,
                      2.5);
        // Takes the terminator off again, so size() is the length of the text.
        s.resize(static_cast<size_t>(n));
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(SnprintfLine);

void Drop(void*, int, const char* text, size_t) {
    benchmark::DoNotOptimize(text);
}

void ZQXDebugLine(benchmark::State& state) {
    ZQXDebug::SetCapture(Drop, nullptr);
    ZQXString url("http://example.com/res/weapons.pkg");
    for (auto _ : state)
        ZQX_DPF(4, "OnHttpDownload: %s %d of %d bytes", url, 4096, 65536);
    // Takes Drop out again, so benchmarks that run later in this process do not start with it set.
    ZQXDebug::SetCapture(nullptr, nullptr);
}
BENCHMARK(ZQXDebugLine);

void SnprintfDebugLine(benchmark::State& state) {
    std::string url = "http://example.com/res/weapons.pkg";
    // The line is 70 characters long, so it fits and n is also the length written. For a line that
    // did not fit, snprintf would still return the full length, more than the buffer holds.
    char line[256];
    for (auto _ : state) {
        int n =
            std::snprintf(line, sizeof line, "OnHttpDownload: %s %d of %d bytes", url.c_str(), 4096, 65536);
        Drop(nullptr, 4, line, static_cast<size_t>(n));
    }
}
BENCHMARK(SnprintfDebugLine);

} // namespace
