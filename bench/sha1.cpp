// SHA-1 on a 1 MB message and on 64-byte messages: the engine's digest
// against OpenSSL's in the same run.
#include "ZQXSHACode.h"

#include <openssl/sha.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<char> Data(size_t n) {
    std::vector<char> d(n);
    std::mt19937 rng(7);
    for (char& c : d)
        c = static_cast<char>(rng());
    return d;
}

void BM_ZQXSHACode(benchmark::State& state) {
    const auto d = Data(static_cast<size_t>(state.range(0)));
    uint32_t h[5];
    for (auto _ : state) {
        ZQXSHACode::SHA(d.data(), static_cast<long>(d.size()), h);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

void BM_OpenSSL_SHA1(benchmark::State& state) {
    const auto d = Data(static_cast<size_t>(state.range(0)));
    unsigned char md[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(reinterpret_cast<const unsigned char*>(d.data()), d.size(), md);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

} // namespace

BENCHMARK(BM_ZQXSHACode)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_SHA1)->Arg(64)->Arg(1 << 20);
