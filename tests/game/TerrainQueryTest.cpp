// The terrain's queries on maps built in memory: heights, normals (flat
// and sloped, worked out by hand), segment and point collision queries
// with their flags and resolver, the hot cell and the ground size.
#include <gtest/gtest.h>

#include <memory>

#include "FixedOne.h"
#include "PatchPtr.h"
#include "ZQColideChecker.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"

namespace terrain_query_test {

bool Same(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
std::string Str(const ZQXFXVECTOR& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
// An expected braced vector needs its own parentheses, or the preprocessor splits it at its
// commas. A failure evaluates the actual value a second time to print it.
#define EXPECT_VEC(expected, actual) EXPECT_TRUE(Same(expected, actual)) << Str(actual)

class TerrainQueryTest : public testing::Test {
protected:
    PatchPtr patch{ZQX3DQPatch::Create(nullptr)};

    // A 16 x 16 map of cell size 1.0 and height factor 1.0 with height byte
    // f(x, y) at every cell.
    template <class F> void Fill(F f) {
        patch->iCellSize = kOne;
        patch->iHFactor = kOne;
        // The assertion returns from Fill alone, so after a failed allocation the calling test
        // still goes on.
        ASSERT_EQ(0, patch->AllocData(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                patch->lpHeights[y * 16 + x] = static_cast<unsigned char>(f(x, y));
    }
    ZQXFXVECTOR Normal(int x, int y) {
        // Starts from a value that no test expects, so a GetN that leaves its output alone cannot
        // pass.
        ZQXFXVECTOR n{1, 2, 3};
        patch->GetN({x, y, 0}, n);
        return n;
    }
};

TEST_F(TerrainQueryTest, WithoutAMapHeightsAreZeroAndTheNormalIsUp) {
    EXPECT_EQ(0, patch->GetZ({5 * kOne, 7 * kOne, 99}));
    EXPECT_VEC((ZQXFXVECTOR{0, 0, kOne}), Normal(5 * kOne, 7 * kOne));
    EXPECT_EQ(0, patch->GetGroundSize());
}

TEST_F(TerrainQueryTest, AFlatMapHasTheNormalExactlyUp) {
    Fill([](int, int) { return 40; });
    EXPECT_EQ(40 * kOne, patch->GetZ({kOne / 3, -5 * kOne, 0}));
    EXPECT_VEC((ZQXFXVECTOR{0, 0, kOne}), Normal(3 * kOne + 77, -2 * kOne));
}

TEST_F(TerrainQueryTest, SlopesTiltTheNormalAgainstTheRise) {
    // Height x rises 1.0 per cell in x: a 45 degree slope, normal
    // (-0.5, 0, 0.5) normalised by bisection: 0.5 / 0.35355 -> 46339.
    Fill([](int x, int) { return x; });
    // Half a unit on, at x = 2.5, the ground is 0.5 higher, which gives the -0.5. Unrounded, the
    // result would be about 46341, so 46339 pins the rounding of the fixed-point steps, and a more
    // exact root or division would change it.
    EXPECT_VEC((ZQXFXVECTOR{-46339, 0, 46339}), Normal(2 * kOne, 3 * kOne));
    // Rising 1.0 per cell in y.
    Fill([](int, int y) { return y; });
    EXPECT_VEC((ZQXFXVECTOR{0, -46339, 46339}), Normal(2 * kOne, 3 * kOne));
    // Twice as steep in x: (-1.0, 0, 0.5) -> length 36635.
    Fill([](int x, int) { return 2 * x; });
    // Here the ground rises 1.0 over half a unit. 36635 is half the full length 73271, so 65536 x
    // 65536 / 36635 = 117236 is halved to 58618, and the 0.5 gives 29309 in the same way.
    EXPECT_VEC((ZQXFXVECTOR{-58618, 0, 29309}), Normal(2 * kOne, 3 * kOne));
}

// At the edge of the range the neighbours sampled half a unit on wrap
// round instead of overflowing: a flat map still answers straight up.
TEST_F(TerrainQueryTest, TheNormalAtTheEdgeOfTheRangeIsUp) {
    Fill([](int, int) { return 40; });
    // 2147483647 + 32768 does not fit in an int. The flat map holds 40 wherever the wrapped sample
    // lands, so the place does not matter to the result.
    EXPECT_VEC((ZQXFXVECTOR{0, 0, kOne}), Normal(2147483647, 2147483647));
    EXPECT_VEC((ZQXFXVECTOR{0, 0, kOne}), Normal(-2147483647 - 1, 2147483600));
}

TEST_F(TerrainQueryTest, GroundSizeIsCellSizeTimesWidth) {
    patch->iCellSize = 3 * kOne;
    // The sides differ so that the two cannot be confused: 3.0 x 32 = 96.0, while the height of 16
    // would give 48.0.
    ASSERT_EQ(0, patch->AllocData(32, 16));
    EXPECT_EQ(96 * kOne, patch->GetGroundSize());
}

class Resolver : public ZQXColideResolver {
public:
    int calls = 0;
    ZQColideChecker* seen = nullptr;
    int OnColideResolve(ZQColideChecker* chk) override {
        ++calls;
        seen = chk;
        return 0;
    }
};

struct QueryCase {
    const char* name;
    uint32_t kind;
    int z1, z2, radius;
    int hit;
};

// Cases print as their names in test output.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class TerrainColideTest : public TerrainQueryTest, public testing::WithParamInterface<QueryCase> {};

// The surface lies at 10.0 everywhere.
TEST_P(TerrainColideTest, AnswersTheQuery) {
    const QueryCase& c = GetParam();
    Fill([](int, int) { return 10; });
    ZQColideChecker chk;
    Resolver resolver;
    chk.dwKind = c.kind;
    chk.iPos1 = {kOne, 2 * kOne, c.z1};
    chk.iPos2 = {3 * kOne, 2 * kOne, c.z2};
    chk.iRadius = c.radius;
    chk.lpResolver = &resolver;
    EXPECT_EQ(c.hit, patch->ColideTest(&chk));
    EXPECT_EQ(c.hit ? static_cast<ZQXColideResultObj*>(patch.get()) : nullptr, chk.lpResult);
    EXPECT_EQ(c.hit, resolver.calls);
}

// Without bit 0x1 the ground does not answer, 0x2 makes the query a segment and 0x4 applies the
// radius. A segment hits when its start is at or above 10.0 and its end strictly below; a point
// hits when strictly below. The radius lowers the heights first: 12 - 3 = 9 puts the start under,
// so there is no hit, while 14 - 3 = 11 to 12 - 3 = 9 crosses. Class 3 in the upper 16 bits
// refuses a segment that would otherwise hit.
INSTANTIATE_TEST_SUITE_P(
    Queries, TerrainColideTest,
    testing::Values(QueryCase{"SegmentFromAboveToBelow", 0x3, 12 * kOne, 8 * kOne, 0, 1},
                    QueryCase{"SegmentStartingUnder", 0x3, 9 * kOne, 8 * kOne, 0, 0},
                    QueryCase{"SegmentEndingAbove", 0x3, 12 * kOne, 11 * kOne, 0, 0},
                    QueryCase{"SegmentEndingOnTheSurface", 0x3, 12 * kOne, 10 * kOne, 0, 0},
                    QueryCase{"SegmentStartingOnTheSurface", 0x3, 10 * kOne, 8 * kOne, 0, 1},
                    QueryCase{"RadiusKeepsTheStartUnder", 0x7, 12 * kOne, 8 * kOne, 3 * kOne, 0},
                    QueryCase{"RadiusIgnoredWithoutItsFlag", 0x3, 12 * kOne, 8 * kOne, 3 * kOne, 1},
                    QueryCase{"RadiusReachesTheEnd", 0x7, 14 * kOne, 12 * kOne, 3 * kOne, 1},
                    QueryCase{"PointUnder", 0x1, 9 * kOne, 0, 0, 1},
                    QueryCase{"PointOnTheSurface", 0x1, 10 * kOne, 0, 0, 0},
                    QueryCase{"PointWithinTheRadius", 0x5, 12 * kOne, 0, 3 * kOne, 1},
                    QueryCase{"NotForGrounds", 0x2, 12 * kOne, 8 * kOne, 0, 0},
                    QueryCase{"ClassThreeNeverHits", 0x30007, 12 * kOne, 8 * kOne, 0, 0},
                    QueryCase{"OtherClassHits", 0x20003, 12 * kOne, 8 * kOne, 0, 1},
                    // A start so high the 32-bit difference wraps negative.
                    QueryCase{"DifferenceWraps", 0x1, -2147483647, 0, 0, 0}),
    [](const testing::TestParamInfo<QueryCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainQueryTest, AnyHitStopsBeforeNormalAndResolver) {
    Fill([](int x, int) { return x; });
    ZQColideChecker chk;
    Resolver resolver;
    // The normal and reflection bits are set as well, to show that 0x80 wins over them: the query
    // answers 1 and leaves those fields as the checker was created.
    chk.dwKind = 0x3 | 0x80 | 0x400 | 0x1000;
    chk.iPos1 = {2 * kOne, 0, 20 * kOne};
    chk.iPos2 = {2 * kOne, 0, -20 * kOne};
    chk.lpResolver = &resolver;
    EXPECT_EQ(1, patch->ColideTest(&chk));
    EXPECT_VEC((ZQXFXVECTOR{0, 0, 0}), chk.iNormal);
    EXPECT_EQ(0, chk.iFactor);
    EXPECT_EQ(0, resolver.calls);
}

TEST_F(TerrainQueryTest, HitFillsTheNormalAndTheReflectionTerm) {
    Fill([](int x, int) { return x; });
    ZQColideChecker chk;
    Resolver resolver;
    // 0x400 writes the normal and 0x1000 reads it, so the normal has to come first. A fresh
    // checker holds (0, 0, 0), which would make the reflection term 0.
    chk.dwKind = 0x3 | 0x400 | 0x1000;
    chk.iPos1 = {2 * kOne, 3 * kOne, 20 * kOne};
    chk.iPos2 = {2 * kOne, 3 * kOne, -20 * kOne};
    chk.iDir = {kOne, 0, -2 * kOne};
    chk.lpResolver = &resolver;
    EXPECT_EQ(1, patch->ColideTest(&chk));
    EXPECT_VEC((ZQXFXVECTOR{-46339, 0, 46339}), chk.iNormal);
    EXPECT_EQ(kOne / 2, chk.iFactor);
    // 2 x (-46339 x 1.0 + 46339 x -2.0) = 2 x -139017.
    EXPECT_EQ(-278034, chk.iReflect);
    EXPECT_EQ(1, resolver.calls);
    EXPECT_EQ(&chk, resolver.seen);
}

TEST_F(TerrainQueryTest, ReflectionUsesWhateverNormalTheQueryHolds) {
    Fill([](int, int) { return 10; });
    ZQColideChecker chk;
    chk.dwKind = 0x3 | 0x1000;
    chk.iPos1 = {0, 0, 20 * kOne};
    chk.iPos2 = {0, 0, 0};
    // Without 0x400 the caller's normal stays. 2 x (1.0 x 3.0) = 6.0 comes from it, as the flat
    // ground's own normal (0, 0, 1.0) would give 0.
    chk.iNormal = {0, kOne, 0};
    chk.iDir = {0, 3 * kOne, 0};
    EXPECT_EQ(1, patch->ColideTest(&chk));
    EXPECT_EQ(6 * kOne, chk.iReflect);
    // A point query never writes the reflection term.
    ZQColideChecker point;
    // The point at 0 is under the surface at 10.0 and hits, but without 0x2 the 0x1000 bit has no
    // effect.
    point.dwKind = 0x1 | 0x1000;
    point.iPos1 = {0, 0, 0};
    point.iNormal = {0, kOne, 0};
    point.iDir = {0, 3 * kOne, 0};
    EXPECT_EQ(1, patch->ColideTest(&point));
    EXPECT_EQ(0, point.iReflect);
    EXPECT_EQ(0, point.iFactor);
}

TEST_F(TerrainQueryTest, HotPosRebuildsOnlyWhenTheCellChanges) {
    patch->iCellSize = 2 * kOne;
    ZQX3DQTerrainRData& rd = *patch->lpRData;
    const int builds = rd.iGenCount;
    // Cells round down, not towards zero: 3.0 / 2.0 = 1.5 gives 1, and -1.0 / 2.0 = -0.5 gives -1.
    patch->SetHotPos({3 * kOne, -kOne, 0});
    EXPECT_EQ(1, rd.iHotX);
    EXPECT_EQ(-1, rd.iHotY);
    EXPECT_EQ(builds + 1, rd.iGenCount);
    patch->SetHotPos({3 * kOne + kOne / 2, -kOne / 2, 0}); // same cell
    EXPECT_EQ(builds + 1, rd.iGenCount);
    // 4.0 / 2.0 is exactly 2, so a position on the border belongs to the upper cell. A change in x
    // alone is enough to rebuild.
    patch->SetHotPos({4 * kOne, -kOne / 2, 0});
    EXPECT_EQ(2, rd.iHotX);
    EXPECT_EQ(builds + 2, rd.iGenCount);
}

TEST_F(TerrainQueryTest, WithoutACellSizeHotPosDoesNothing) {
    ZQX3DQTerrainRData& rd = *patch->lpRData;
    const int builds = rd.iGenCount;
    patch->SetHotPos({30 * kOne, 30 * kOne, 0});
    EXPECT_EQ(0, rd.iHotX);
    EXPECT_EQ(0, rd.iHotY);
    EXPECT_EQ(builds, rd.iGenCount);
}

#undef EXPECT_VEC

} // namespace terrain_query_test
