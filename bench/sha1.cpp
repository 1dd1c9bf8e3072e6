// SHA-1 over 64 MB: the engine's digest against OpenSSL's in the same run.
#include "ZQXSHACode.h"

#include <openssl/sha.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

const std::vector<char>& Data() {
    static const std::vector<char> data = [] {
        std::vector<char> d(64u << 20);
        std::mt19937 rng(7);
        for (char& c : d)
            c = static_cast<char>(rng());
        return d;
    }();
    return data;
}

void BM_ZQXSHACode(benchmark::State& state) {
    const auto& d = Data();
    uint32_t h[5];
    for (auto _ : state) {
        ZQXSHACode::SHA(d.data(), static_cast<long>(d.size()), h);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

void BM_OpenSSL_SHA1(benchmark::State& state) {
    const auto& d = Data();
    unsigned char md[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(reinterpret_cast<const unsigned char*>(d.data()), d.size(), md);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

} // namespace

BENCHMARK(BM_ZQXSHACode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_SHA1)->Unit(benchmark::kMillisecond);
