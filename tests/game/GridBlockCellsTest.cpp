// The unit map's note, per grid vertex, of which cells round it hold units:
// right after every way a unit is filed, re-filed or unfiled, and what the
// block finder and the query read from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"

namespace grid_block_cells_test {

// A unit that notes each query it is asked and may run a hook from it.
class AskedUnit : public ZQX3DGameUnit {
public:
    AskedUnit(int id, int x, int y, std::vector<int>* asked) : ZQX3DGameUnit(nullptr), asked(asked) {
        iUnitID = id;
        iPos = {x, y, 0};
    }
    int ColideTest(ZQColideChecker*) override {
        if (asked) asked->push_back(iUnitID);
        if (onAsked) onAsked();
        return 0;
    }
    void Releasei() override { delete this; }
    std::vector<int>* asked;
    std::function<void()> onAsked;
};

// The bits of each vertex recounted from the cell chains themselves.
std::vector<int> Recount(const ZQX3DGridUnitMap& m) {
    std::vector<int> out;
    for (int vy = 0; vy <= m.iRows; ++vy)
        for (int vx = 0; vx <= m.iColumns; ++vx) {
            int bits = 0;
            for (int k = 0; k < 4; ++k) {
                const int c = vx - 1 + (k & 1), r = vy - 1 + (k >> 1);
                if (c < 0 || r < 0 || c >= m.iColumns || r >= m.iRows) continue;
                if (m.lpStaticCells[r * m.iColumns + c] || m.lpActiveCells[r * m.iColumns + c]) bits |= 1 << k;
            }
            out.push_back(bits);
        }
    return out;
}

std::vector<int> Kept(const ZQX3DGridUnitMap& m) {
    return std::vector<int>(m.lpBlockCells, m.lpBlockCells + (m.iColumns + 1) * (m.iRows + 1));
}

// Whether some unit is filed in the block BlockAt's rule gives for p: the
// 2 x 2 cells round the grid line nearest to p, clipped to the grid.
bool HeldRound(const ZQX3DGridUnitMap& m, const ZQXFXVECTOR& p) {
    const int64_t tx = int64_t((__int128(int64_t(p.x) - m.iOriginX) * m.iInvCellW) >> 16);
    const int64_t ty = int64_t((__int128(int64_t(p.y) - m.iOriginY) * m.iInvCellH) >> 16);
    const int64_t c0 = ((tx + 0x8000) >> 16) - 1, r0 = ((ty + 0x8000) >> 16) - 1;
    for (int64_t r = r0; r < r0 + 2; ++r)
        for (int64_t c = c0; c < c0 + 2; ++c)
            if (c >= 0 && r >= 0 && c < m.iColumns && r < m.iRows &&
                (m.lpStaticCells[r * m.iColumns + c] || m.lpActiveCells[r * m.iColumns + c]))
                return true;
    return false;
}

class GridBlockCells : public ::testing::Test {
protected:
    ZQX3DGridUnitMap map{nullptr};
    std::vector<int> asked;

    // A unit at cell (c, r)'s middle (10.0 cells from the origin) or any
    // point; the caller keeps its creation reference.
    AskedUnit* At(int id, double c, double r) {
        return new AskedUnit(id, int((c * 10 + 5) * kOne), int((r * 10 + 5) * kOne), &asked);
    }
    void Move(ZQX3DGameUnit* u, double c, double r) { u->iPos = {int((c * 10 + 5) * kOne), int((r * 10 + 5) * kOne), 0}; }
};

TEST_F(GridBlockCells, EveryFilingAndUnfilingKeepsTheVertexBits) {
    // Columns and rows differ, so a stride taken for the other shows.
    ASSERT_EQ(0, map.Setup(5, 3, 0, 0, 10 * kOne, 10 * kOne, 2));
    AskedUnit* a = At(1, 0, 0);
    AskedUnit* b = At(2, 4, 2);
    AskedUnit* c = At(3, 2, 1);
    AskedUnit* d = At(4, 2, 1);
    AskedUnit* s = At(5, 4, 0);
    AskedUnit* h = At(6, 1, 2);
    AskedUnit* h2 = At(7, 3, 0);
    AskedUnit* h3 = At(8, 0, 2);
    AskedUnit* h4 = At(12, 3, 2);
    struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"active units in two corners", [&] {
             map.AddActiveUnit(a, 1);
             map.AddActiveUnit(b, 1);
         }},
        {"two active units in one cell", [&] {
             map.AddActiveUnit(c, 1);
             map.AddActiveUnit(d, 1);
         }},
        {"a static unit where no active one is", [&] { map.AddStaticUnit(s); }},
        {"a static unit off the grid is refused", [&] {
             AskedUnit* off = At(9, 7, 1);
             EXPECT_EQ(-1, map.AddStaticUnit(off));
             off->Release();
         }},
        {"an active unit filed off the grid", [&] {
             AskedUnit* off = At(10, -2, 1);
             map.AddActiveUnit(off, 1);
             off->Release();
         }},
        {"the step re-files a unit that moved", [&] {
             Move(a, 1, 1);
             map.Update();
         }},
        {"the step re-files a unit that left the grid", [&] {
             Move(b, 6, 2);
             map.Update();
         }},
        {"a unit that came back", [&] {
             Move(b, 3, 2);
             map.Update();
         }},
        {"one of two in a cell dies", [&] {
             c->iDead = 1;
             map.Update();
         }},
        {"the last in its cell dies", [&] {
             d->iDead = 1;
             map.Update();
         }},
        {"hidden and large units are filed in no cell", [&] {
             for (AskedUnit* u : {h, h2, h3, h4})
                 map.AddHiddenUnit(u);
             AskedUnit* large = At(11, 2, 2);
             map.AddLargeUnit(large);
             large->Release();
         }},
        {"shown as a static unit", [&] { map.ShowHiddenUnit(h, 0); }},
        {"shown as an active unit", [&] { map.ShowHiddenUnit(h2, 1); }},
        {"shown as a large unit", [&] { map.ShowHiddenUnit(h3, 2); }},
        {"a hidden unit removed", [&] { map.RemoveHiddenUnit(h4); }},
        {"a shown active unit moves on", [&] {
             Move(h2, 3, 1);
             map.Update();
         }},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(Recount(map), Kept(map)) << step.what;
    }
    int held = 0;
    for (int bits : Kept(map))
        held += bits != 0;
    EXPECT_GT(held, 8) << "the units are filed where the table put them";
    for (AskedUnit* u : {a, b, c, d, s, h, h2, h3, h4})
        u->Release();
}

TEST_F(GridBlockCells, TheFinderMeetsWhereTheBlockRoundThePointHoldsAUnit) {
    struct Grid {
        const char* what;
        int w, h, x, y, cw, ch;
    } grids[] = {
        {"10.0 cells from the origin", 6, 4, 0, 0, 10 * kOne, 10 * kOne},
        {"odd cells from a negative origin", 5, 7, -23 * kOne, -5 * kOne + 77, 3 * kOne + 12345, 7 * kOne + 1},
        {"cells of two raw units", 9, 9, 100, -40, 2, 2},
    };
    for (const Grid& g : grids) {
        ZQX3DGridUnitMap m(nullptr);
        ASSERT_EQ(0, m.Setup(g.w, g.h, g.x, g.y, g.cw, g.ch, 2)) << g.what;
        uint32_t seed = 11;
        auto rnd = [&seed](int64_t n) {
            seed = seed * 1103515245u + 12345u;
            return int64_t((seed >> 8) % uint64_t(n));
        };
        const int64_t spanX = int64_t(g.w) * g.cw, spanY = int64_t(g.h) * g.ch;
        for (int i = 0; i < 6; ++i) {
            auto* u = new AskedUnit(i, int(g.x + rnd(spanX)), int(g.y + rnd(spanY)), nullptr);
            m.AddActiveUnit(u, 1);
            u->Release();
        }
        const ZQX3DGridUnitMap::BlockFinder f = m.Finder();
        int meets = 0, points = 0;
        for (int i = 0; i < 4000; ++i) {
            // Round the grid and beyond it, grid lines included.
            ZQXFXVECTOR p = {int(g.x - spanX / 2 + rnd(spanX * 2)), int(g.y - spanY / 2 + rnd(spanY * 2)), 0};
            if (i % 4 == 0) p.x = int(g.x + int64_t(g.cw) * rnd(g.w + 1));
            if (i % 8 == 0) p.y = int(g.y + int64_t(g.ch) * rnd(g.h + 1));
            EXPECT_EQ(HeldRound(m, p), f.Meets(p)) << g.what << " at " << p.x << ", " << p.y;
            meets += f.Meets(p);
            ++points;
        }
        EXPECT_GT(meets, 100) << g.what;
        EXPECT_LT(meets, points) << g.what;
        for (const ZQXFXVECTOR& far : {ZQXFXVECTOR{INT32_MIN, INT32_MIN, 0}, ZQXFXVECTOR{INT32_MAX, INT32_MAX, 0}})
            EXPECT_FALSE(f.Meets(far)) << g.what;
    }
    ZQX3DGridUnitMap disabled(nullptr);
    EXPECT_FALSE(disabled.Finder().Meets({0, 0, 0}));
}

TEST_F(GridBlockCells, AQueryAsksEachCellAsItStandsWhenItsTurnComes) {
    ASSERT_EQ(0, map.Setup(4, 4, 0, 0, 10 * kOne, 10 * kOne, 2));
    // The block round (10.0, 10.0): cells (0, 0), (1, 0), (0, 1), (1, 1).
    AskedUnit* first = At(1, 1, 0);
    AskedUnit* later = At(2, 1, 1);
    AskedUnit* earlier = At(3, 0, 0);
    AskedUnit* sameCell = At(4, 1, 0);
    map.AddStaticUnit(first);
    // Its test files one unit in a cell already passed, one in its own
    // cell's active chain (asked after the static one) and one in a later
    // cell: the last two are asked in this query.
    bool filed = false;
    first->onAsked = [&] {
        if (filed) return;
        filed = true;
        map.AddActiveUnit(earlier, 1);
        map.AddActiveUnit(sameCell, 1);
        map.AddActiveUnit(later, 1);
    };
    ZQColideChecker c;
    c.dwKind = 0x20007;
    c.iPos1 = c.iPos2 = {10 * kOne + 7, 10 * kOne - 9, 0};
    EXPECT_EQ(0, map.Query(1, &c));
    EXPECT_EQ((std::vector<int>{1, 4, 2}), asked);
    asked.clear();
    EXPECT_EQ(0, map.Query(1, &c));
    EXPECT_EQ((std::vector<int>{3, 1, 4, 2}), asked) << "row by row, static before active";
    for (AskedUnit* u : {first, later, earlier, sameCell})
        u->Release();
}

} // namespace grid_block_cells_test
