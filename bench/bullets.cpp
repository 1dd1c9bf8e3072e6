// 2,000 point bullets in flight against 200 units filed in the grid unit
// map: one step of the bullet system (easing, the collision query through
// the world and the map, removal of the bullets that hit, and firing new
// ones to keep 2,000 in flight) against a plain loop over arrays that tests
// every bullet against every unit, as a first implementation would.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kOne = 65536;
const int kUnits = 200;
const int kBullets = 2000;
const int kArea = 320; // units and bullets stay inside kArea x kArea
const int kSize = kOne / 2;

// End point of the query within the unit's size.
bool Hits(const ZQXFXVECTOR& c, const ZQXFXVECTOR& p, int size) {
    const int64_t dx = int64_t(p.x) - c.x, dy = int64_t(p.y) - c.y, dz = int64_t(p.z) - c.z;
    return dx * dx + dy * dy + dz * dz < int64_t(size) * size;
}

class Target : public ZQX3DGameUnit {
public:
    Target(int x, int y) : ZQX3DGameUnit(nullptr) {
        iPos = {x, y, 0};
        iSize = kSize;
    }
    int ColideTest(ZQColideChecker* c) override { return Hits(iPos, c->iPos2, iSize + c->iRadius) ? 1 : 0; }
    void Releasei() override { delete this; }
};

struct Shot {
    ZQXFXVECTOR pos, v;
};

// Where the n-th shot starts and where it goes.
Shot ShotFrom(int& seed) {
    Shot s;
    s.pos = {(ZQXMath::Rand(seed) % kArea) * kOne, (ZQXMath::Rand(seed) % kArea) * kOne, 0};
    const int a = ZQXMath::Rand(seed) & 511;
    s.v = {ZQXMath::QCos(a) / 2, ZQXMath::QSin(a) / 2, 0};
    return s;
}

std::vector<ZQXFXVECTOR> UnitPositions() {
    std::vector<ZQXFXVECTOR> out;
    int seed = 2026;
    for (int i = 0; i < kUnits; ++i)
        out.push_back({(ZQXMath::Rand(seed) % kArea) * kOne, (ZQXMath::Rand(seed) % kArea) * kOne, 0});
    return out;
}

// A world without a layer: a 32 x 32 grid of 10.0 cells, group 0 attacks
// group 0, and a bullet system with one type in one list.
struct World {
    ZQXS3DGame* game = new ZQXS3DGame(nullptr);
    ZQXSGameBulletSys* sys = nullptr;
    int seed = 1977;

    World() {
        game->iAttackMasks[0] = 1;
        game->lpUnitMap = new ZQX3DGridUnitMap(nullptr);
        game->lpUnitMap->Setup(32, 32, 0, 0, 10 * kOne, 10 * kOne, 2);
        for (const ZQXFXVECTOR& p : UnitPositions()) {
            auto* t = new Target(p.x, p.y);
            game->lpUnitMap->AddActiveUnit(t, 1);
            t->Release();
        }
        game->lpBullets = sys = new ZQXSGameBulletSys(game);
        auto* type = new ZQXSGameBulletType();
        type->iSpeed = kOne;
        type->iLife = 1000;
        type->iColideSize = kOne / 8;
        type->iAccf = kOne / 16;
        sys->iTypes.AddItem(type);
        sys->iGroupNum = 1;
        sys->iPointLists.Add(1);
        sys->iMeshLists.Add(1);
        sys->lpPointStore = new ZQXSGameBulletStore<ZQXSGameBullet>();
        sys->lpMeshStore = new ZQXSGameBulletStore<ZQXSGMeshBullet>();
        sys->lpPointStore->Fill(kBullets);
        Refill();
    }
    ~World() { game->Release(); }
    void Refill() {
        while (sys->lpPointStore->iUsedNum < kBullets) {
            const Shot s = ShotFrom(seed);
            sys->Fire(s.pos, 0, 0, nullptr, s.v);
        }
    }
};

void BM_BulletSystemStep(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        w.sys->Update();
        w.Refill();
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
}

// Arrays of shots, each tested against every unit after each move.
void BM_PlainLoopStep(benchmark::State& state) {
    const std::vector<ZQXFXVECTOR> units = UnitPositions();
    std::vector<Shot> shots;
    std::vector<int> life;
    int seed = 1977;
    for (int i = 0; i < kBullets; ++i) {
        shots.push_back(ShotFrom(seed));
        life.push_back(1000);
    }
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i) {
            Shot& s = shots[i];
            s.pos = {s.pos.x + s.v.x, s.pos.y + s.v.y, s.pos.z + s.v.z};
            bool hit = --life[i] < 0;
            for (int u = 0; u < kUnits && !hit; ++u)
                hit = Hits(units[u], s.pos, kSize + kOne / 8);
            if (hit) {
                s = ShotFrom(seed);
                life[i] = 1000;
            }
        }
        benchmark::DoNotOptimize(shots.data());
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
}

} // namespace

BENCHMARK(BM_BulletSystemStep);
BENCHMARK(BM_PlainLoopStep);
