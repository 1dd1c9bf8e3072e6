// How the world step grows with the number of rolling stones: N = 100, 1,000
// and 3,000 stones (balls of 0.3 with slope gravity, bouncing off each other,
// the scenery and the border) and one piece of scenery (0.4) per ten stones,
// on a hilly terrain, in an arena whose side grows with N so the crowd stays as dense as
// 100 stones on the sample arena (16 x 16). The goal is a linear step:
// 1,000 stones within 4 ms, 3,000 within 12 ms.
//
// The unit map hands each query the 2 x 2 cells around the grid line nearest
// to its point, which reaches at least half a cell from the point; a cell
// therefore has to be at least twice the largest reach (unit size + query
// radius + one step: 0.4 + 0.3 + 0.25 here), and every cell beyond that only
// adds units to scan. BM_StonesFittedCells uses 2.0 cells; BM_StonesCoarseCells
// the sample level's 4.0 cells, for comparison.
#include "BenchWorld.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DQPatch.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameStoneUnit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int kOne = 65536;
const int kTerrain = 128; // the terrain's side (a power of two), under every arena

struct Crowd {
    ZQXS3DGame* game = new ZQXS3DGame(nullptr);
    std::vector<ZQXSGameStoneUnit*> stones;
    int seed = 2026;
    int side = 0;

    Crowd(int count, int cell) {
        // 2.56 square units a stone, rounded up to whole 4.0 cells.
        side = (int(std::ceil(std::sqrt(count * 2.56))) + 3) / 4 * 4;
        game->lpGround = zqxBenchHills(kTerrain);
        game->iMoveMasks[0] = 1;
        game->lpUnitMap = new ZQX3DGridUnitMap(nullptr);
        const int cells = side / cell;
        game->lpUnitMap->Setup(cells, cells, 0, 0, cell * kOne, cell * kOne, 2);
        for (int i = 0; i < count / 10; ++i) {
            ZQXSGameStaticUnit* u = ZQXSGameStaticUnit::Create(game);
            u->iSize = kOne * 4 / 10;
            u->iPosZMode = ZQXSGameStaticUnit::POSZ_FIXED;
            ZQXFXVECTOR p = Spot();
            u->Place(p, 0);
            game->lpUnitMap->AddStaticUnit(u);
            u->Release();
        }
        for (int i = 0; i < count; ++i) {
            ZQXSGameStoneUnit* u = zqxBenchRollingStone(game, kOne * 3 / 10, 1000 + i);
            ZQXFXVECTOR p = Spot();
            u->Place(p, 0);
            u->SetSpeed(zqxBenchKick(seed));
            game->lpUnitMap->AddActiveUnit(u, 1);
            stones.push_back(u);
            u->Release();
        }
        game->iState = ZQXS3DGame::kRunning;
    }
    ~Crowd() { game->Release(); }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Inside the arena, one unit clear of its border.
    ZQXFXVECTOR Spot() {
        return {(1 + ZQXMath::Rand(seed) % (side - 2)) * kOne, (1 + ZQXMath::Rand(seed) % (side - 2)) * kOne, 0};
    }
    // Stones that came to rest get a new push, so every step moves them all.
    void Rekick() {
        for (ZQXSGameStoneUnit* u : stones)
            if (u->iSpeedValue == 0) u->SetSpeed(zqxBenchKick(seed));
    }
};

void Run(benchmark::State& state, int cell) {
    Crowd crowd(int(state.range(0)), cell);
    for (auto _ : state) {
        crowd.game->Update(0);
        crowd.Rekick();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StonesFittedCells(benchmark::State& state) { Run(state, 2); }
void BM_StonesCoarseCells(benchmark::State& state) { Run(state, 4); }

} // namespace

BENCHMARK(BM_StonesFittedCells)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StonesCoarseCells)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
