// The networked unit in a world of the game fixture: its description
// (the rotation acceleration's derivation), the position messages it
// follows (the 512 floor, the jump, the lead along the sender's motion, cut
// messages), the heading ramp (the cap doubling and the overshoot snap),
// the speed bands and coasting, and the leg animation by move direction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXMath.h"
#include "ZQXSGameNTUnit.h"
#include "ZQXSGameUserUnit.h"
#include "ZQXStream.h"

namespace {

using NT = ZQXSGameNTUnit;

class NTUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQXS3DGame* game = nullptr;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        game = g.InitGame("{type: 'sgame', unitmap: {w: 64, h: 64, cell_w: 8, cell_h: 8}, groups: [{}, {}]}");
        ASSERT_NE(nullptr, game);
    }
    NT* Make(const std::string& name, const std::string& desc) {
        g.Eval("var " + name + " = game.addUnit(Object.assign({type: 'ntmove', map_kind: 'active'}, " + desc +
               "), 1);");
        return dynamic_cast<NT*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get());
    }
    int Deliver(const std::vector<int>& words) {
        ZQXDataBuf* buf = Packet(words);
        const int r = game->ReceiveData(*buf);
        buf->Release();
        return r;
    }
};

TEST_F(NTUnitTest, TheRotationAccelerationIsAQuarterOfTheMaximumUnlessGiven) {
    NT* fresh = NT::Create(game);
    EXPECT_EQ(1310, fresh->GetAccRotSpeed());
    EXPECT_EQ(0, fresh->iMoveOn);
    EXPECT_EQ(ZQXSGameUserUnit::kUserMoveKind, fresh->iMoveQuery.dwKind);
    EXPECT_EQ(nullptr, fresh->GetWarMacTarget());
    EXPECT_EQ(fresh, fresh->GetWarMacOwnerUnit());
    fresh->Release();
    NT* plain = Make("plain", "{pos: [10, 10, 0]}");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(819, plain->GetAccRotSpeed());
    EXPECT_EQ(1, plain->iMoveOn);
    NT* fast = Make("fast", "{pos: [20, 10, 0], dcmove_maxrot: 0.08}");
    EXPECT_EQ(5242, fast->GetMaxRotSpeed());
    EXPECT_EQ(1310, fast->GetAccRotSpeed());
    NT* given = Make("given", "{pos: [30, 10, 0], dcmove_maxrot: 0.08, dcmove_accrot: 0.01, dcmove_gap: 3,"
                              " dcmove_range: 0.1, dcmove_frame: 2, rot2ya: 0.5, leg_ani: {ani: 1}}");
    EXPECT_EQ(655, given->GetAccRotSpeed());
    EXPECT_EQ(3 * kOne, given->iSnapDist);
    EXPECT_EQ(6553, given->iStopDist);
    EXPECT_EQ(2, given->iLeadSteps);
    EXPECT_EQ(kOne / 2, given->iRot2Ya);
    EXPECT_EQ(1, given->iLeg.iOn);
    // Its script object is the stone unit's; the keys read are gone, the
    // leg animation's stays.
    EXPECT_EQ("\"true true true\"",
              g.Eval("(Object.getPrototypeOf(given) === ZQXSGStoneUnit) + ' ' + (given.dcmove_gap === undefined)"
                     " + ' ' + (typeof given.leg_ani == 'object')"));
}

TEST_F(NTUnitTest, AMessageSetsTheTargetLedAlongTheSendersMotion) {
    NT* u = Make("u", "{unit_id: 4, pos: [10, 10, 0]}");
    // Move direction 0, speed 0.1, heading 0.5: five steps of 6553 ahead.
    EXPECT_EQ(1, Deliver({6, 0x20000002, 4, 11 * kOne, 10 * kOne, 0, 0, 6553, kOne / 2}));
    EXPECT_EQ(11 * kOne + 5 * 6553, u->iTgtPos.x);
    EXPECT_EQ(10 * kOne, u->iTgtPos.y);
    EXPECT_EQ(kOne / 2, u->iTgtHead);
    EXPECT_EQ(6553, u->iMoveSpeed);
    EXPECT_EQ(10 * kOne, u->iPos.x); // 1.0 away: no jump
    // A slow sender still gives 512; a fast one its own.
    Deliver({6, 0x20000002, 4, 11 * kOne, 10 * kOne, 0, 0, 100, 0});
    EXPECT_EQ(512, u->iMoveSpeed);
    Deliver({6, 0x20000002, 4, 11 * kOne, 10 * kOne, 0, 0, 70000, 0});
    EXPECT_EQ(70000, u->iMoveSpeed);
    // 3.0 away: placed at once, the heading kept; the target further on.
    const int head = u->GetHeadDit();
    Deliver({6, 0x20000002, 4, 10 * kOne, 13 * kOne, 0, ZQXMath::ATan2(0, kOne), kOne / 10, 0});
    EXPECT_EQ(13 * kOne, u->iPos.y);
    EXPECT_EQ(head, u->GetHeadDit());
    EXPECT_NEAR(13 * kOne + 5 * (kOne / 10), u->iTgtPos.y, 10);
    // A cut message changes nothing; a lead far out saturates.
    Deliver({6, 0x20000002, 4, 0, 0, 0, 0, 0});
    EXPECT_EQ(13 * kOne, u->iPos.y);
    EXPECT_EQ(kOne / 10, u->iMoveSpeed);
    ZQXDataBuf* buf = Packet({u->iPos.x, u->iPos.y, 0, 0, 0x7FFFFFFF, 0});
    u->iLeadSteps = 1000;
    EXPECT_EQ(1, u->HandleNetworkMsg(0x20000002, *buf));
    buf->Release();
    EXPECT_EQ(0x7FFFFFFF, u->iTgtPos.x);
}

struct RampCase {
    const char* name;
    int target;
    std::vector<int> speeds;   // rotation speed after each step
    std::vector<int> headings; // heading after each step
};

class NTUnitRampTest : public NTUnitTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(NTUnitRampTest, TheHeadingRampsAndSnapsAtTheTarget) {
    const RampCase& c = GetParam();
    NT* u = Make("u", "{pos: [10, 10, 0], dcmove_accrot: 0.02}");
    u->iTgtPos = u->iPos;
    u->iTgtHead = c.target;
    std::vector<int> speeds, headings;
    for (size_t i = 0; i < c.speeds.size(); ++i) {
        u->TurnToHeading();
        speeds.push_back(u->GetRotSpeed());
        headings.push_back(u->GetHeadDit());
    }
    EXPECT_EQ(c.speeds, speeds);
    EXPECT_EQ(c.headings, headings);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, NTUnitRampTest,
    ::testing::Values(RampCase{"Left", 6553, {1310, 2620, 3930, 0}, {1310, 3930, 7860, 6553}},
                      RampCase{"Right", -6553, {-1310, -2620, 0}, {-1310, 407844, 405221}},
                      // While d is more than four times the maximum (13104)
                      // the cap doubles to 6552; then the speed falls back.
                      RampCase{"FarCapDoubles",
                               39321,
                               {1310, 2620, 3930, 5240, 6550, 7860, 6550, 0},
                               {1310, 3930, 7860, 13100, 19650, 27510, 34060, 39321}},
                      RampCase{"Still", 0, {0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<RampCase>& i) { return std::string(i.param.name); });

struct BandCase {
    const char* name;
    int dx, dy;            // target offset, raw
    ZQXFXVECTOR speed;     // speed expected
};

class NTUnitBandTest : public NTUnitTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(NTUnitBandTest, TheSpeedFollowsTheBandOfTheDistance) {
    const BandCase& c = GetParam();
    NT* u = Make("u", "{pos: [10, 10, 0], minspeed: 0, dcmove_range: 0.05}");
    u->SetSpeed({1000, -2000, 0});
    u->iMoveSpeed = 13107; // 0.2
    u->iTgtPos = {u->iPos.x + c.dx, u->iPos.y + c.dy, 0};
    u->SpeedToTarget();
    EXPECT_EQ((std::vector<int>{c.speed.x, c.speed.y, c.speed.z}),
              (std::vector<int>{u->iSpeed.x, u->iSpeed.y, u->iSpeed.z}));
}

INSTANTIATE_TEST_SUITE_P(
    Bands, NTUnitBandTest,
    ::testing::Values(BandCase{"OuterBandIsOneAndAHalf", 3 * kOne / 2, 0, {19660, 0, 0}},
                      BandCase{"InnerBandIsTheMoveSpeed", kOne / 2, 0, {13107, 0, 0}},
                      BandCase{"AlongMinusY", 0, -kOne / 2, {0, -13107, 0}},
                      BandCase{"NearCoasts", 2621, 0, {599, -1200, 0}}),
    [](const ::testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });

TEST_F(NTUnitTest, ATargetTooFarAwayIsJumpedTo) {
    NT* u = Make("u", "{pos: [10, 10, 0]}");
    // Before any message the target is the origin: 20.0 away.
    u->SetSpeed({kOne / 10, 0, 0});
    u->Update();
    EXPECT_EQ(0, u->iPos.x);
    EXPECT_EQ(0, u->iPos.y);
    EXPECT_EQ(0, u->GetSpeedValue());
    // With a stop distance below 512 raw an offset whose components are
    // both below 256 raw has no direction: it coasts instead of dividing.
    u->iStopDist = 300;
    u->iTgtPos = {255, 255, 0};
    u->Update();
    EXPECT_EQ(0, u->GetSpeedValue());
}

TEST_F(NTUnitTest, LegsWalkBackwardWhenMovingAgainstTheHeadingAndTurnWhenStanding) {
    NT* u = Make("u", "{pos: [10, 10, 0], minspeed: 0, leg_ani: {ani: 1, frame_walkloop: [10, 50]}}");
    u->iMoveSpeed = kOne / 10;
    u->iHeadDit = 0;
    u->SetSpeed({-kOne / 10, 0, 0}); // moving along -x, facing +x
    u->UpdateLegAni();
    EXPECT_EQ(ZQXSGameLegAni::BACK, u->iLeg.iType);
    EXPECT_EQ(49, u->iLeg.iFrame);
    u->SetSpeed({kOne / 10, 0, 0});
    u->UpdateLegAni();
    EXPECT_EQ(ZQXSGameLegAni::WALK, u->iLeg.iType);
    u->SetSpeed({0, 0, 0});
    u->iRotSpeed = 100;
    u->UpdateLegAni();
    EXPECT_EQ(ZQXSGameLegAni::TURN, u->iLeg.iType);
    u->iRotSpeed = 0;
    u->UpdateLegAni();
    EXPECT_EQ(ZQXSGameLegAni::STOP, u->iLeg.iType);
}

} // namespace
