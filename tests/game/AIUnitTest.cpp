// The AI unit in a world of the game fixture: its aim and steer phases,
// the controls it holds while stopped, aiming at its target (events 64, 8,
// 16 and 128 with their flags, the dead zone, an offset without direction),
// aiming at a position with any aim range, goto arrival (the rough and the
// shifted precise test), steering, the waypoint unit (followed, dead, its
// reference) and the position messages it follows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameHarness.h"
#include "ZQX3DEnv.h"
#include "ZQXMath.h"
#include "ZQXSGameAIUnit.h"
#include "ZQXStream.h"

namespace {

using AI = ZQXSGameAIUnit;

class AIUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQXS3DGame* game = nullptr;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        game = g.InitGame("{type: 'sgame', unitmap: {w: 64, h: 64, cell_w: 8, cell_h: 8},"
                          " groups: [{move: [], attack: [1]}, {}]}");
        ASSERT_NE(nullptr, game);
        g.Eval("var log = [];");
    }
    // An AI unit made by the world from desc (script text), filed active as
    // the global name, with aim phase 0; its events go to the log.
    AI* Make(const std::string& name, const std::string& desc) {
        g.Eval("var " + name + " = game.addUnit(Object.assign({type: 'ai', map_kind: 'active'}, " + desc + "), 1);" +
               name + ".onAIEvent = function (e, u, p, v) { log.push(e + (u ? ':' + u.getUnitID() : '') +"
               " (p === undefined ? '' : ':pos') + (v ? ':' + v : '')); };");
        AI* u = dynamic_cast<AI*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get());
        if (u) u->iAimPhase = 0;
        return u;
    }
    ZQXSGameUnit* Static(const std::string& name, const std::string& desc) {
        g.Eval("var " + name + " = game.addUnit(Object.assign({type: 'static', map_kind: 'active'}, " + desc +
               "), 1);");
        return zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get();
    }
    // The AI's rules (and the movement) at step counter n.
    void At(AI* u, int n) {
        g.layer->iFrameCount = n;
        u->UpdateMove();
    }
    std::string Log() {
        std::string s = g.Eval("log.join(' ')");
        g.Eval("log = [];");
        return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; // without the quotes
    }
    int Deliver(const std::vector<int>& words) {
        ZQXDataBuf* buf = new ZQXDataBuf();
        for (int w : words)
            buf->PackInt(w);
        buf->Rewind();
        const int r = game->ReceiveData(*buf);
        buf->Release();
        return r;
    }
};

TEST_F(AIUnitTest, PhasesAreDrawnFromTheEnvironmentsSeedAndSpreadTheWork) {
    int seed = g.layer->Get3DEnv()->iRandSeed;
    const int first = ZQXMath::Rand(seed), second = ZQXMath::Rand(seed);
    AI* a = AI::Create(game);
    AI* b = AI::Create(game);
    EXPECT_EQ(first, a->iAimPhase);
    EXPECT_EQ(second, b->iAimPhase);
    EXPECT_EQ(seed, g.layer->Get3DEnv()->iRandSeed);
    a->iAimPhase = 5;
    std::vector<int> aims, steers;
    for (int n = 0; n < 24; ++n) {
        g.layer->iFrameCount = n;
        if (a->IsAimStep()) aims.push_back(n);
        if (a->IsSteerStep()) steers.push_back(n);
    }
    EXPECT_EQ((std::vector<int>{1, 5, 9, 13, 17, 21}), aims);
    EXPECT_EQ((std::vector<int>{5, 13, 21}), steers);
    a->Release();
    b->Release();
}

TEST_F(AIUnitTest, AConfiguredUnitHoldsStillWithStopFriction) {
    AI* u = Make("u", "{pos: [10, 10, 0], frcn_stop: 0.5, rot_acc: 0.02}");
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    EXPECT_EQ(10 * kOne, u->iGotoPos.x);
    u->iEngine.SetPowerLevel(kOne);
    u->SetTgtRotSpeed(kOne);
    At(u, 0);
    EXPECT_EQ(0, u->iEngine.GetPowerLevel());
    EXPECT_EQ(kOne / 2, u->GetFrcnFactor());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    EXPECT_EQ(3 * 1310, u->GetAccRotSpeed());
    // The keys it read are gone from its script object.
    EXPECT_EQ("true", g.Eval("u.frcn_stop === undefined && u.rot_acc === undefined"));
}

TEST_F(AIUnitTest, AimingReportsRangeAndConeOnceEachOnAimSteps) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    ZQXSGameUnit* t = Static("t", "{unit_id: 7, pos: [18, 11, 0], size: 0.5}");
    ASSERT_NE(nullptr, t);
    u->SetTarget(t);
    u->AimTarget();
    At(u, 1); // no aim step: the controls only
    EXPECT_EQ("", Log());
    EXPECT_EQ(0, u->IsTargetInRange());
    for (int n = 0; n < 12; n += 4)
        At(u, n);
    EXPECT_EQ("64:7 8:7", Log());
    EXPECT_EQ(1, u->IsAimed());
    EXPECT_EQ(1, u->IsTargetInRange());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    // Off to the side (cross < 0: turning left, +turn speed): the cone is left.
    t->iPos = {10 * kOne, 16 * kOne, 0};
    At(u, 12);
    EXPECT_EQ("16:7", Log());
    EXPECT_EQ(6553, u->GetTgtRotSpeed());
    EXPECT_EQ(0, u->IsAimed());
    // To the right: turning right.
    t->iPos = {10 * kOne, 4 * kOne, 0};
    At(u, 16);
    EXPECT_EQ(-6553, u->GetTgtRotSpeed());
    EXPECT_EQ("", Log());
    // Rough distance 12.0: 128 on every aim step, the in-range flag kept.
    t->iPos = {22 * kOne, 10 * kOne, 0};
    At(u, 20);
    At(u, 21);
    At(u, 24);
    EXPECT_EQ("128:7 128:7", Log());
    EXPECT_EQ(1, u->IsTargetInRange());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    // 0.005 away (327 + 0 raw): neither aimed at nor reported.
    t->iPos = {10 * kOne + 327, 10 * kOne, 0};
    u->SetTgtRotSpeed(kOne);
    At(u, 28);
    EXPECT_EQ("", Log());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    EXPECT_EQ(0, u->IsAimed());
    // Without a target: no turning, no event.
    u->SetTarget(nullptr);
    u->SetTgtRotSpeed(kOne);
    At(u, 32);
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    EXPECT_EQ("", Log());
}

// The dead zone ends at 499 raw: a target 499 away is neither turned to nor
// reported; 500 away (to the left, outside the cone) is.
TEST_F(AIUnitTest, TheAimDeadZoneEndsAt499Raw) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    ZQXSGameUnit* t = Static("t", "{unit_id: 7, pos: [10, 10, 0], size: 0.5}");
    u->SetTarget(t);
    u->AimTarget();
    t->iPos = {10 * kOne, 10 * kOne + 499, 0};
    u->SetTgtRotSpeed(kOne);
    At(u, 0);
    EXPECT_EQ("", Log());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    EXPECT_EQ(0, u->IsTargetInRange());
    t->iPos = {10 * kOne, 10 * kOne + 500, 0};
    At(u, 4);
    EXPECT_EQ("64:7", Log());
    EXPECT_EQ(6553, u->GetTgtRotSpeed());
}

TEST_F(AIUnitTest, AnOffsetWithoutDirectionCountsAsAimed) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    ZQXSGameUnit* t = Static("t", "{unit_id: 7, pos: [10, 10, 0], size: 0.5}");
    // 255 + 255 raw: past the dead zone, but both squares vanish in 16.16.
    t->iPos = {10 * kOne + 255, 10 * kOne - 255, 0};
    u->SetTarget(t);
    u->SetAutoAim(kOne); // mode 0 with auto-aim aims as mode 2
    At(u, 0);
    EXPECT_EQ("64:7 8:7", Log());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
}

struct AimPosCase {
    const char* name;
    int range;
    int dx, dy;     // the aim position's offset, raw
    int turn;       // expected target rotation speed
};

class AIUnitAimPosTest : public AIUnitTest, public ::testing::WithParamInterface<AimPosCase> {};

TEST_P(AIUnitAimPosTest, AimsAtAPositionWithAnyRangeAndRaisesNothing) {
    const AimPosCase& c = GetParam();
    AI* u = Make("u", "{pos: [100, 100, 0]}");
    u->SetAimRange(c.range);
    u->AimPos({100 * kOne + c.dx, 100 * kOne + c.dy, 0});
    u->SetTgtRotSpeed(12345);
    At(u, 0);
    EXPECT_EQ(c.turn, u->GetTgtRotSpeed());
    EXPECT_EQ(0, u->IsAimed());
    EXPECT_EQ("", Log());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AIUnitAimPosTest,
    ::testing::Values(AimPosCase{"Ahead", 10 * kOne, 50 * kOne, 0, 0}, AimPosCase{"LeftFarOut", 10 * kOne, 0, 50 * kOne, 6553},
                      AimPosCase{"RightFarOut", 10 * kOne, 0, -50 * kOne, -6553},
                      AimPosCase{"NegativeRangeEndsAtZero", -5, 0, 50 * kOne, 0},
                      AimPosCase{"ZeroRange", 0, -3 * kOne, 7 * kOne, 0},
                      AimPosCase{"TinyRangeHalvesBelowAComponent", 300, 4 * kOne, 20 * kOne, 0},
                      AimPosCase{"DeadZone", 10 * kOne, 400, 99, 0},
                      AimPosCase{"JustPastTheDeadZone", 10 * kOne, 0, 500, 6553}),
    [](const ::testing::TestParamInfo<AimPosCase>& i) { return std::string(i.param.name); });

TEST_F(AIUnitTest, GotoArrivesByTheRoughTestOnAnyStep) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    u->iEngine.SetPowerLevel(kOne);
    u->GotoPoint({11 * kOne + kOne / 2, 10 * kOne + 26214, 0}, 2 * kOne); // 1.5 + 0.4 < 2.0
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    At(u, 3);
    EXPECT_EQ("1", Log());
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    EXPECT_EQ(0, u->iEngine.GetPowerLevel());
    EXPECT_EQ(52428, u->GetFrcnFactor());
}

TEST_F(AIUnitTest, GotoArrivesByTheShiftedPreciseTestOnlyOnSteerSteps) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    u->GotoPoint({160 * kOne, 10 * kOne, 0}, 100 * kOne);
    for (int n = 1; n < 8; ++n)
        At(u, n);
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    EXPECT_EQ("", Log());
    At(u, 8);
    EXPECT_EQ("1", Log());
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    // Two scalings (1600.0 to 400.0 to 100.0, shift 4): 16 x 10000.0 is not
    // below 300.0 x 300.0, so the unit drives on.
    u->GotoPoint({u->iPos.x + 1600 * kOne, u->iPos.y, 0}, 300 * kOne);
    At(u, 16);
    EXPECT_EQ("", Log());
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    // A point without direction (255, 255 raw) beyond a tiny goto distance
    // is reached, not divided by.
    u->GotoPoint({u->iPos.x + 255, u->iPos.y + 255, 0}, 300);
    At(u, 0);
    EXPECT_EQ("1", Log());
}

TEST_F(AIUnitTest, SteeringDrivesAheadAndTurnsWithTurningFriction) {
    AI* u = Make("u", "{pos: [10, 10, 0], power_move: 2, rot_acc: 0.02}");
    u->GotoPoint({40 * kOne, 10 * kOne, 0}, 2 * kOne);
    At(u, 0);
    EXPECT_EQ(2 * kOne, u->iEngine.GetPowerLevel());
    EXPECT_EQ(62259, u->GetFrcnFactor());
    EXPECT_EQ(0, u->GetTgtRotSpeed());
    // Behind and to the left: turn left, with 0.5 x 0.95 friction.
    u->GotoPoint({0, 20 * kOne, 0}, 2 * kOne);
    u->SetAccRotSpeed(1);
    At(u, 8);
    EXPECT_EQ(6553, u->GetTgtRotSpeed());
    EXPECT_EQ(3 * 1310, u->GetAccRotSpeed());
    EXPECT_EQ((32768 * 62259) >> 16, u->GetFrcnFactor());
    // Between steer steps the controls stay.
    u->GotoPoint({0, -20 * kOne, 0}, 2 * kOne);
    At(u, 9);
    EXPECT_EQ(6553, u->GetTgtRotSpeed());
    At(u, 16);
    EXPECT_EQ(-6553, u->GetTgtRotSpeed());
}

TEST_F(AIUnitTest, AHandlerThatCommandsOnArrivalKeepsTheUnitDriving) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    g.Eval("u.onAIEvent = function (e) { log.push(e); if (e == ZQXSGAIUnit.WPARRIVED && log.length < 2) {"
           " u.gotoPoint([30, 10, 0], 1); return 1; } return 0; };");
    u->GotoPoint({10 * kOne + 100, 10 * kOne, 0}, 2 * kOne);
    u->iEngine.SetPowerLevel(kOne);
    At(u, 0);
    EXPECT_EQ("1", Log());
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    EXPECT_EQ(30 * kOne, u->iGotoPos.x);
    EXPECT_EQ(kOne, u->iEngine.GetPowerLevel());
    EXPECT_EQ(kOne, u->iGotoDist);
}

TEST_F(AIUnitTest, AWaypointUnitIsFollowedHeldAndLostWhenItDies) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    ZQXSGameUnit* w = Static("w", "{unit_id: 3, pos: [30, 10, 0], size: 0.5}");
    const int refs = w->iRefCount;
    u->GotoUnit(w, kOne);
    EXPECT_EQ(refs + 1, w->iRefCount);
    EXPECT_EQ(30 * kOne, u->iGotoPos.x);
    w->iPos.y = 20 * kOne;
    At(u, 1);
    EXPECT_EQ(20 * kOne, u->iGotoPos.y);
    u->GotoUnit(nullptr, kOne);
    EXPECT_EQ(w, u->lpWayPoint);
    u->iEngine.SetPowerLevel(kOne);
    w->iDead = 1;
    At(u, 2);
    EXPECT_EQ("4", Log());
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    EXPECT_EQ(nullptr, u->lpWayPoint);
    EXPECT_EQ(refs, w->iRefCount);
    EXPECT_EQ(0, u->iEngine.GetPowerLevel());
    // A goto to a point lets the waypoint go as well.
    w->iDead = 0;
    u->GotoUnit(w, kOne);
    u->GotoPoint({0, 0, 0}, kOne);
    EXPECT_EQ(refs, w->iRefCount);
}

TEST_F(AIUnitTest, ALostTargetRaisesOnTargetLostThenTargetLost) {
    AI* u = Make("u", "{pos: [10, 10, 0]}");
    ZQXSGameUnit* t = Static("t", "{unit_id: 7, pos: [18, 10, 0], size: 0.5}");
    g.Eval("u.onTargetLost = function () { log.push('lost'); };");
    u->SetTarget(t);
    u->AimTarget();
    At(u, 0);
    EXPECT_EQ("64:7 8:7", Log());
    u->SetTarget(t); // flags cleared
    EXPECT_EQ(0, u->IsAimed());
    EXPECT_EQ(0, u->IsTargetInRange());
    t->SetCrashed(1);
    EXPECT_EQ("lost 256", Log());
    EXPECT_EQ(AI::MODE_AIMTARGET, u->iMode);
}

TEST_F(AIUnitTest, APositionMessagePlacesAFarUnitAndDrivesFiveStepsAhead) {
    AI* u = Make("u", "{unit_id: 4, pos: [10, 10, 0]}");
    // 3.0 away (above the 2.0 gap): placed facing along (vx, vy).
    EXPECT_EQ(1, Deliver({6, 0x20000002, 4, 13 * kOne, 10 * kOne, 0, 0, kOne / 10, 0}));
    EXPECT_EQ(13 * kOne, u->iPos.x);
    EXPECT_EQ(ZQXMath::ATan2(0, kOne / 10), u->GetHeadDit());
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    EXPECT_EQ(10 * kOne + 5 * (kOne / 10), u->iGotoPos.y);
    EXPECT_EQ(32768, u->iGotoDist);
    // Near: not placed, the goto renewed.
    EXPECT_EQ(1, Deliver({6, 0x20000002, 4, 14 * kOne, 10 * kOne, 0, kOne / 5, 0, 0}));
    EXPECT_EQ(13 * kOne, u->iPos.x);
    EXPECT_EQ(14 * kOne + 5 * (kOne / 5), u->iGotoPos.x);
    // A cut message is taken and changes nothing; a far extrapolation
    // saturates.
    ZQXDataBuf* cut = new ZQXDataBuf();
    for (int w : {0, 0, 0, 0, 0})
        cut->PackInt(w);
    cut->Rewind();
    EXPECT_EQ(1, u->HandleNetworkMsg(0x20000002, *cut));
    cut->Release();
    Deliver({6, 0x20000002, 4, 0, 0, 0, 0, 0});
    EXPECT_EQ(14 * kOne + 5 * (kOne / 5), u->iGotoPos.x);
    EXPECT_EQ(13 * kOne, u->iPos.x);
    ZQXDataBuf* buf = new ZQXDataBuf();
    for (int w : {0x7FFF0000, 10 * kOne, 0, 0x40000000, 0, 0})
        buf->PackInt(w);
    buf->Rewind();
    EXPECT_EQ(1, u->HandleNetworkMsg(0x20000002, *buf));
    buf->Release();
    EXPECT_EQ(0x7FFFFFFF, u->iGotoPos.x);
    // Other messages are the game unit's.
    EXPECT_EQ(1, Deliver({6, 0x20000001, 4, 20 * kOne, 20 * kOne, 0, 0}));
    EXPECT_EQ(20 * kOne, u->iPos.x);
}

TEST_F(AIUnitTest, DrivingThroughItsEngineItReachesThePointAndStops) {
    AI* u = Make("u", "{pos: [10, 10, 0], size: 0.5, power2acc: 0.002, frcnfactor: 0.5, engine: {gears: [{}]}}");
    u->GotoPoint({10 * kOne, 14 * kOne, 0}, kOne);
    for (int n = 0; n < 120; ++n) {
        g.layer->iFrameCount = n;
        u->Update();
    }
    EXPECT_EQ("1", Log());
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    EXPECT_EQ(0, u->iSpeedValue);
    EXPECT_NEAR(10.0, u->iPos.x / double(kOne), 0.5);
    EXPECT_NEAR(15.0, u->iPos.y / double(kOne), 1.5);
}

} // namespace
