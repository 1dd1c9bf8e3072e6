// The render list's depth tree against what a user would pick instead: a
// vector of draws stable-sorted by depth each frame. Both queue the same
// draws at pseudo-random depths and call them farthest first.
#include "ZQX3DRenderList.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

struct Draw {
    ZQXFXVECTOR pos;
    ZQX3DRenderCallback callback;
    void* user;
};

void Count(ZQXFXVECTOR& viewPos, void* user, void*) {
    *static_cast<int64_t*>(user) += viewPos.z;
}

std::vector<ZQXFXVECTOR> Positions(int n) {
    std::vector<ZQXFXVECTOR> out;
    int seed = 1977;
    for (int i = 0; i < n; ++i)
        out.push_back({0, 0, -((ZQXMath::Rand(seed) % 140) << 16) - ZQXMath::Rand(seed)});
    return out;
}

void BM_RenderList(benchmark::State& state) {
    const std::vector<ZQXFXVECTOR> positions = Positions(int(state.range(0)));
    ZQXGLRecorder noGL; // the list's one matrix-mode call goes nowhere
    ZQX3DRenderList list(nullptr);
    list.SetupBuffer(int(positions.size()));
    int64_t sum = 0;
    for (auto _ : state) {
        for (ZQXFXVECTOR p : positions)
            list.AddNode(p, Count, &sum, 0, -(8 << 16));
        list.RenderNodes();
        noGL.Clear();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StableSortedVector(benchmark::State& state) {
    const std::vector<ZQXFXVECTOR> positions = Positions(int(state.range(0)));
    std::vector<Draw> draws;
    draws.reserve(positions.size());
    int64_t sum = 0;
    for (auto _ : state) {
        for (ZQXFXVECTOR p : positions)
            draws.push_back({p, Count, &sum});
        std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.pos.z < b.pos.z; });
        for (Draw& d : draws)
            d.callback(d.pos, d.user, nullptr);
        draws.clear();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RenderList)->Arg(100)->Arg(1000);
BENCHMARK(BM_StableSortedVector)->Arg(100)->Arg(1000);

} // namespace
