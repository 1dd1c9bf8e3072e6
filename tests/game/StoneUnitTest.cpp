// The stone unit in a world of the game fixture: the speed with its
// snapping and start/stop events, friction, slope gravity, segment halving
// (and its end for a maximum step of 0 or less), the group mask, the bounce
// of pos-z mode 2, rolling with its renormalisation, the resolution of its
// own hits (stop, slide, bounce, four hits, MOVE_COLIDE once, trigger codes
// for MOVE_EVENT), its answers as a ball (push, ball against ball, masses
// summing to 0), move synchronisation and its description keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "FixedValues.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "RecordingChannel.h"
#include "ZQX3DUINode.h"
#include "ZQXDataChannel.h"
#include "ZQXGround.h"
#include "ZQXMath.h"
#include "ZQXSGameStoneUnit.h"

namespace stone_unit_test {

using fixedval::Fx;
using fixedval::Parts;
using fixedval::V;

// A plane rising along +x: the normal (-0.6, 0, 0.8), so the downhill
// direction is (-0.8, 0, -0.6) and sin(slope) = 0.6.
class PlaneGround : public ZQXGround {
public:
    int GetZ(const ZQXFXVECTOR& p) override { return Fx(0.75) * int64_t(p.x) / kOne; }
    void GetN(const ZQXFXVECTOR&, ZQXFXVECTOR& n) override { n = {-Fx(0.6), 0, Fx(0.8)}; }
    void Free() override {}
    void Releasei() override {}
};

// The real world and unit map; its ground is the plane while `slope` is
// set (else none: height 0, normal up).
class PlaneGame : public ZQXS3DGame {
public:
    using ZQXS3DGame::ZQXS3DGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new PlaneGame(layer); }
    PlaneGround plane;
    bool slope = false;
    ZQXGround* GetGround() override { return slope ? &plane : ZQXS3DGame::GetGround(); }
};

// Records each resolver call.
class Resolver : public ZQXColideResolver {
public:
    int calls = 0;
    int OnColideResolve(ZQColideChecker*) override { return ++calls, 0; }
};

class StoneUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    PlaneGame* game = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.maker = &PlaneGame::Make;
        ASSERT_EQ("", g.Start(o));
        // 64 x 64 in cells of 4.0; group 0 moves against group 0.
        game = static_cast<PlaneGame*>(
            g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4},"
                       " groups: [{move: [1], attack: [1]}]}"));
        ASSERT_NE(nullptr, game);
    }
    // A unit the world makes from desc (script text) as the global name,
    // filed active, whose "onMoveEvent" logs "event:other's id:param" into
    // name.events and answers name.answer.
    ZQXSGameStoneUnit* Stone(const std::string& name, const std::string& desc) {
        g.Eval(
            "var " + name + " = game.addUnit(Object.assign({type: 'stone', map_kind: 'active'}, " + desc +
            "), 1);" + name + ".events = []; " + name + ".answer = 0; " + name +
            ".onMoveEvent = function (e, o, p, n) { this.events.push(e + ':' + (o ? o.getUnitID() : 'null') +"
            " ':' + n + (p === undefined ? '' : ':pos')); return this.answer; };");
        return dynamic_cast<ZQXSGameStoneUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get());
    }
    ZQXSGameStaticUnit* Static(const std::string& desc) {
        JSObject* obj = g.Obj("game.addUnit(Object.assign({type: 'static'}, " + desc + "), 1)");
        return dynamic_cast<ZQXSGameStaticUnit*>(zqxJSNativeOf<ZQXSGameUnit>(obj).get());
    }
    std::string Events(const std::string& name) { return g.Eval(name + ".events.join(' ')"); }
    // n world steps of the unit map (every active unit's update).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            game->GetUnitMap()->Update();
    }
};

// ---- Speed ----

TEST_F(StoneUnitTest, SetSpeedHoldsZSnapsSmallSpeedsAndReportsStartAndStop) {
    ZQXSGameStoneUnit* u = Stone("u", "{unit_id: 1, move_callbacks: 3, pos: [30, 30, 0], head_dit: 1}");
    ASSERT_NE(nullptr, u);
    // Lock z: (1, 0, 1) moves flat at 1.0.
    EXPECT_EQ(0, u->SetSpeed(V(1, 0, 1)));
    EXPECT_EQ(Parts(V(1, 0, 0)), Parts(u->iSpeed));
    EXPECT_EQ(kOne, u->iSpeedValue);
    EXPECT_EQ(ZQXMath::ATan2(kOne, 0), u->iMoveDit);
    // At or below the minimum speed: zero, heading as move direction, one stop.
    u->SetSpeed({655, 0, 0});
    EXPECT_EQ(Parts(V(0, 0, 0)), Parts(u->iSpeed));
    EXPECT_EQ(0, u->iSpeedValue);
    EXPECT_EQ(kOne, u->iMoveDit);
    u->SetSpeed({600, 0, 0});
    EXPECT_EQ("\"1:null:0 2:null:0\"", Events("u"));
    // Just above it moves.
    u->SetSpeed({1000, 0, 0});
    EXPECT_GT(u->iSpeedValue, 655);
    u->SetSpeed({0, 0, 0});
    // Nothing snaps with a minimum speed of 0 or a thrust: a start from rest
    // is reported even at zero speed.
    u->SetMinSpeed(0);
    u->SetSpeed({0, 0, 0});
    u->SetMinSpeed(655);
    u->iThrust = kOne;
    u->SetSpeed({0, 0, 0});
    EXPECT_EQ("\"1:null:0 2:null:0 1:null:0 2:null:0 1:null:0 1:null:0\"", Events("u"));
    // Without lock z the vertical part counts.
    u->iThrust = 0;
    u->iLockZ = 0;
    u->AddMoveSpeed(V(3, 0, 4));
    EXPECT_EQ(5 * kOne, u->iSpeedValue);
    EXPECT_EQ(Fx(4), u->iSpeed.z);
}

// ---- Forces ----

TEST_F(StoneUnitTest, ScalarFrictionUsesThePreviousStepsSpeedValue) {
    ZQXSGameStoneUnit* u = Stone("u", "{pos: [30, 30, 0], frcnfactor: 0.75, frcngap: 1.2}");
    u->SetAccSpeedOn(1);
    u->SetAccSpeed(V(1, 0, 0));
    std::vector<int> speeds;
    for (int i = 0; i < 4; ++i) {
        Step();
        speeds.push_back(u->iSpeed.x);
    }
    // From rest no friction; nor while the last value (1.0) was not above
    // the gap 1.2; then (2.0 + 1.0) x 0.75 and (2.25 + 1.0) x 0.75.
    EXPECT_EQ((std::vector<int>{kOne, 2 * kOne, Fx(2.25), Fx(2.4375)}), speeds);
    EXPECT_EQ(Fx(30 + 1 + 2 + 2.25 + 2.4375), u->iPos.x);
}

TEST_F(StoneUnitTest, PerAxisFrictionDampsOnlyComponentsAboveTheirGaps) {
    ZQXSGameStoneUnit* u =
        Stone("u", "{pos: [30, 30, 5], lockz: 0, v_frcngap: [0.5, 0.5, 0], v_frcnfactor: [0.9, 0.9,"
                   " 0.5]}");
    EXPECT_EQ(1, u->iExFrcn);
    u->SetSpeed(V(1, 0.4, -1));
    Step();
    EXPECT_EQ(Parts({Fx(0.9), Fx(0.4), -Fx(0.5)}), Parts(u->iSpeed));
    // A scalar setter switches back; so does a description with gaps only.
    u->SetFrcnGap(0);
    EXPECT_EQ(0, u->iExFrcn);
    ZQXSGameStoneUnit* w =
        Stone("w", "{pos: [20, 20, 0], v_frcngap: [1, 2, 3], frcngap: 4, frcnfactor: 0.25}");
    EXPECT_EQ(0, w->iExFrcn);
    EXPECT_EQ(Parts(V(1, 2, 3)), Parts(w->iExFrcnGap));
    EXPECT_EQ(0, w->iFrcnGap); // the scalar gap is read only without per-axis gaps
    EXPECT_EQ(Fx(0.25), w->iFrcnFactor);
}

struct SlopeCase {
    const char* name;
    bool slope;
    double gap;
    double dx, dz; // expected change of the speed after one step
};

class StoneSlopeTest : public StoneUnitTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(StoneSlopeTest, FreeUnitsFallAndRollDownhill) {
    const SlopeCase& c = GetParam();
    game->slope = c.slope;
    ZQXSGameStoneUnit* u =
        Stone("u", "{pos: [30, 30, 40], lockz: 0, free_z: 1, grv_acc: 1, grv_gap: " + std::to_string(c.gap) +
                       ", frcngap: 100}");
    Step();
    EXPECT_NEAR(c.dx, u->iSpeed.x / 65536.0, 0.001);
    EXPECT_EQ(0, u->iSpeed.y);
    EXPECT_NEAR(c.dz, u->iSpeed.z / 65536.0, 0.001);
}

const SlopeCase kSlopeCases[] = {
    {"FlatGroundOnlyFalls", false, 0.01, 0, -1},
    // (1.0 x 0.6 - 0.1) along (-0.8, 0, ...): -0.4.
    {"SlopeAddsTheDownhillPartAboveTheGap", true, 0.1, -0.4, -1},
    {"SlopeBelowTheGapOnlyFalls", true, 0.7, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Grounds, StoneSlopeTest, ::testing::ValuesIn(kSlopeCases),
                         [](const ::testing::TestParamInfo<SlopeCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(StoneUnitTest, ThrustPushesAlongTheHeading) {
    ZQXSGameStoneUnit* u = Stone("u", "{pos: [30, 30, 0], frcngap: 100}");
    u->iThrust = kOne;
    Step();
    EXPECT_EQ(ZQXMath::CosA(0), u->iSpeed.x);
    EXPECT_EQ(0, u->iSpeed.y);
}

// ---- Placement ----

TEST_F(StoneUnitTest, OverTheGroundAFallingUnitIsLiftedAndBouncesAQuarter) {
    ZQXSGameStoneUnit* u = Stone("u", "{pos: [30, 30, 2.5], lockz: 0, frcngap: 100}");
    u->iPosZMode = ZQXSGameStaticUnit::POSZ_OVER;
    u->iZOffset = kOne;
    u->SetSpeed(V(0, 0, -1));
    Step();
    // Twice the offset above the flat ground, the fall reversed and quartered.
    EXPECT_EQ(2 * kOne, u->iPos.z);
    EXPECT_EQ(kOne / 4, u->iSpeed.z);
}

TEST_F(StoneUnitTest, AlongTheGroundTheModelLeadsTheHeightByOnePlacement) {
    game->slope = true;
    ZQXSGameStoneUnit* u = Stone("u", "{pos: [4, 0, 7], updit_mode: 1, jsn_node: {}}");
    ASSERT_NE(nullptr, u->lpNode);
    // The model follows the ground's normal at once; a copy of the
    // position given comes back on the ground (3.0 at x = 4) ...
    ZQXFXVECTOR p = V(4, 0, 7);
    u->Place(p, 0);
    EXPECT_EQ(Fx(7), u->iPos.z);
    EXPECT_EQ(Fx(3), p.z);
    EXPECT_EQ(-Fx(0.6), u->lpNode->iObjTM.m[8]);
    EXPECT_EQ(Fx(7), u->lpNode->iObjTM.m[14]);
    // ... so a unit placed at its own position stands there for the next one.
    u->Place(u->iPos, 0);
    EXPECT_EQ(Fx(3), u->iPos.z);
    EXPECT_EQ(Fx(7), u->lpNode->iObjTM.m[14]);
    u->Place(u->iPos, 0);
    EXPECT_EQ(Fx(3), u->lpNode->iObjTM.m[14]);
}

// ---- Segments ----

// Counts the unit map's queries (TestUnitMap) with scripted answers.
class StoneSegmentTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = static_cast<TestGame*>(
            g.InitGame("{type: 'sgame', unitmap: {}, groups: [{move: [1, 1]}, {move: [0, 1]}]}"));
        ASSERT_NE(nullptr, game);
        GameTrace().clear();
    }
    ZQXSGameStoneUnit* Stone(const std::string& desc) {
        JSObject* obj = g.Obj("game.addUnit(Object.assign({type: 'stone', frcngap: 1000}, " + desc + "), 1)");
        return dynamic_cast<ZQXSGameStoneUnit*>(zqxJSNativeOf<ZQXSGameUnit>(obj).get());
    }
    // The queries of one movement step, and the unit's move.
    std::vector<std::string> Move(ZQXSGameStoneUnit* u, double speed, double& moved) {
        GameTrace().clear();
        const int x = u->iPos.x;
        u->SetSpeed(V(speed, 0, 0));
        u->UpdateMove();
        moved = (u->iPos.x - x) / 65536.0;
        return GameTrace();
    }
};

TEST_F(StoneSegmentTest, LongMovesAreHalvedIntoTestedSegments) {
    ZQXSGameStoneUnit* u = Stone("{}");
    double moved = 0;
    // 25 x 0.5 > 10, 25 x 0.25 <= 10: four quarters.
    EXPECT_EQ(4u, Move(u, 25, moved).size());
    EXPECT_DOUBLE_EQ(25, moved);
    EXPECT_EQ(1u, Move(u, 10, moved).size());
    EXPECT_EQ(2u, Move(u, 10.5, moved).size());
    EXPECT_DOUBLE_EQ(10.5, moved);
}

TEST_F(StoneSegmentTest, AMaximumStepOfZeroOrLessNeverSplits) {
    for (const char* step : {"0", "-1"}) {
        ZQXSGameStoneUnit* u = Stone(std::string("{max_spf: ") + step + "}");
        double moved = 0;
        EXPECT_EQ(std::vector<std::string>{"map test 0x3"}, Move(u, 25, moved)) << step;
        EXPECT_DOUBLE_EQ(25, moved) << step;
    }
}

TEST_F(StoneSegmentTest, AGroupOutsideTheTenAsksWithMaskZero) {
    for (const char* group : {"10", "-1", "2147483647"}) {
        ZQXSGameStoneUnit* u = Stone(std::string("{group: ") + group + "}");
        double moved = 0;
        EXPECT_EQ(std::vector<std::string>{"map test 0x0"}, Move(u, 1, moved)) << group;
    }
    ZQXSGameStoneUnit* u = Stone("{group: 1}");
    double moved = 0;
    EXPECT_EQ(std::vector<std::string>{"map test 0x2"}, Move(u, 1, moved));
}

TEST_F(StoneSegmentTest, FourHitsInOneSegmentLeaveTheUnitWhereItWas) {
    ZQXSGameStoneUnit* u = Stone("{}");
    double moved = 0;
    game->Map()->answers = {1, 1, 1, 1, 1};
    EXPECT_EQ(4u, Move(u, 2, moved).size());
    EXPECT_EQ(0, moved);
    // Three hits and a clear test: the unit goes where the last test ended.
    game->Map()->answers = {1, 1, 1};
    EXPECT_EQ(4u, Move(u, 2, moved).size());
    EXPECT_DOUBLE_EQ(2, moved);
    // The query of a moving unit: class 1, its mass, speed and factors.
    const ZQColideChecker& q = game->Map()->last;
    EXPECT_EQ(0x1041Fu, q.dwKind);
    EXPECT_EQ(u, q.lpAsker);
    EXPECT_EQ(Fx(2), q.iSpeedValue);
    EXPECT_EQ(kOne / 2, q.iAskFactor);
    EXPECT_EQ(kOne, q.iFactor);
    EXPECT_EQ(1, q.iMoveWord);
    EXPECT_EQ(kOne, q.iMess);
}

// ---- Rolling ----

TEST_F(StoneUnitTest, RollingRenormalisesAxesThatDriftTooFar) {
    ZQXSGameStoneUnit* u =
        Stone("u", "{pos: [30, 30, 0], size: 2, rotbymove: 1, frcngap: 100, jsn_node: {}}");
    ASSERT_NE(nullptr, u->lpNode);
    EXPECT_EQ(kOne / 2, u->iRollFactor); // per unit of distance: 1.0 / size
    u->OnNodeLoaded(u->lpNode);
    ASSERT_EQ(u->lpNode, u->lpBody);
    // X shrunk to 0.9 (0.81 squared: renormalised), Y grown to 1.02 (1.04:
    // kept), Z grown to 1.2 (1.44: renormalised).
    const ZQXFXMATRIX start = ZQX3DMath::ScaleMatrix(Fx(0.9), Fx(1.02), Fx(1.2));
    u->lpBody->SetAdjustTM(start, 0);
    u->SetSpeed(V(1, 0, 0));
    Step();
    const ZQXFXMATRIX turned = ZQX3DMath::MatrixMultS(start, ZQX3DMath::RotateMatrixA({0, -kOne, 0}, kOne / 2, 0));
    ZQXFXMATRIX m;
    u->lpBody->GetAdjustTM(m);
    auto length = [](const int* r) {
        return std::sqrt(double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2]) / kOne;
    };
    EXPECT_NEAR(1.0, length(&m.m[0]), 0.001);
    EXPECT_EQ((std::vector<int>{turned.m[4], turned.m[5], turned.m[6]}),
              (std::vector<int>{m.m[4], m.m[5], m.m[6]}));
    EXPECT_NEAR(1.0, length(&m.m[8]), 0.001);
    // The upright model only follows the position.
    EXPECT_EQ(u->iPos.x, u->lpNode->iObjTM.m[12]);
    // A new model drops the body with the old one.
    g.Eval("u.setUnitNode('res://none.j3d')");
    EXPECT_EQ(nullptr, u->lpBody);
}

// ---- Own hits ----

TEST_F(StoneUnitTest, APlainUnitStopsDeadAtItsFirstHit) {
    Static("{unit_id: 9, size: 1, pos: [32.5, 30, 0]}");
    ZQXSGameStoneUnit* u =
        Stone("u", "{unit_id: 1, size: 0.5, pos: [30, 30, 0], frcnfactor: 1, move_callbacks: 7}");
    u->SetSpeed(V(1, 0, 0));
    Step(); // to 31.0: 1.5 from the centre, not inside
    EXPECT_EQ(Fx(31), u->iPos.x);
    Step(); // to 32.0 would enter
    EXPECT_EQ(Fx(31), u->iPos.x);
    EXPECT_EQ(0, u->iSpeedValue);
    EXPECT_EQ("\"1:null:0 2:null:0 4:9:9\"", Events("u"));
}

struct BallCase {
    const char* name;
    int bounce;
    double vx, vy;
    double x, y;   // after the step that hits
    double sx, sy; // the speed then
};

class StoneBallHitTest : public StoneUnitTest, public ::testing::WithParamInterface<BallCase> {};

TEST_P(StoneBallHitTest, ABallBouncesOrSlides) {
    const BallCase& c = GetParam();
    Static("{unit_id: 9, size: 1, pos: [32.5, 30, 0]}");
    ZQXSGameStoneUnit* u =
        Stone("u", "{size: 0.5, pos: [30, 30, 0], frcnfactor: 1, accball: 1, cld_bounce: " +
                       std::to_string(c.bounce) + "}");
    EXPECT_EQ(0x1141Fu, u->iMoveQuery.dwKind);
    u->SetSpeed(V(c.vx, c.vy, 0));
    Step(2);
    EXPECT_NEAR(c.x, u->iPos.x / 65536.0, 0.01);
    EXPECT_NEAR(c.y, u->iPos.y / 65536.0, 0.01);
    EXPECT_NEAR(c.sx, u->iSpeed.x / 65536.0, 0.01);
    EXPECT_NEAR(c.sy, u->iSpeed.y / 65536.0, 0.01);
}

const BallCase kBallCases[] = {
    // Head on: (v - 2 (v . n) n) x 0.5 x 0.5.
    {"BouncesBackWithBothFactors", 1, 1, 0, 30.75, 30, -0.25, 0},
    // Along the surface: v - (v . n) n with n = (-1.5, 0.5) / |.|.
    {"SlidesAlongTheSurfaceWithoutBounce", 0, 1, 0.5, 31.25, 31.25, 0.25, 0.75},
};

INSTANTIATE_TEST_SUITE_P(Hits, StoneBallHitTest, ::testing::ValuesIn(kBallCases),
                         [](const ::testing::TestParamInfo<BallCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(StoneUnitTest, FourHitsBetweenTwoObstaclesReportOneCollision) {
    Static("{unit_id: 8, size: 1, pos: [32.5, 30, 0], colidefactor: 1}");
    Static("{unit_id: 9, size: 1, pos: [28.6, 30, 0], colidefactor: 1}");
    ZQXSGameStoneUnit* u =
        Stone("u", "{size: 0.5, pos: [31, 30, 0], frcnfactor: 1, accball: 1, colidefactor: 1,"
                   " move_callbacks: 4}");
    u->SetSpeed(V(1, 0, 0));
    Step();
    // Bounced back and forth four times in the segment: it stays put.
    EXPECT_EQ(Fx(31), u->iPos.x);
    EXPECT_EQ("\"4:8:8\"", Events("u"));
    // Each step reports once, whichever it meets first.
    Step();
    EXPECT_EQ("2", g.Eval("u.events.length"));
}

TEST_F(StoneUnitTest, TriggersEnteredRaiseMoveEventsUntilOneAnswers) {
    Static("{unit_id: 5, size: 1, pos: [32.5, 30, 0], colidemode: 1}");
    Static("{unit_id: 6, size: 1, pos: [32.5, 30.5, 0], colidemode: 1}");
    ZQXSGameStoneUnit* u = Stone("u", "{size: 0.5, pos: [30, 30, 0], frcnfactor: 1, move_callbacks: 12}");
    u->SetSpeed(V(1, 0, 0));
    Step(2);
    // Triggers never stop the unit; both codes were collected.
    EXPECT_EQ(Fx(32), u->iPos.x);
    EXPECT_EQ("\"8:null:5 8:null:6\"", Events("u"));
    EXPECT_EQ(2, game->iMoveEvents.Num());
    // A non-zero answer ends the step's events.
    g.Eval("u.answer = 1; u.events = [];");
    ZQXFXVECTOR back = V(30, 30, 0);
    u->Place(back, 0);
    Step(2);
    EXPECT_EQ("\"8:null:5\"", Events("u"));
}

// ---- As an obstacle ----

class StoneBallTest : public StoneUnitTest {
protected:
    ZQXSGameStoneUnit* a = nullptr;
    ZQXSGameStoneUnit* b = nullptr;
    Resolver resolver;
    ZQColideChecker q;

    void SetUp() override {
        StoneUnitTest::SetUp();
        a = Stone("a", "{unit_id: 7, size: 0.5, pos: [40, 40, 0], accball: 1}");
        b = Stone("b", "{unit_id: 3, size: 1, pos: [30, 30, 0], accball: 1, move_callbacks: 4}");
        // a's move from 2.5 to 1.0 from b's centre, along -x.
        q.dwKind = 0x1141F;
        q.iPos1 = V(32.5, 30, 0);
        q.iPos2 = V(31, 30, 0);
        q.iRadius = Fx(0.5);
        q.lpAsker = a;
        q.lpResolver = &resolver;
        q.iDir = V(-1.5, 0, 0);
        q.iSpeedValue = Fx(1.5);
        q.iMess = kOne;
        q.iAskFactor = kOne / 2;
        q.iFactor = kOne;
    }
};

TEST_F(StoneBallTest, EqualBallsHandTheSpeedAlongTheNormalOn) {
    EXPECT_EQ(1, b->ColideTest(&q));
    EXPECT_EQ(static_cast<ZQXColideResultObj*>(b), q.lpResult);
    // The contact at 1.75 from the centre: n = (1, 0, 0); d = -1.5; q_B =
    // 1.0; scaled by b's factor and, with kind bit 0x10, a's.
    EXPECT_EQ(Parts(V(1, 0, 0)), Parts(q.iNormal));
    EXPECT_EQ(Parts(V(-0.375, 0, 0)), Parts(b->iSpeed));
    EXPECT_EQ(Fx(-1.5), q.iReflect);
    EXPECT_EQ(kOne / 2, q.iFactor);
    EXPECT_EQ(1, resolver.calls);
    EXPECT_EQ("\"4:7:7\"", Events("b"));
    // Without bit 0x10 the restitution input is 1.0.
    b->SetSpeed({0, 0, 0});
    q.dwKind = 0x1140F;
    EXPECT_EQ(1, b->ColideTest(&q));
    EXPECT_EQ(Parts(V(-0.75, 0, 0)), Parts(b->iSpeed));
}

TEST_F(StoneBallTest, BallsWhoseMassesCancelExchangeNothing) {
    b->iMess = -kOne;
    EXPECT_EQ(1, b->ColideTest(&q));
    EXPECT_EQ(Parts(V(0, 0, 0)), Parts(b->iSpeed));
    EXPECT_EQ(0, q.iReflect);
    EXPECT_EQ(1, resolver.calls);
    // Nor does a bullet of cancelling mass push it.
    ZQColideChecker shot;
    shot.dwKind = 0x20007;
    shot.iPos1 = V(33, 30, 0);
    shot.iPos2 = V(30.5, 30, 0);
    shot.iDir = V(-2.5, 0, 0);
    shot.iMess = kOne;
    EXPECT_EQ(1, b->ColideTest(&shot));
    EXPECT_EQ(Parts(V(0, 0, 0)), Parts(b->iSpeed));
}

TEST_F(StoneBallTest, OtherAnswersComeFromTheSphere) {
    // A ball that moves meets a moving asker as a plain sphere: the push.
    b->SetSpeed(V(0.5, 0, 0));
    EXPECT_EQ(1, b->ColideTest(&q));
    // d = (-1.5 - 0.5) . n with n at point A: (1, 0, 0); q_B 1.0, factor 0.5.
    EXPECT_EQ(Parts(V(-0.5, 0, 0)), Parts(b->iSpeed));
    EXPECT_EQ(Fx(-3), q.iReflect); // 2 x (n . a's velocity)
    EXPECT_EQ("\"\"", Events("b"));
    // A bullet's hit pushes it too, writing the normal it was not asked for.
    b->SetSpeed({0, 0, 0});
    ZQColideChecker shot;
    shot.dwKind = 0x20007;
    shot.iPos1 = V(30, 33, 0);
    shot.iPos2 = V(30, 30.5, 0);
    shot.iDir = V(0, -2.5, 0);
    shot.iMess = kOne;
    EXPECT_EQ(1, b->ColideTest(&shot));
    EXPECT_EQ(Parts(V(0, 1, 0)), Parts(shot.iNormal));
    EXPECT_EQ(Parts(V(0, -1.25, 0)), Parts(b->iSpeed));
    // A segment passing beside it is no contact; nor one starting inside.
    q.iPos2 = V(31, 32, 0);
    EXPECT_EQ(0, b->ColideTest(&q));
    b->SetSpeed({0, 0, 0});
    q.iPos1 = V(30.5, 30, 0);
    q.iPos2 = V(30.2, 30, 0);
    EXPECT_EQ(0, b->ColideTest(&q));
}

// ---- Network ----

TEST_F(StoneUnitTest, TheHostSendsItsMoveEveryGapPlusOneSteps) {
    ZQXSGameStoneUnit* u = Stone("u", "{unit_id: 4, pos: [30, 30, 0], frcnfactor: 1}");
    auto* channel = new RecordingChannel();
    ASSERT_EQ(0, game->SetDataChannel(channel));
    channel->Release();
    u->SetSpeed(V(1, 0, 0));
    u->SetDCSyncMove(1, 5);
    Step(5);
    // Not the host: nothing counted.
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_EQ(0, u->iDCSyncCount);
    u->SetNetworkHost(1);
    Step(12);
    ASSERT_EQ(2u, channel->sent.size());
    EXPECT_EQ((std::vector<int>{6, 0x10000002, 4, Fx(41), Fx(30), 0, u->iMoveDit, kOne, 0}), channel->sent[0]);
    EXPECT_EQ(Fx(47), channel->sent[1][3]);
    // Disconnected: the count restarts after the gap, nothing is sent.
    channel->connected = 0;
    Step(8);
    EXPECT_EQ(2u, channel->sent.size());
    EXPECT_EQ(2, u->iDCSyncCount);
    channel->connected = 1;
    Step(4);
    ASSERT_EQ(3u, channel->sent.size());
    // Switching sync on again restarts the count.
    u->SetDCSyncMove(1, 1);
    EXPECT_EQ(0, u->iDCSyncCount);
    Step(2);
    EXPECT_EQ(4u, channel->sent.size());
}

// ---- Description ----

TEST_F(StoneUnitTest, DescriptionKeysAreReadAndMostDeleted) {
    EXPECT_EQ(
        "\"v_frcngap,v_frcnfactor,grv_gap,extra\"",
        g.Eval("var d = {type: 'stone', body_id: 2, accball: 1, cld_bounce: 0, lockz: 0, rotbymove: 3,"
               " size: 2, minspeed: 0.5, max_spf: 4, v_frcngap: [1, 2, 3], v_frcnfactor: [0.1, 0.2, 0.3],"
               " frcngap: 6, frcnfactor: 0.4, move_callbacks: 15, free_z: 1, grv_acc: 0.25, grv_gap: 0.125,"
               " extra: 1}; var s = game.addUnit(d, 1); Object.keys(d).join()"));
    auto* s = dynamic_cast<ZQXSGameStoneUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("s")).get());
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(2, s->iBodyID);
    EXPECT_EQ(1, s->iBall);
    EXPECT_EQ(0, s->iBounce);
    EXPECT_EQ(0, s->iLockZ);
    EXPECT_EQ(Fx(1.5), s->iRollFactor);
    EXPECT_EQ(Fx(0.5), s->iMinSpeed);
    EXPECT_EQ(Fx(4), s->iMaxStep);
    EXPECT_EQ(1, s->iExFrcn);
    EXPECT_EQ(Parts(V(1, 2, 3)), Parts(s->iExFrcnGap));
    EXPECT_EQ(Fx(0.2), s->iExFrcnFactor.y);
    EXPECT_EQ(15, s->iMoveCallbacks);
    EXPECT_EQ(1, s->iFreeZ);
    EXPECT_EQ(Fx(0.25), s->iGravity);
    EXPECT_EQ(Fx(0.125), s->iGravityGap);
    EXPECT_EQ(1, s->iMoveOn);
    EXPECT_EQ(Fx(2), s->iMoveQuery.iRadius);
    EXPECT_EQ(0x1141Fu, s->iMoveQuery.dwKind);
    // Defaults of a unit made without a description's keys.
    ZQXSGameStoneUnit* plain = Stone("plain", "{}");
    EXPECT_EQ(kOne / 2, plain->iColideFactor);
    EXPECT_EQ(1, plain->iLockZ);
    EXPECT_EQ(1, plain->iBounce);
    EXPECT_EQ(655, plain->iMinSpeed);
    EXPECT_EQ(10 * kOne, plain->iMaxStep);
    EXPECT_EQ(5, plain->GetDCSyncMoveFrame());
    EXPECT_EQ(0x1041Fu, plain->iMoveQuery.dwKind);
}

} // namespace stone_unit_test
