// Property-table lookups: the engine's string-keyed table (8 buckets, as the
// engine and cookie domains use) against std::unordered_map with UTF-16 keys.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ZQXVector.h"

namespace {

// Distinct keys with a common prefix: property_0, property_7919, property_15838 and so on. The
// shared start means a comparison has to read past it to tell two keys apart.
std::vector<std::u16string> Names(int n) {
    std::vector<std::u16string> names;
    for (int i = 0; i < n; i++) {
        std::string s = "property_" + std::to_string(i * 7919);
        names.emplace_back(s.begin(), s.end());
    }
    return names;
}

ZQXString ToZQX(const std::u16string& s) {
    std::vector<unsigned short> units(s.begin(), s.end());
    // The constructor gets only a pointer, so the terminating zero marks where the string ends.
    units.push_back(0);
    return ZQXString(units.data());
}

void BM_ZQXHashTableGet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<ZQXString> keys;
    // Keys are converted and stored before the timed loop, which then measures lookups alone.
    for (const auto& s : Names(n))
        keys.push_back(ToZQX(s));
    ZQXHashTable table(8);
    for (const ZQXString& k : keys)
        table.Set(k, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Get(keys[i]));
        // Cycles through the stored keys in order, so each lookup asks for a key that was set.
        i = (i + 1) % keys.size();
    }
}

void BM_StdUnorderedMapFind(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::u16string> keys = Names(n);
    std::unordered_map<std::u16string, void*> table;
    for (const auto& k : keys)
        table.emplace(k, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.find(keys[i]));
        i = (i + 1) % keys.size();
    }
}

} // namespace

// With 8 buckets these sizes average 1, 4 and 32 keys a bucket.
BENCHMARK(BM_ZQXHashTableGet)->Arg(8)->Arg(32)->Arg(256);
BENCHMARK(BM_StdUnorderedMapFind)->Arg(8)->Arg(32)->Arg(256);
