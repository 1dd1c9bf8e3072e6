// One simulation step of a 200-unit level: 100 scenery units (spheres and
// cylinders standing on the terrain) and 100 rolling stones (balls with
// slope gravity, kept on the terrain, bouncing off the scenery, each other
// and the map's border) in the grid unit map over a hilly height-map
// terrain; the goal is at most 2 ms per step on one core. Beside it, the
// plain loop a first implementation would write: floats, every mover
// tested against every unit, the height looked up the usual way.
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
const int kStatics = 100;
const int kStones = 100;
const int kSide = 64; // the terrain: 64 x 64 cells of 1.0, the map the same

// Where the n-th unit stands: inside the map, clear of its border.
ZQXFXVECTOR Spot(int& seed) {
    return {(4 + ZQXMath::Rand(seed) % (kSide - 8)) * kOne, (4 + ZQXMath::Rand(seed) % (kSide - 8)) * kOne,
            0};
}

// A world without a layer: the terrain, 16 x 16 map cells of 4.0, group 0
// moving against group 0.
struct Level {
    ZQXS3DGame* game = new ZQXS3DGame(nullptr);
    std::vector<ZQXSGameStoneUnit*> stones;
    int seed = 2026;

    Level() {
        game->lpGround = zqxBenchHills(kSide);
        game->iMoveMasks[0] = 1;
        game->lpUnitMap = new ZQX3DGridUnitMap(nullptr);
        game->lpUnitMap->Setup(16, 16, 0, 0, 4 * kOne, 4 * kOne, 2);
        for (int i = 0; i < kStatics; ++i) {
            ZQXSGameStaticUnit* u = ZQXSGameStaticUnit::Create(game);
            u->iSize = kOne / 2;
            u->iHeight = i % 2 ? 2 * kOne : 0; // cylinders and spheres
            u->iPosZMode = ZQXSGameStaticUnit::POSZ_FIXED;
            ZQXFXVECTOR p = Spot(seed);
            u->Place(p, 0);
            game->lpUnitMap->AddStaticUnit(u);
            u->Release();
        }
        for (int i = 0; i < kStones; ++i) {
            ZQXSGameStoneUnit* u = zqxBenchRollingStone(game, kOne / 4, 1000 + i);
            ZQXFXVECTOR p = Spot(seed);
            u->Place(p, 0);
            u->SetSpeed(zqxBenchKick(seed));
            game->lpUnitMap->AddActiveUnit(u, 1);
            stones.push_back(u);
            u->Release();
        }
        game->iState = ZQXS3DGame::kRunning;
    }
    ~Level() { game->Release(); }
    // Stones that came to rest get a new push, so every step moves 100.
    void Rekick() {
        for (ZQXSGameStoneUnit* u : stones)
            if (u->iSpeedValue == 0) u->SetSpeed(zqxBenchKick(seed));
    }
};

void BM_LevelStep(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.game->Update(0);
        level.Rekick();
    }
    state.SetItemsProcessed(state.iterations() * (kStatics + kStones));
    int moving = 0;
    for (ZQXSGameStoneUnit* u : level.stones)
        moving += u->iSpeedValue != 0 ? 1 : 0;
    state.counters["moving"] = moving;
}

// The plain loop: float units in arrays, each mover integrated, its height
// looked up bilinearly, and tested against every other unit.
struct PlainUnit {
    float x, y, z, vx, vy, r;
};

float PlainHeight(const std::vector<float>& h, float x, float y) {
    const float cx = std::floor(x), cy = std::floor(y);
    const int x0 = ((int(cx) % kSide) + kSide) % kSide, y0 = ((int(cy) % kSide) + kSide) % kSide;
    const int x1 = (x0 + 1) % kSide, y1 = (y0 + 1) % kSide;
    const float tx = x - cx, ty = y - cy;
    const float top = h[y0 * kSide + x0] + (h[y0 * kSide + x1] - h[y0 * kSide + x0]) * tx;
    const float bottom = h[y1 * kSide + x0] + (h[y1 * kSide + x1] - h[y1 * kSide + x0]) * tx;
    return top + (bottom - top) * ty;
}

void BM_PlainLoopStep(benchmark::State& state) {
    std::vector<float> heights(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            heights[y * kSide + x] = zqxBenchHillHeight(x, y) / 32.0f;
    std::vector<PlainUnit> units;
    int seed = 2026;
    for (int i = 0; i < kStatics + kStones; ++i) {
        const ZQXFXVECTOR p = Spot(seed), v = i < kStatics ? ZQXFXVECTOR{0, 0, 0} : zqxBenchKick(seed);
        units.push_back(
            {p.x / 65536.0f, p.y / 65536.0f, 0, v.x / 65536.0f, v.y / 65536.0f, i < kStatics ? 0.5f : 0.25f});
    }
    for (auto _ : state) {
        for (int i = kStatics; i < kStatics + kStones; ++i) {
            PlainUnit& u = units[i];
            // Slope gravity from the height difference, then friction.
            const float dx = PlainHeight(heights, u.x + 0.5f, u.y) - PlainHeight(heights, u.x, u.y);
            const float dy = PlainHeight(heights, u.x, u.y + 0.5f) - PlainHeight(heights, u.x, u.y);
            u.vx = (u.vx - dx * 0.02f) * 0.99f;
            u.vy = (u.vy - dy * 0.02f) * 0.99f;
            const float nx = u.x + u.vx, ny = u.y + u.vy;
            bool hit = nx < 0 || ny < 0 || nx >= kSide || ny >= kSide;
            for (int j = 0; j < kStatics + kStones && !hit; ++j) {
                if (j == i) continue;
                const float ex = nx - units[j].x, ey = ny - units[j].y, rr = u.r + units[j].r;
                hit = ex * ex + ey * ey < rr * rr;
            }
            if (hit) {
                u.vx = -u.vx * 0.5f;
                u.vy = -u.vy * 0.5f;
            } else {
                u.x = nx;
                u.y = ny;
            }
            u.z = PlainHeight(heights, u.x, u.y) + u.r;
        }
        benchmark::DoNotOptimize(units.data());
    }
    state.SetItemsProcessed(state.iterations() * (kStatics + kStones));
}

} // namespace

BENCHMARK(BM_LevelStep);
BENCHMARK(BM_PlainLoopStep);
