// SHA-1 on a 1 MB message and on 64-byte messages: the engine's digest
// against OpenSSL's in the same run: its one-shot SHA1() (which looks the
// algorithm up on every call), its low-level calls, and EVP with the digest
// fetched once. Every peer's digest is checked against the engine's first.
#define OPENSSL_SUPPRESS_DEPRECATED // the low-level calls are the fair peer
#include "ZQXSHACode.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <benchmark/benchmark.h>

#include "BenchInterleavedMain.h"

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

// False (and the bench fails) when OpenSSL's digest differs from the engine's.
bool SameAsEngine(benchmark::State& state, const std::vector<char>& d, const unsigned char* md) {
    uint32_t h[5];
    ZQXSHACode::SHA(d.data(), static_cast<long>(d.size()), h);
    for (int i = 0; i < 20; ++i)
        if (md[i] != static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)))) {
            state.SkipWithError("the digests differ");
            return false;
        }
    return true;
}

void BM_OpenSSL_SHA1(benchmark::State& state) {
    const auto d = Data(static_cast<size_t>(state.range(0)));
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(d.data()), d.size(), md);
    if (!SameAsEngine(state, d, md)) return;
    for (auto _ : state) {
        SHA1(reinterpret_cast<const unsigned char*>(d.data()), d.size(), md);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

void BM_OpenSSL_SHA1LowLevel(benchmark::State& state) {
    const auto d = Data(static_cast<size_t>(state.range(0)));
    unsigned char md[SHA_DIGEST_LENGTH];
    auto digest = [&] {
        SHA_CTX c;
        SHA1_Init(&c);
        SHA1_Update(&c, d.data(), d.size());
        SHA1_Final(md, &c);
    };
    digest();
    if (!SameAsEngine(state, d, md)) return;
    for (auto _ : state) {
        digest();
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

void BM_OpenSSL_EVPFetched(benchmark::State& state) {
    const auto d = Data(static_cast<size_t>(state.range(0)));
    EVP_MD* md1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    auto digest = [&] {
        EVP_DigestInit_ex(ctx, md1, nullptr);
        EVP_DigestUpdate(ctx, d.data(), d.size());
        EVP_DigestFinal_ex(ctx, md, &len);
    };
    digest();
    if (SameAsEngine(state, d, md))
        for (auto _ : state) {
            digest();
            benchmark::DoNotOptimize(md);
        }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md1);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}

} // namespace

BENCHMARK(BM_ZQXSHACode)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_SHA1)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_SHA1LowLevel)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_EVPFetched)->Arg(64)->Arg(1 << 20);
