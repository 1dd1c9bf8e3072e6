// The core runtime's text and buffers against what a C++ programmer would
// otherwise use: std::u16string, std::vector and std::hash.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZQXArrays.h"
#include "ZQXStream.h"
#include "ZQXString.h"

namespace {

// Appends per pass; at three characters each, a finished string holds 12,288 units.
const int kUnits = 4096;

void ZQXStringAppend(benchmark::State& state) {
    // The array is passed without a length, so the closing 0 has to mark its end.
    const unsigned short piece[] = {'a', 'b', 'c', 0};
    for (auto _ : state) {
        // A new string each pass puts growth from empty, and the release at the end, inside the
        // timing.
        ZQXString s;
        for (int i = 0; i < kUnits; ++i)
            s += piece;
        benchmark::DoNotOptimize(*s);
    }
}
BENCHMARK(ZQXStringAppend);

void StdU16StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string s;
        for (int i = 0; i < kUnits; ++i)
            s += u"abc";
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(StdU16StringAppend);

// The 448-unit string (64 times 7) is built before the loop, so only the hash is timed; the std
// peer hashes the same text.
void ZQXStringHash(benchmark::State& state) {
    ZQXString s;
    for (int i = 0; i < 64; ++i)
        s += ZQX_T("res/ui/");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.HashCode());
}
BENCHMARK(ZQXStringHash);

void StdU16StringHash(benchmark::State& state) {
    std::u16string s;
    for (int i = 0; i < 64; ++i)
        s += u"res/ui/";
    std::hash<std::u16string> h;
    for (auto _ : state)
        benchmark::DoNotOptimize(h(s));
}
BENCHMARK(StdU16StringHash);

void ZQXTArrayAppend(benchmark::State& state) {
    for (auto _ : state) {
        // No room is reserved here or in the vector peer, so the cost of growing to 100,000 items
        // is part of both figures.
        ZQXTArray<int> a;
        for (int i = 0; i < 100000; ++i)
            a.AddItem(i);
        benchmark::DoNotOptimize(a.Data());
    }
}
BENCHMARK(ZQXTArrayAppend);

void StdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> a;
        for (int i = 0; i < 100000; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(StdVectorAppend);

void ZQXDataBufPackAndRead(benchmark::State& state) {
    ZQXDataBuf b;
    for (auto _ : state) {
        // b outlives the pass, so it is emptied first; otherwise each pass would add another
        // 10,000 ints to it.
        b.Reset();
        for (int i = 0; i < 10000; ++i)
            b.PackInt(i);
        // Reading has to start again at the first int packed, so this stands between the last
        // PackInt and the first ReadInt.
        b.Rewind();
        int64_t sum = 0;
        for (int i = 0; i < 10000; ++i)
            sum += b.ReadInt();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ZQXDataBufPackAndRead);

void StdVectorBytesPackAndRead(benchmark::State& state) {
    std::vector<uint8_t> b;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so after the first pass the inserts no longer
        // reallocate.
        b.clear();
        for (int i = 0; i < 10000; ++i) {
            auto v = static_cast<uint32_t>(i);
            // Lowest byte first: 9999 is 0x270F and is stored as 0F 27 00 00.
            const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            b.insert(b.end(), bytes, bytes + 4);
        }
        int64_t sum = 0;
        // Takes whole groups of four only; with 40,000 bytes the last group starts at 39,996. The
        // top byte is widened to unsigned before its shift, since shifting a byte of 128 or more
        // by 24 does not fit a signed int.
        for (size_t at = 0; at + 4 <= b.size(); at += 4)
            sum += static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                        static_cast<uint32_t>(b[at + 3]) << 24);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(StdVectorBytesPackAndRead);

} // namespace
