// The tower unit: its description keys, tracking and locking a target
// (mode 0: the ramp, braking, aim and lock events, the dead zone, out of
// range), the script speed (mode 1) and the angle limit, the network angle
// (mode 2), the angle set by scripts, the lock calls and a lost target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "TowerFixture.h"

namespace {

using TowerTest = TowerFixture;

// The first list pins a new tower's values in 16.16, where 65536 is 1.0: the aim threshold 65208
// is about 0.995 and the lock range 655360 is 10.0. The last list shows that fractions are cut,
// not rounded (0.02 * 65536 = 1310.72 gives 1310), and that a key absent from the description
// leaves its field alone, as iMaxRotSpeed stays 3276.
TEST_F(TowerTest, DefaultsAndDescriptionKeys) {
    EXPECT_EQ((std::vector<int>{0, 65208, 655360, 0, 3276, 655, 5, 3276}),
              (std::vector<int>{tower->iRotMode, tower->iAimedAngle, tower->iLockRange, tower->iAngleLimit,
                                tower->iMaxRotSpeed, tower->iAccRotSpeed, tower->iSyncFrameGap, tower->iSyncAngleGap}));
    // applyFrom answers 0 and takes the keys it knows off the description, so rot_acc_speed reads
    // undefined afterwards, and so does weapons although it was null. A key it does not know, such
    // as other, stays.
    EXPECT_EQ("\"0 undefined undefined left\"",
              g.Eval("var d = {rot_acc_speed: 0.02, lock_range: 20, angle_aimed: 0.5, angle_limit: 1, rot_mode: 2,"
                     " weapons: null, ammos: undefined, other: 'left'};"
                     " tower.applyFrom(d) + ' ' + d.rot_acc_speed + ' ' + d.weapons + ' ' + d.other"));
    EXPECT_EQ((std::vector<int>{2, 32768, 20 * kOne, kOne, 3276, 1310}),
              (std::vector<int>{tower->iRotMode, tower->iAimedAngle, tower->iLockRange, tower->iAngleLimit,
                                tower->iMaxRotSpeed, tower->iAccRotSpeed}));
}

TEST_F(TowerTest, ATargetInsideTheDeadZoneChangesNothing) {
    Aim(131, 131); // |dx| + |dy| = 262
    // Odd values on purpose: neither the ramp nor a new target speed could leave 100 and 7
    // standing, so a step that did any work would show.
    tower->iCurRotSpeed = 100;
    tower->iTgtRotSpeed = 7;
    father->Update();
    EXPECT_EQ("\"\"", Events());
    EXPECT_EQ(100, tower->iCurRotSpeed);
    EXPECT_EQ(7, tower->iTgtRotSpeed);
    EXPECT_EQ(0, tower->iCurAngle);
    EXPECT_EQ(0, tower->iLocked);
}

TEST_F(TowerTest, ATargetTooNearForADirectionLocksAndStepsNoFurther) {
    // 255 * 255 = 65025 is below 65536, so the 16.16 square is 0 and the offset has no usable
    // length. 255 is the largest offset for which this holds.
    Aim(255, 255); // |dx| + |dy| = 510, but each square rounds to 0
    tower->iCurRotSpeed = 100;
    father->Update();
    EXPECT_EQ("\"2\"", Events());
    EXPECT_EQ(100, tower->iCurRotSpeed);
    EXPECT_EQ(0, tower->iCurAngle);
}

TEST_F(TowerTest, ATargetStraightAheadLocksAndAimsAtOnce) {
    Aim(5 * kOne, 0);
    father->Update();
    // Lock (2) comes before aimed (0), both within one step. Events() empties the record as it
    // reads it, so the empty answer after the second step means that neither event repeats while
    // the state holds.
    EXPECT_EQ("\"2,0\"", Events());
    EXPECT_EQ(0, tower->iCurRotSpeed);
    father->Update();
    EXPECT_EQ("\"\"", Events());
}

TEST_F(TowerTest, ATargetToTheLeftRampsUpAimsAndBrakesFourTimesAsHard) {
    Aim(0, 5 * kOne);
    std::vector<int> speeds;
    std::string events;
    int aimedAt = -1;
    // Runs two steps past the aim event so that speeds[aimedAt + 1] exists; the cap of 200 ends
    // the loop if the turret never aims.
    for (int step = 0; step < 200 && (aimedAt < 0 || step < aimedAt + 3); ++step) {
        father->Update();
        speeds.push_back(tower->iCurRotSpeed);
        const std::string e = Events();
        if (e == "\"0\"") aimedAt = step;
        if (step == 0) {
            EXPECT_EQ("\"2\"", e);
            EXPECT_EQ(3276, tower->iTgtRotSpeed);
        }
    }
    // Must stay an ASSERT: it guards the indexing below against aimedAt = -1, and it puts the step
    // before the aim event after the six-step ramp, so braking starts from full speed.
    ASSERT_GT(aimedAt, 6);
    // Each step adds 655 until the maximum cuts the last one: 3275 + 655 is held at 3276.
    EXPECT_EQ((std::vector<int>{655, 1310, 1965, 2620, 3275, 3276}), std::vector<int>(speeds.begin(), speeds.begin() + 6));
    const int before = speeds[aimedAt - 1];
    EXPECT_EQ(3276, before);
    // Braking takes 4 * 655 = 2620 a step: 3276 falls to 656, and as 656 is less than another 2620
    // the next step ends at 0 instead of reversing.
    EXPECT_EQ(before - 2620, speeds[aimedAt]);
    EXPECT_EQ(0, speeds[aimedAt + 1]);
    // Pointing at the target within the aim threshold.
    ZQXFXMATRIX w;
    tower->lpSubNode->GetWorldTM(w);
    // The target lies along +y, so the y part of the turret's x axis is the cosine of the angle
    // left between them, compared with the default iAimedAngle.
    EXPECT_GT(w.m[1], 65208);
}

TEST_F(TowerTest, ATargetToTheRightTurnsTheOtherWay) {
    Aim(0, -5 * kOne);
    father->Update();
    EXPECT_EQ(-3276, tower->iTgtRotSpeed);
    EXPECT_EQ(-655, tower->iCurRotSpeed);
    father->Update();
    EXPECT_EQ(-1310, tower->iCurRotSpeed);
    EXPECT_LT(tower->iCurAngle, 0);
}

TEST_F(TowerTest, OutOfRangeWhileLockedIsOneEventAndFreezesTheTurret) {
    Aim(0, 5 * kOne);
    father->Update();
    EXPECT_EQ("\"2\"", Events());
    // 12.0 is beyond the default lock range of 10.0.
    ZQXFXVECTOR far = {12 * kOne, 0, 0};
    target->Place(far, 0);
    const int speed = tower->iCurRotSpeed, angle = tower->iCurAngle;
    for (int i = 0; i < 3; ++i)
        father->Update();
    EXPECT_EQ("\"3\"", Events());
    EXPECT_EQ(0, tower->iLocked);
    EXPECT_EQ(0, tower->iTgtRotSpeed);
    // Only the target speed is cleared. The current speed keeps its value but no longer moves the
    // angle, so there is no braking out of range.
    EXPECT_EQ(speed, tower->iCurRotSpeed);
    EXPECT_EQ(angle, tower->iCurAngle);
}

TEST_F(TowerTest, LockedWithoutATargetIsAnIdleStep) {
    EXPECT_EQ("0", g.Eval("tower.lockOnTgt(null)"));
    EXPECT_EQ("null", g.Eval("tower.getTarget()"));
    // Locking on null still raises the lock flag, so the step has to cope with iLocked = 1 and no
    // target.
    EXPECT_EQ(1, tower->iLocked);
    tower->iCurRotSpeed = 50;
    father->Update();
    EXPECT_EQ(50, tower->iCurRotSpeed);
    EXPECT_EQ(0, tower->iCurAngle);
    EXPECT_EQ("\"\"", Events());
}

TEST_F(TowerTest, ALostTargetIsEventFourAndStopsTheTurn) {
    Aim(0, 5 * kOne);
    father->Update();
    // Drops the lock event, so that the next read holds only what the crash causes.
    Events();
    target->SetCrashed(1);
    // The event arrives inside SetCrashed, with no father->Update() between. Unlike going out of
    // range, losing the target leaves iLocked at 1.
    EXPECT_EQ("\"4\"", Events());
    EXPECT_EQ(0, tower->iTgtRotSpeed);
    EXPECT_EQ(nullptr, tower->GetTarget());
    EXPECT_EQ(1, tower->iLocked);
    // A crashed unit is not chased again.
    EXPECT_EQ("0", g.Eval("tower.lockOnTgt(target)"));
    EXPECT_EQ(nullptr, tower->GetTarget());
}

// The father's model drawn at another scale scales the turret's world axes
// with it; the turret still aims as it does at scale 1.
struct ScaleCase {
    const char* name;
    int scale; // 16.16
};

class TowerScaleTest : public TowerTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void Scale(int s) {
        model->SetObjTM(ZQX3DMath::ScaleMatrix(s, s, s));
        model->Transform(1);
    }
    // Steps from rest (angle 0) until event 0 with the target at (x, y);
    // -1 when it never aims.
    int StepsToAim(int x, int y) {
        // SetCurAngle subtracts pi (205887 in 16.16), so this sets the angle to 0. The speeds and
        // the aimed flag are cleared too, since one test calls this several times and a leftover
        // would change the count.
        tower->SetCurAngle(205887);
        tower->iCurRotSpeed = tower->iTgtRotSpeed = 0;
        tower->iAimed = 0;
        Aim(x, y);
        Events();
        for (int step = 1; step <= 200; ++step) {
            father->Update();
            // Searches for the digit instead of comparing the whole text, because a target
            // straight ahead gives lock and aim together as "2,0".
            if (Events().find('0') != std::string::npos) return step;
        }
        return -1;
    }
};

TEST_P(TowerScaleTest, AimsAsAtScaleOne) {
    // Measured before Scale(), as the reference for the same three targets afterwards. The two
    // asserts keep a run that never aims (-1) from passing as a match for ahead and left.
    const int ahead = StepsToAim(5 * kOne, 0), left = StepsToAim(0, 5 * kOne), behind = StepsToAim(-3 * kOne, kOne);
    ASSERT_EQ(1, ahead);
    ASSERT_GT(left, 6);
    Scale(GetParam().scale);
    EXPECT_EQ(ahead, StepsToAim(5 * kOne, 0));
    EXPECT_EQ(left, StepsToAim(0, 5 * kOne));
    EXPECT_EQ(behind, StepsToAim(-3 * kOne, kOne));
}

INSTANTIATE_TEST_SUITE_P(Scales, TowerScaleTest,
                         ::testing::Values(ScaleCase{"Half", kOne / 2}, ScaleCase{"Double", 2 * kOne},
                                           ScaleCase{"Tenfold", 10 * kOne}),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

struct LimitCase {
    const char* name;
    // Used as both current and target speed, so the ramp has nothing to change.
    int speed;
    int start;
    int expect;
};

class TowerLimitTest : public TowerTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TowerLimitTest, ModeOneStaysWithinTheAngleLimit) {
    tower->iAngleLimit = kOne;
    tower->iRotMode = 1;
    tower->iCurAngle = GetParam().start;
    tower->iCurRotSpeed = tower->iTgtRotSpeed = GetParam().speed;
    for (int i = 0; i < 40; ++i) {
        father->Update();
        // Checked after every step, so an overshoot that a later step pulls back still fails. The
        // third case starts 10 short of the limit and crosses it at once: -65526 - 4464 = -69990,
        // held at -65536.
        ASSERT_GE(tower->iCurAngle, -kOne);
        ASSERT_LE(tower->iCurAngle, kOne);
    }
    EXPECT_EQ(GetParam().expect, tower->iCurAngle);
}

INSTANTIATE_TEST_SUITE_P(Limits, TowerLimitTest,
                         ::testing::Values(LimitCase{"Up", 20000, 0, kOne}, LimitCase{"Down", -20000, 0, -kOne},
                                           LimitCase{"DownPastMinus70000", -4464, -65536 + 10, -kOne}),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

TEST_F(TowerTest, ModeOneRampsWithoutExtraBraking) {
    tower->iRotMode = 1;
    tower->iCurRotSpeed = 3276;
    tower->iTgtRotSpeed = 0;
    father->Update();
    // Slows by the plain 655 to 2621, where mode 0 would brake by 2620. The angle equals the new
    // speed, so the speed is changed before it is added to the angle.
    EXPECT_EQ(3276 - 655, tower->iCurRotSpeed);
    EXPECT_EQ(3276 - 655, tower->iCurAngle);
    EXPECT_EQ("\"\"", Events());
}

struct AngleCase {
    int in;
    int out;
};

TEST_F(TowerTest, SetCurAngleShiftsByMinusPi) {
    // Input is first brought into one turn of 411774: -10 becomes 411764, less 205887 gives
    // 205877, and three full turns plus 5 count as 5.
    for (const AngleCase& c : {AngleCase{0, -205887}, AngleCase{205887, 0}, AngleCase{-10, 205877},
                               AngleCase{411774 * 3 + 5, 5 - 205887}}) {
        tower->SetCurAngle(c.in);
        EXPECT_EQ(c.out, tower->iCurAngle) << c.in;
    }
    // Shown on the sub-node.
    tower->SetCurAngle(205887 + 102943); // a quarter turn after the shift
    ZQXFXMATRIX w;
    tower->lpSubNode->GetWorldTM(w);
    EXPECT_NEAR(0, w.m[0], 64);
    EXPECT_NEAR(std::abs(w.m[1]), kOne, 64);
    // The script getter returns the stored, shifted angle, so it does not give back what the
    // setter was passed.
    EXPECT_EQ("-205887", g.Eval("tower.setCurAngle(0); tower.getCurAngle()"));
}

struct FollowCase {
    const char* name;
    int max;
    int target;
    int speed;
    int angle;
};

class TowerFollowTest : public TowerTest, public ::testing::WithParamInterface<FollowCase> {};

// From angle 0, a target of 400000 is nearer backwards: 400000 - 411774 = -11774. A rest within
// the maximum is halved (-5887 with 20000); a larger one turns at the maximum (-3276). The target
// -11774 is the same direction as 400000 and gives the same step.
TEST_P(TowerFollowTest, ModeTwoTurnsTheShortWayWithinTheMaximum) {
    tower->iRotMode = 2;
    tower->iMaxRotSpeed = GetParam().max;
    tower->iTgtRotAng = GetParam().target;
    father->Update();
    EXPECT_EQ(GetParam().speed, tower->iCurRotSpeed);
    EXPECT_EQ(GetParam().angle, tower->iCurAngle);
}

INSTANTIATE_TEST_SUITE_P(
    Follow, TowerFollowTest,
    ::testing::Values(FollowCase{"HalfTheRestBackwards", 20000, 400000, -5887, -5887},
                      FollowCase{"AtMostTheMaximumBackwards", 3276, 400000, -3276, -3276},
                      FollowCase{"NegativeTargetNormalised", 20000, -11774, -5887, -5887},
                      FollowCase{"Forwards", 3276, 100000, 3276, 3276}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.name); });

TEST_F(TowerTest, ModeTwoRunsAtTheMaximumThenHalvesTheRest) {
    tower->iRotMode = 2;
    tower->iTgtRotAng = 100000;
    int steps = 0;
    // The maximum applies while the whole rest, not its half, exceeds it: after 29 steps 4996 is
    // left and the turret still turns 3276, though half would be 2498.
    while (100000 - tower->iCurAngle > 3276 && steps < 100) {
        father->Update();
        ASSERT_EQ(3276, tower->iCurRotSpeed);
        ++steps;
    }
    // 30 steps cover 98280 and leave 1720; the next two steps then turn 860 and 430.
    EXPECT_EQ(100000 / 3276, steps);
    const int rest = 100000 - tower->iCurAngle;
    father->Update();
    EXPECT_EQ(rest >> 1, tower->iCurRotSpeed);
    father->Update();
    EXPECT_EQ((rest - (rest >> 1)) >> 1, tower->iCurRotSpeed);
}

} // namespace
