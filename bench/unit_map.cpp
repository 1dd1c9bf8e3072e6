// The grid unit map with 200 moving units against a plain list of the same
// units: one step (update every unit, re-file the ones that changed cell)
// and a range query for the nearest unit, as a turret asks every step. The
// list steps without filing and scans every unit per query.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kOne = 65536;
const int kUnits = 200;

// Walks in a straight line, bouncing inside the 320 x 320 area.
class Walker : public ZQX3DGameUnit {
public:
    int vx, vy;
    Walker(int x, int y, int dx, int dy) : ZQX3DGameUnit(nullptr), vx(dx), vy(dy) { iPos = {x, y, 0}; }
    int Update() override {
        if (iPos.x + vx < 0 || iPos.x + vx >= 320 * kOne) vx = -vx;
        if (iPos.y + vy < 0 || iPos.y + vy >= 320 * kOne) vy = -vy;
        iPos.x += vx;
        iPos.y += vy;
        return 0;
    }
    void Releasei() override { delete this; }
};

std::vector<Walker*> Walkers() {
    std::vector<Walker*> out;
    int seed = 2026;
    for (int i = 0; i < kUnits; ++i)
        out.push_back(new Walker((ZQXMath::Rand(seed) % 320) * kOne, (ZQXMath::Rand(seed) % 320) * kOne,
                                 (ZQXMath::Rand(seed) % 65536) - 32768, (ZQXMath::Rand(seed) % 65536) - 32768));
    return out;
}

// A 32 x 32 grid of 10.0 cells holding the walkers; the map keeps them.
ZQX3DGridUnitMap* FilledMap() {
    auto* map = new ZQX3DGridUnitMap(nullptr);
    map->Setup(32, 32, 0, 0, 10 * kOne, 10 * kOne, 2);
    for (Walker* w : Walkers()) {
        map->AddActiveUnit(w, 1);
        w->Release();
    }
    return map;
}

void BM_GridMapStep(benchmark::State& state) {
    ZQX3DGridUnitMap* map = FilledMap();
    for (auto _ : state)
        map->Update();
    delete map;
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_PlainListStep(benchmark::State& state) {
    std::vector<Walker*> units = Walkers();
    for (auto _ : state)
        for (Walker* w : units)
            w->Update();
    for (Walker* w : units)
        w->Release();
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_GridMapRangeQuery(benchmark::State& state) {
    ZQX3DGridUnitMap* map = FilledMap();
    int i = 0;
    for (auto _ : state) {
        const ZQXFXVECTOR pos = {((i * 37) % 320) * kOne, ((i * 91) % 320) * kOne, 0};
        benchmark::DoNotOptimize(map->GetUnitByRange(-1, pos, 20 * kOne));
        ++i;
    }
    delete map;
}

void BM_PlainListRangeQuery(benchmark::State& state) {
    std::vector<Walker*> units = Walkers();
    int i = 0;
    for (auto _ : state) {
        const ZQXFXVECTOR pos = {((i * 37) % 320) * kOne, ((i * 91) % 320) * kOne, 0};
        Walker* best = nullptr;
        int64_t bestD2 = int64_t(20) * 20 * kOne;
        for (Walker* w : units) {
            const int64_t dx = w->iPos.x - pos.x, dy = w->iPos.y - pos.y;
            const int64_t d2 = ((dx * dx) >> 16) + ((dy * dy) >> 16);
            if (d2 != 0 && d2 < bestD2) best = w, bestD2 = d2;
        }
        benchmark::DoNotOptimize(best);
        ++i;
    }
    for (Walker* w : units)
        w->Release();
}

BENCHMARK(BM_GridMapStep);
BENCHMARK(BM_PlainListStep);
BENCHMARK(BM_GridMapRangeQuery);
BENCHMARK(BM_PlainListRangeQuery);

} // namespace
