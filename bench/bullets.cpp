// Point bullets in flight (200 and 2,000) against 200 units filed in the
// grid unit map: one step of the bullet system (easing, the collision query
// through the world and the map, removal of the bullets that hit, and
// firing new ones to keep the number in flight) against a plain uniform grid
// doing the same work on arrays. Both sides fly the same shots and are
// checked to end the same way once per run.
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXMath.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"

#include "BenchInterleavedMain.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kOne = 65536;
const int kUnits = 200;
const int kMost = 2000; // bullets in flight at the most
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

    int bullets;
    explicit World(int n) : bullets(n) {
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
        sys->lpPointStore->Fill(bullets);
        Refill();
    }
    ~World() { game->Release(); }
    void Refill() {
        while (sys->lpPointStore->iUsedNum < bullets) {
            const Shot s = ShotFrom(seed);
            sys->Fire(s.pos, 0, 0, nullptr, s.v);
        }
    }
};

// Bullets in flight, in firing order, with the number that left in each
// step: the output both sides must agree on.
struct Flight {
    std::vector<int> removed;
    int64_t sumX = 0, sumY = 0;
    void Add(const ZQXFXVECTOR& p) {
        sumX += p.x;
        sumY += p.y;
    }
    bool operator==(const Flight& o) const { return removed == o.removed && sumX == o.sumX && sumY == o.sumY; }
};

Flight EngineFlight(int bullets, int steps) {
    World w(bullets);
    Flight f;
    for (int i = 0; i < steps; ++i) {
        w.sys->Update();
        f.removed.push_back(bullets - w.sys->lpPointStore->iUsedNum);
        w.Refill();
    }
    ZQXTLinkList<ZQXSGameBulletSys::PointLink>& list = w.sys->iPointLists[0];
    for (ZQXSGameBulletSys::PointLink* b = list.First(); b; b = list.Next())
        f.Add(b->iPos);
    return f;
}

// The units filed once in a uniform grid of the same 10.0 cells (each cell's
// units one run of an index array), and the shots in an array: a shot moves,
// meets the units of the 2 x 2 cells round the grid line nearest its start
// (as the engine's map does), and leaves when it hits one or its life runs
// out; new shots go to the end.
class PlainGrid {
public:
    explicit PlainGrid(int bullets) : iBullets(bullets) {
        iUnits = UnitPositions();
        std::vector<int> count(kCells * kCells + 1, 0);
        for (const ZQXFXVECTOR& u : iUnits)
            ++count[size_t(CellOf(u.x, u.y)) + 1];
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        iStart = count;
        iIndex.resize(iUnits.size());
        for (size_t u = 0; u < iUnits.size(); ++u)
            iIndex[size_t(count[size_t(CellOf(iUnits[u].x, iUnits[u].y))]++)] = int(u);
        Refill();
    }
    // One step; how many shots left.
    int Step() {
        size_t kept = 0;
        for (size_t i = 0; i < iShots.size(); ++i) {
            Shot& s = iShots[i];
            if (iLife[i]-- < 0) continue;
            const ZQXFXVECTOR to = {s.pos.x + s.v.x, s.pos.y + s.v.y, s.pos.z + s.v.z};
            if (HitsAny(s.pos, to)) continue;
            s.pos = to;
            iShots[kept] = s;
            iLife[kept++] = iLife[i];
        }
        const int left = int(iShots.size() - kept);
        iShots.resize(kept);
        iLife.resize(kept);
        return left;
    }
    void Refill() {
        while (int(iShots.size()) < iBullets) {
            iShots.push_back(ShotFrom(iSeed));
            iLife.push_back(1000);
        }
    }
    Flight Fly(int steps) {
        Flight f;
        for (int i = 0; i < steps; ++i) {
            f.removed.push_back(Step());
            Refill();
        }
        for (const Shot& s : iShots)
            f.Add(s.pos);
        return f;
    }

private:
    static const int kCells = 32;
    static const int kCell = 10 * kOne;

    static int Clip(int v) { return v < 0 ? 0 : v > kCells ? kCells : v; }
    static int CellOf(int x, int y) { return Clip(y / kCell) * kCells + Clip(x / kCell); }
    // Cells below 0 too (shots fly off the grid).
    static int Floor(int64_t v) { return int(v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell)); }

    bool HitsAny(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to) const {
        const int col0 = Floor(from.x + kCell / 2) - 1, row0 = Floor(from.y + kCell / 2) - 1;
        for (int r = Clip(row0); r < Clip(row0 + 2); ++r)
            for (int c = Clip(col0); c < Clip(col0 + 2); ++c)
                for (int k = iStart[size_t(r * kCells + c)]; k < iStart[size_t(r * kCells + c) + 1]; ++k)
                    if (Hits(iUnits[size_t(iIndex[size_t(k)])], to, kSize + kOne / 8)) return true;
        return false;
    }

    int iBullets;
    int iSeed = 1977;
    std::vector<ZQXFXVECTOR> iUnits;
    std::vector<int> iStart, iIndex;
    std::vector<Shot> iShots;
    std::vector<int> iLife;
};

void BM_BulletSystemStep(benchmark::State& state) {
    const int bullets = int(state.range(0));
    // Once per run: both sides fly the same shots to the same ends.
    if (!(EngineFlight(bullets, 1100) == PlainGrid(bullets).Fly(1100)))
        state.SkipWithError("the bullet system and the plain grid disagree");
    World w(bullets);
    for (auto _ : state) {
        w.sys->Update();
        w.Refill();
    }
    state.SetItemsProcessed(state.iterations() * bullets);
}

void BM_PlainGridStep(benchmark::State& state) {
    const int bullets = int(state.range(0));
    PlainGrid grid(bullets);
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.Step());
        grid.Refill();
    }
    state.SetItemsProcessed(state.iterations() * bullets);
}

} // namespace

BENCHMARK(BM_BulletSystemStep)->Arg(200)->Arg(kMost);
BENCHMARK(BM_PlainGridStep)->Arg(kMost);
