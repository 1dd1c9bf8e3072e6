// The static unit: its collision answers (the sphere and cylinder shape
// tables for point and segment queries, range damage, trigger mode, stop at
// the first hit, normals and bounce terms), placement by the z and up
// modes over a sloped ground and without one, the spin per drawn frame,
// the random spin under a fixed clock, and its description keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "FixedOne.h"
#include "FixedValues.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXDate.h"
#include "ZQXGround.h"
#include "ZQXMath.h"
#include "ZQXSGameStaticUnit.h"

namespace static_unit_test {

using fixedval::Fx;
using fixedval::Parts;
using fixedval::V;

// A static unit that records the damage it is handed.
class ProbeStatic : public ZQXSGameStaticUnit {
public:
    explicit ProbeStatic(ZQXS3DGame* env) : ZQXSGameStaticUnit(env) {}
    std::vector<std::pair<int, int>> damage; // (type mask, amount)
    int TakeDamage(int flags, int amount) override {
        damage.emplace_back(flags, amount);
        return 0;
    }
};

// Records every resolver call: the query's first class input at that time;
// may rewrite the query's class.
class ProbeResolver : public ZQXColideResolver {
public:
    std::vector<int> seen;
    int newClass = -1;
    int OnColideResolve(ZQColideChecker* q) override {
        seen.push_back(q->iClassIn[0]);
        if (newClass >= 0) q->dwKind = (q->dwKind & 0xffff) | (uint32_t(newClass) << 16);
        return 0;
    }
};

// Height 1.0 + x / 2 with a tilted normal.
class SlopeGround : public ZQXGround {
public:
    int GetZ(const ZQXFXVECTOR& p) override { return kOne + p.x / 2; }
    void GetN(const ZQXFXVECTOR&, ZQXFXVECTOR& n) override { n = {-Fx(0.6), 0, Fx(0.8)}; }
    void Free() override {}
    void Releasei() override {} // a member of its world
};

// A world whose ground is a SlopeGround while `slope` is set.
class SlopeGame : public TestGame {
public:
    using TestGame::TestGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new SlopeGame(layer); }
    SlopeGround ground;
    bool slope = false;
    ZQXGround* GetGround() override { return slope ? &ground : TestGame::GetGround(); }
};

class StaticUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    SlopeGame* game = nullptr;
    std::vector<ProbeStatic*> units;

    void SetUp() override {
        GameHarness::Options o;
        o.maker = &SlopeGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = static_cast<SlopeGame*>(g.InitGame("{type: 'sgame', unitmap: {}}"));
        ASSERT_NE(nullptr, game);
    }
    void TearDown() override {
        for (ProbeStatic* u : units)
            u->Release();
    }
    // A unit at the origin: size, height (0: a sphere).
    ProbeStatic* Unit(double size, double height) {
        ProbeStatic* u = new ProbeStatic(game);
        u->iSize = Fx(size);
        u->iHeight = Fx(height);
        u->iUnitID = 42;
        units.push_back(u);
        return u;
    }
};

// ---- Shape table ----

struct ShapeCase {
    const char* name;
    double size, height;      // height 0: a sphere
    double radius;            // > 0: the query carries it (flag 4)
    ZQXFXVECTOR a, b;         // b unused for a point query
    bool segment;
    int expected;
};

class StaticShapeTest : public StaticUnitTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(StaticShapeTest, AnswersPointAndSegmentQueries) {
    const ShapeCase& c = GetParam();
    ProbeStatic* u = Unit(c.size, c.height);
    u->iPos = V(10, 20, 5);
    ZQColideChecker q;
    q.dwKind = 0x10001u | (c.segment ? 2u : 0u) | (c.radius > 0 ? 4u : 0u);
    q.iRadius = Fx(c.radius);
    const ZQXFXVECTOR at = u->iPos;
    q.iPos1 = {c.a.x + at.x, c.a.y + at.y, c.a.z + at.z};
    q.iPos2 = {c.b.x + at.x, c.b.y + at.y, c.b.z + at.z};
    EXPECT_EQ(c.expected, u->ColideTest(&q));
    EXPECT_EQ(c.expected ? static_cast<ZQXColideResultObj*>(u) : nullptr, q.lpResult);
}

const ShapeCase kShapeCases[] = {
    // Sphere of size 2.0.
    {"SphereCentre", 2, 0, 0, V(0, 0, 0), {}, false, 1},
    {"SphereJustInside", 2, 0, 0, V(1.99, 0, 0), {}, false, 1},
    {"SphereOnTheSurface", 2, 0, 0, V(2, 0, 0), {}, false, 0},
    {"SphereInTheBoxOutsideTheBall", 2, 0, 0, V(1.5, 1.5, 0), {}, false, 0},
    {"SphereBelow", 2, 0, 0, V(0, 0, -1.9), {}, false, 1},
    {"SphereGrownByTheRadius", 2, 0, 1, V(2.9, 0, 0), {}, false, 1},
    {"SphereOutsideTheGrownBall", 2, 0, 1, V(0, 0, 3.1), {}, false, 0},
    // Cylinder of size 1.0, height 4.0.
    {"CylinderExactTop", 1, 4, 0, V(0, 0, 4), {}, false, 1},
    {"CylinderExactAboveTop", 1, 4, 0, V(0, 0, 4.01), {}, false, 0},
    {"CylinderExactBelowBase", 1, 4, 0, V(0, 0, -0.01), {}, false, 0},
    {"CylinderBallAboveTheTop", 1, 4, 1, V(0, 0, 4.9), {}, false, 1},
    {"CylinderNoRoundedRimAboveTheTop", 1, 4, 1, V(0.9, 0, 4.9), {}, false, 0},
    {"CylinderGrownSide", 1, 4, 1, V(1.9, 0, 2), {}, false, 1},
    {"CylinderBeyondTheGrownSide", 1, 4, 1, V(1.5, 1.5, 2), {}, false, 0},
    {"CylinderBallBelowTheBase", 1, 4, 1, V(0, 0, -0.9), {}, false, 1},
    {"CylinderNoRimBelowTheBase", 1, 4, 1, V(0.5, 0, -0.9), {}, false, 0},
    // Segments: a sphere reports entering, a cylinder leaving.
    {"SphereSegmentEntering", 2, 0, 0, V(3, 0, 0), V(1, 0, 0), true, 1},
    {"SphereSegmentCrossingWhole", 2, 0, 0, V(3, 0, 0), V(-3, 0, 0), true, 0},
    {"SphereSegmentLeaving", 2, 0, 0, V(1, 0, 0), V(3, 0, 0), true, 0},
    {"SphereSegmentInside", 2, 0, 0, V(1, 0, 0), V(-1, 0, 0), true, 0},
    {"CylinderSegmentLeaving", 1, 4, 0, V(0.5, 0, 1), V(2, 0, 1), true, 1},
    {"CylinderSegmentEntering", 1, 4, 0, V(2, 0, 1), V(0.5, 0, 1), true, 0},
    {"CylinderSegmentOutsideToOutside", 1, 4, 0, V(-2, 0, 1), V(2, 0, 1), true, 0},
    {"CylinderSegmentLeavingTheGrownTop", 1, 4, 1, V(0, 0, 4.5), V(0, 0, 5.5), true, 1},
};

INSTANTIATE_TEST_SUITE_P(Shapes, StaticShapeTest, ::testing::ValuesIn(kShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name); });

// ---- Range damage ----

struct RangeCase {
    const char* name;
    double size, height, radius;
    ZQXFXVECTOR centre;
    int answer;
    int amount; // 16.16, when answered
};

class StaticRangeTest : public StaticUnitTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(StaticRangeTest, DamageFallsOffFromTheCentre) {
    const RangeCase& c = GetParam();
    ProbeStatic* u = Unit(c.size, c.height);
    ProbeResolver resolver;
    ZQColideChecker q;
    q.dwKind = 0x30007u & ~(c.radius > 0 ? 0u : uint32_t(ZQColideChecker::USE_RADIUS));
    q.iRadius = Fx(c.radius);
    q.iPos1 = c.centre;
    q.iClassIn[0] = Fx(10); // the damage
    q.iClassIn[1] = 5;      // its type mask
    q.lpResolver = &resolver;
    EXPECT_EQ(c.answer, u->ColideTest(&q));
    std::vector<std::pair<int, int>> expected;
    if (c.answer) expected.emplace_back(5, c.amount);
    EXPECT_EQ(expected, u->damage);
    EXPECT_TRUE(resolver.seen.empty());
    EXPECT_EQ(nullptr, q.lpResult);
}

const RangeCase kRangeCases[] = {
    {"SphereCentreTakesAll", 2, 0, 0, V(0, 0, 0), 1, Fx(10)},
    {"SphereAtHalfTheRadius", 2, 0, 0, V(1, 0, 0), 1, Fx(7.5)},
    {"SphereAtTheRadius", 2, 0, 0, V(0, 2, 0), 0, 0},
    {"SphereGrownRadiusSetsTheFallOff", 1, 0, 1, V(0, 0, 1), 1, Fx(7.5)},
    {"CylinderOnTheAxis", 1, 4, 0, V(0, 0, 3), 1, Fx(10)},
    {"CylinderGrownBandGivesLessThanNothing", 1, 4, 1, V(1.5, 0, 2), 1, Fx(-12.5)},
    {"CylinderOfSizeZeroTakesNothing", 0, 4, 1, V(0.5, 0, 2), 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Ranges, StaticRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

TEST_F(StaticUnitTest, TriggerReportsEntryOnlyAndTakesNoDamage) {
    ProbeStatic* u = Unit(2, 0);
    u->SetColideMode(ZQXSGameStaticUnit::COLIDE_TRIGGER);
    ProbeResolver resolver;
    ZQColideChecker q;
    q.lpResolver = &resolver;
    q.iClassIn[0] = Fx(10);
    // A point query always; the identifier goes into the damage word.
    q.dwKind = 0x20001;
    q.iPos1 = V(1, 0, 0);
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(std::vector<int>{42}, resolver.seen);
    // A segment only with flag 0x800.
    q.dwKind = 0x20003;
    q.iClassIn[0] = 0;
    q.iPos1 = V(3, 0, 0);
    q.iPos2 = V(1, 0, 0);
    EXPECT_EQ(0, u->ColideTest(&q));
    q.dwKind |= 0x800;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ((std::vector<int>{42, 42}), resolver.seen);
    // Without a resolver it still answers; range damage never reaches it.
    q.lpResolver = nullptr;
    EXPECT_EQ(1, u->ColideTest(&q));
    q.dwKind = 0x30001;
    q.iPos1 = V(0, 0, 0);
    EXPECT_EQ(0, u->ColideTest(&q));
    EXPECT_TRUE(u->damage.empty());
    EXPECT_EQ(nullptr, q.lpResult);
}

TEST_F(StaticUnitTest, SolidHitsRecordTheUnitResolveThenDamageByTheClassReadAgain) {
    ProbeStatic* u = Unit(2, 0);
    ProbeResolver resolver;
    ZQColideChecker q;
    q.lpResolver = &resolver;
    q.iClassIn[0] = Fx(3);
    q.iClassIn[1] = 2;
    q.iPos1 = V(0.5, 0, 0);
    // Stop at the first hit: the hit object only.
    q.dwKind = 0x20081;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(static_cast<ZQXColideResultObj*>(u), q.lpResult);
    EXPECT_TRUE(resolver.seen.empty());
    EXPECT_TRUE(u->damage.empty());
    // A hit of class 2 is resolved, then damaged.
    q.dwKind = 0x20001;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(std::vector<int>{Fx(3)}, resolver.seen);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, Fx(3)}}), u->damage);
    // The resolver turns the query into a plain one: no damage.
    resolver.newClass = 1;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(1u, u->damage.size());
    // And the other way round.
    resolver.newClass = 2;
    q.dwKind = 0x10001;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(2u, u->damage.size());
    // Without flag 1 nothing is asked.
    q.dwKind = 0x20000;
    q.lpResult = nullptr;
    EXPECT_EQ(0, u->ColideTest(&q));
    EXPECT_EQ(nullptr, q.lpResult);
}

struct NormalCase {
    const char* name;
    double height;
    ZQXFXVECTOR a, b, dir;
    ZQXFXVECTOR normal;
    int reflect;
};

class StaticNormalTest : public StaticUnitTest, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(StaticNormalTest, WritesTheNormalAndTheBounceTerms) {
    const NormalCase& c = GetParam();
    ProbeStatic* u = Unit(2, c.height);
    ZQColideChecker q;
    q.dwKind = 0x11403;
    q.iPos1 = c.a;
    q.iPos2 = c.b;
    q.iDir = c.dir;
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_NEAR(c.normal.x, q.iNormal.x, 2);
    EXPECT_NEAR(c.normal.y, q.iNormal.y, 2);
    EXPECT_NEAR(c.normal.z, q.iNormal.z, 2);
    EXPECT_NEAR(c.reflect, q.iReflect, 8);
    EXPECT_EQ(kOne / 2, q.iFactor); // a static unit's default factor
}

const NormalCase kNormalCases[] = {
    {"SphereAtTheOutsidePoint", 0, V(3, 0, 0), V(1, 0, 0), V(-2, 0, 0), V(1, 0, 0), Fx(-4)},
    {"SphereDiagonal", 0, V(0, 3, 4), V(0, 0, 1), V(0, -3, -3), V(0, 0.6, 0.8), Fx(2 * (-1.8 - 2.4))},
    {"CylinderHorizontalAtTheStart", 4, V(0, 1.5, 3), V(0, 3, 3.5), V(0, 1.5, 0.5), V(0, 1, 0), Fx(3)},
    {"CylinderOnTheAxis", 4, V(0, 0, 1), V(3, 0, 1), V(3, 0, 0), V(1, 0, 0), Fx(6)},
    {"SphereFromBelowBehind", 0, V(-3, 0, -4), V(0, 0, -1), V(3, 0, 3), V(-0.6, 0, -0.8), Fx(2 * (-1.8 - 2.4))},
};

INSTANTIATE_TEST_SUITE_P(Normals, StaticNormalTest, ::testing::ValuesIn(kNormalCases),
                         [](const ::testing::TestParamInfo<NormalCase>& i) { return std::string(i.param.name); });

TEST_F(StaticUnitTest, BounceTermsWithoutTheNormalFlagUseTheNormalTheQueryHolds) {
    ProbeStatic* u = Unit(2, 0);
    u->iColideFactor = Fx(0.25);
    ZQColideChecker q;
    q.dwKind = 0x11003;
    q.iPos1 = V(3, 0, 0);
    q.iPos2 = V(1, 0, 0);
    q.iNormal = V(0, 1, 0);
    q.iDir = V(1, 2, 3);
    EXPECT_EQ(1, u->ColideTest(&q));
    EXPECT_EQ(Parts(V(0, 1, 0)), Parts(q.iNormal));
    EXPECT_EQ(Fx(4), q.iReflect);
    EXPECT_EQ(Fx(0.25), q.iFactor);
}

// ---- Placement ----

struct PlaceCase {
    const char* name;
    bool ground;
    int mode;
    double offset;
    double x, z;       // placed at (x, 0, z)
    double expectedZ;
};

class StaticPlaceTest : public StaticUnitTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(StaticPlaceTest, TheZModeSetsTheHeight) {
    const PlaceCase& c = GetParam();
    game->slope = c.ground;
    ProbeStatic* u = Unit(1, 0);
    u->iZOffset = Fx(c.offset);
    u->iPosZMode = c.mode;
    ZQXFXVECTOR p = V(c.x, 0, c.z);
    EXPECT_EQ(0, u->Place(p, 0));
    EXPECT_EQ(Fx(c.expectedZ), p.z);
    EXPECT_EQ(Parts(p), Parts(u->iPos));
}

const PlaceCase kPlaceCases[] = {
    // The slope's height at x = 2 is 2.0.
    {"NoneKeepsTheHeight", true, 0, 1, 2, 7, 7},
    {"FixedOverTheSlope", true, 1, 1, 2, 7, 3},
    {"OverLiftsALowUnitToTwiceTheOffset", true, 2, 1, 2, 2.5, 4},
    {"OverLeavesAHighUnit", true, 2, 1, 2, 5, 5},
    {"UnknownModeKeepsTheHeight", true, 5, 1, 2, 7, 7},
    {"FixedWithoutAGroundStandsOnZero", false, 1, 1.5, 2, 7, 1.5},
    {"OverWithoutAGround", false, 2, 1, 2, 0.5, 2},
};

INSTANTIATE_TEST_SUITE_P(Modes, StaticPlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

TEST_F(StaticUnitTest, SettersReplaceTheUnitAtOnce) {
    game->slope = true;
    ProbeStatic* u = Unit(1, 0);
    u->iPos = V(4, 0, 9);
    EXPECT_EQ(0, u->SetPosZMode(ZQXSGameStaticUnit::POSZ_FIXED));
    EXPECT_EQ(Fx(3), u->iPos.z); // ground 3.0 at x = 4, offset 0
    EXPECT_EQ(0, u->SetZOffset(Fx(1.5)));
    EXPECT_EQ(Fx(4.5), u->iPos.z);
    EXPECT_EQ(Fx(1.5), u->GetZOffset());
}

TEST_F(StaticUnitTest, TheUpModeSetsTheModelMatrix) {
    game->slope = true;
    g.Eval("var u = game.addUnit({type: 'static', unit_id: 3, jsn_node: {}}, 1);");
    ZQXSGameStaticUnit* u = dynamic_cast<ZQXSGameStaticUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("u")).get());
    ASSERT_NE(nullptr, u);
    ASSERT_NE(nullptr, u->lpNode);
    const int dit = Fx(0.5);
    ZQXFXVECTOR p = V(2, 3, 0);
    // Upright: turned about Z and moved to the position.
    u->Place(p, dit);
    ZQXFXMATRIX upright = ZQX3DMath::IdentityMatrix();
    ZQX3DMath::RotZRA(dit, upright);
    ZQX3DMath::TransR(p, upright);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(upright.m[i], u->lpNode->iObjTM.m[i]) << i;
    // Along the ground: the third row is the ground's normal.
    u->SetDitUMode(ZQXSGameStaticUnit::DITU_BYGROUND);
    ZQXFXMATRIX byGround;
    zqxMakeTMByPosnDit(byGround, p, {ZQXMath::SinA(dit), ZQXMath::CosA(dit), 0}, {-Fx(0.6), 0, Fx(0.8)});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(byGround.m[i], u->lpNode->iObjTM.m[i]) << i;
    EXPECT_EQ(-Fx(0.6), u->lpNode->iObjTM.m[8]);
    // An unknown mode leaves the matrix; hovering is upright again.
    u->SetDitUMode(9);
    u->SetHeadDit(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(byGround.m[i], u->lpNode->iObjTM.m[i]) << i;
    u->SetDitUMode(ZQXSGameStaticUnit::DITU_HOVERGROUND);
    EXPECT_EQ(kOne, u->lpNode->iObjTM.m[0]);
    EXPECT_EQ(0, u->lpNode->iObjTM.m[8]);
}

// ---- Spin ----

TEST_F(StaticUnitTest, TheSpinAdvancesPerDrawnFrameNotPerStep) {
    g.Eval("var u = game.addUnit({type: 'static', jsn_node: {}, draw_large: 1}, 1);");
    ZQXSGameStaticUnit* u = dynamic_cast<ZQXSGameStaticUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("u")).get());
    ASSERT_NE(nullptr, u);
    u->SetRotate({0, 0, kOne}, Fx(0.1));
    for (int i = 0; i < 5; ++i)
        u->Update();
    EXPECT_EQ(0, u->iRotAngle);
    const ZQXFXVECTOR eye = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        u->Render(eye);
    EXPECT_EQ(3 * Fx(0.1), u->iRotAngle);
    const ZQXFXMATRIX m = ZQX3DMath::RotateMatrixA({0, 0, kOne}, 3 * Fx(0.1), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], u->lpNode->iAdjustTM.m[i]) << i;
    // Speed 0 stops it where it is.
    u->SetRotate({0, 0, kOne}, 0);
    u->Render(eye);
    EXPECT_EQ(3 * Fx(0.1), u->iRotAngle);
    // Drawing restores the layer's lighting.
    const int light = g.layer->IsLightOn();
    u->SetApplyLight(!light);
    u->Render(eye);
    EXPECT_EQ(light, g.layer->IsLightOn());
}

TEST_F(StaticUnitTest, RandomSpinFollowsTheClock) {
    ProbeStatic* u = Unit(1, 0);
    ZQXFXVECTOR axes[2];
    int speeds[2];
    for (int round = 0; round < 2; ++round) {
        ZQXScopedClock clock(123456789);
        u->RandomRotate(Fx(0.5), Fx(1.5));
        axes[round] = u->iRotAxis;
        speeds[round] = u->iRotSpeed;
    }
    EXPECT_EQ(Parts(axes[0]), Parts(axes[1]));
    EXPECT_EQ(speeds[0], speeds[1]);
    EXPECT_GE(speeds[0], Fx(0.5));
    EXPECT_LT(speeds[0], Fx(1.5));
    // The axis is a unit vector (within the tables' rounding).
    const double len = std::sqrt(std::pow(axes[0].x / 65536.0, 2) + std::pow(axes[0].y / 65536.0, 2) +
                                 std::pow(axes[0].z / 65536.0, 2));
    EXPECT_NEAR(1.0, len, 0.01);
    // Another time, another spin.
    ZQXScopedClock other(987654321);
    u->RandomRotate(Fx(0.5), Fx(1.5));
    EXPECT_FALSE(Parts(u->iRotAxis) == Parts(axes[0]) && u->iRotSpeed == speeds[0]);
}

// ---- Description ----

TEST_F(StaticUnitTest, DescriptionKeysAreReadAndTheDrawingKeysDeleted) {
    game->slope = true;
    EXPECT_EQ("\"posz_mode,updit_mode,colidemode,sprite_size,extra\"",
              g.Eval("var d = {type: 'static', pos: [2, 0, 0.5], posz_mode: 1, draw_large: 1, light: 1, updit_mode: 2,"
                     " colidemode: 1, sprite_size: 2, sprite_id: 3, colidefactor: 0.25, extra: 7};"
                     " var u = game.addUnit(d, 1); Object.keys(d).join()"));
    ZQXSGameStaticUnit* u = dynamic_cast<ZQXSGameStaticUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("u")).get());
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(1, u->iDrawLarge);
    EXPECT_EQ(1, u->iApplyLight);
    EXPECT_EQ(2, u->iDitUMode);
    EXPECT_EQ(1, u->iColideMode);
    EXPECT_EQ(Fx(2), u->iSpriteSize);
    EXPECT_EQ(3, u->iSpriteType);
    EXPECT_EQ(Fx(0.25), u->iColideFactor);
    // The height given becomes the height above the ground (2.0 at x = 2).
    EXPECT_EQ(Fx(0.5), u->iZOffset);
    EXPECT_EQ(Fx(2.5), u->iPos.z);
    // The kept keys reach the script object; the drawing keys do not.
    EXPECT_EQ("\"2 2 1 1 7   \"", // (join writes undefined as nothing)
              g.Eval("[u.sprite_size, u.updit_mode, u.colidemode, u.posz_mode, u.extra, u.draw_large, u.sprite_id,"
                     " u.light].join(' ')"));
    // Defaults.
    g.Eval("var plain = game.addUnit({type: 'static'}, 1);");
    ZQXSGameStaticUnit* p = dynamic_cast<ZQXSGameStaticUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("plain")).get());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(-1, p->iSpriteType);
    EXPECT_EQ(kOne / 2, p->iColideFactor);
    EXPECT_EQ(0, p->iPosZMode);
}

} // namespace static_unit_test
