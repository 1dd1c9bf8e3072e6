// Weapons: the cadence of shots, bursts and clip reloads step by step, the
// traced mode's refusals, the EVENT_SHOOT answer, stores feeding weapons,
// the muzzle node and a world without bullets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WeaponFixture.h"

namespace weapon_test {

using namespace weaponfix;
using Steps = std::vector<int>;

// steps is how long the weapon runs with its fire on, and fired lists the steps, counted from 1,
// at which a shot came out.
struct CadenceCase {
    const char* name;
    const char* keys;
    int steps;
    Steps fired;
    const char* log; // "step:event:tag" of LASTBURST (callbacks 1)
    int fireOnAfter;
};

// GoogleTest finds this by the argument's type and prints the case name on a failure, where it
// would otherwise dump the raw bytes of the struct.
void PrintTo(const CadenceCase& c, std::ostream* os) {
    *os << c.name;
}

class WeaponCadenceTest : public WeaponFixture, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(WeaponCadenceTest, FiresAtTheTabledSteps) {
    const CadenceCase& c = GetParam();
    Start();
    // The flag is added to each case's keys, so the log holds LASTBURST and no other event.
    ZQXSGameWeapon* w = Weapon(std::string(c.keys) + ", callbacks: 1");
    ASSERT_NE(nullptr, w);
    w->FireOn(0);
    EXPECT_EQ(c.fired, Run(c.steps));
    EXPECT_EQ(c.log, Log());
    EXPECT_EQ(c.fireOnAfter, w->iFireOn);
    for (const Shot& s : Bullets()->shots)
        EXPECT_EQ("plain", s.mode);
}

// A countdown of n keeps n steps silent: with burst_lag 10 the shot at step 1 is followed by one
// at 12. In ShotIntervalOne the first shot ends a burst with no pause, hence step 2, and then the
// interval of 1 gives 4, 6 and 8. A shot that starts a reload reports no LASTBURST, so the clip
// case logs 7 and 14 but not 1, 8 and 15.
const CadenceCase kCadence[] = {
    // Shots left starts at 0: the first shot ends a burst; three steps
    // between shots of a burst, eleven after one.
    {"BurstOfThreeFullAuto", "burst_num: 3, burst_time: 2, burst_lag: 10", 36, {1, 12, 15, 18, 29, 32, 35},
     "1:1:0 18:1:0 35:1:0", 1},
    {"FullAutoOffStopsAfterTheFirstBurst", "burst_num: 3, burst_time: 2, burst_lag: 10, full_auto: 0", 36, {1},
     "1:1:0", 0},
    {"BurstSizeZeroSpacesShotsByThePause", "burst_lag: 3", 14, {1, 5, 9, 13}, "1:1:0 5:1:0 9:1:0 13:1:0", 1},
    {"NoCountdownsFireEveryStep", "burst_num: 2", 4, {1, 2, 3, 4}, "1:1:0 3:1:0", 1},
    {"ShotIntervalOneGivesEveryOtherStep", "burst_num: 100, burst_time: 1", 8, {1, 2, 4, 6, 8}, "1:1:0", 1},
    // A clip that was never loaded fires and starts its reload; a reload
    // of five keeps five steps silent.
    {"ClipOfTwoReloadsForFiveSteps", "clip_num: 2, clip_time: 5", 15, {1, 7, 8, 14, 15}, "7:1:0 14:1:0", 1},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, WeaponCadenceTest, ::testing::ValuesIn(kCadence),
                         [](const ::testing::TestParamInfo<CadenceCase>& i) { return std::string(i.param.name); });

class WeaponTest : public WeaponFixture {};

TEST_F(WeaponTest, ClipReloadShowsInTheGameValuesAndCanFire) {
    Start();
    ZQXSGameWeapon* w = Weapon("clip_num: 2, clip_time: 5, burst_lag: 1");
    EXPECT_EQ(1, w->IsCanFire()); // fire off, nothing counting
    w->FireOn(0);
    EXPECT_EQ(Steps{1}, Run(1));
    // Value 0 is the rounds in the clip out of clip_num, value 2 the reload countdown out of
    // clip_time, both in 16.16; index 3 has no value and answers 0.
    EXPECT_EQ(2 * kOne, w->GetGameValue(0));
    EXPECT_EQ(2 * kOne, w->GetGameFullValue(0));
    EXPECT_EQ(5 * kOne, w->GetGameValue(2));
    EXPECT_EQ(5 * kOne, w->GetGameFullValue(2));
    EXPECT_EQ(1 * kOne, w->GetGameFullValue(1));
    EXPECT_EQ(0, w->GetGameValue(1)); // the burst pause runs in the shot countdown
    EXPECT_EQ(0, w->GetGameValue(3));
    EXPECT_EQ(0, w->IsCanFire());
    // Step numbers run on from one Run to the next: these six are steps 2 to 7, of which 2 to 6
    // are the reload.
    EXPECT_EQ(Steps{7}, Run(6));
    EXPECT_EQ(1 * kOne, w->GetGameValue(0));
    EXPECT_EQ(0, w->IsCanFire()); // the burst pause
    // A reload asked for clears the countdowns and refills the clip.
    w->ReloadClip();
    EXPECT_EQ(2 * kOne, w->GetGameValue(0));
    EXPECT_EQ(5, w->iReloadCount);
    EXPECT_EQ(0, w->iShotCount);
}

// tx and ty are the target's offset from the owner and count only when target is set. log uses the
// "step:event:tag" form, where the tag is the weapon's own and not its fire tag.
struct TraceCase {
    const char* name;
    const char* keys;
    bool target;
    double tx, ty;
    int facing; // 0 no model node, 1 along x, 2 along y
    const char* log;
    bool fires;
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.name;
}

class WeaponTraceTest : public WeaponFixture, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(WeaponTraceTest, ChecksTargetRangeAndAngle) {
    const TraceCase& c = GetParam();
    Start();
    // The owner stands off the origin so that offsets and absolute positions differ. In TooNear
    // the target is 1.5 away but about 2.7 from the origin, so measuring from there would pass
    // range_min 2.
    unit->iPos = V(1, 1, 0);
    if (c.target) unit->target = Target(V(1 + c.tx, 1 + c.ty, 0));
    if (c.facing) Facing(c.facing == 1 ? kOne : 0, c.facing == 2 ? kOne : 0);
    ZQXSGameWeapon* w = Weapon(std::string("target_trace: 1, fire_tag: 3, burst_lag: 4, ") + c.keys);
    // The tag given here replaces fire_tag 3 from the description, and the bullet must carry 9.
    w->FireOn(9);
    Run(1);
    EXPECT_EQ(c.log, Log());
    ASSERT_EQ(c.fires ? 1u : 0u, Bullets()->shots.size());
    if (c.fires) {
        const Shot& s = Bullets()->shots[0];
        EXPECT_EQ("trace", s.mode);
        EXPECT_EQ(9, s.tag);
        EXPECT_EQ(unit->target, s.target);
        EXPECT_EQ(unit, s.owner);
        EXPECT_EQ(4, w->iShotCount);
    } else {
        // A refusal spends nothing.
        EXPECT_EQ(0, w->iShotCount);
        EXPECT_EQ(0, w->iShotsLeft);
        EXPECT_EQ(1, w->iFireOn);
    }
}

// An angle_cos of 0.5 allows 60 degrees to either side of the facing. A target at (5, 1) seen
// along x has a cosine of about 0.98 and is shot at; one at (0, 5) has 0 and is refused. Without a
// range the angle goes unchecked too, so RangeZeroChecksNothing fires even without a model.
const TraceCase kTrace[] = {
    {"NoTarget", "callbacks: 16", false, 0, 0, 1, "1:5:0", false},
    {"TooFar", "callbacks: 16, range: 8", true, 10, 0, 1, "1:6:0", false},
    {"TooNear", "callbacks: 16, range: 8, range_min: 2", true, 1.5, 0, 1, "1:7:0", false},
    {"OutsideTheAngle", "callbacks: 16, range: 8, angle_cos: 0.5", true, 0, 5, 1, "1:8:0", false},
    {"InsideTheAngle", "callbacks: 16, range: 8, angle_cos: 0.5", true, 5, 1, 1, "", true},
    {"TurnedOwnerSeesTheSide", "callbacks: 16, range: 8, angle_cos: 0.5", true, 0, 5, 2, "", true},
    {"OwnerWithoutModelHasNoAngle", "callbacks: 16, range: 8, angle_cos: 0.5", true, 5, 0, 0, "1:8:0", false},
    {"TargetOnTheOwnerHasNoAngle", "callbacks: 16, range: 8, angle_cos: 0.5", true, 0, 0, 1, "1:8:0", false},
    {"RangeZeroChecksNothing", "callbacks: 16, angle_cos: 0.5", true, 10, 10, 0, "", true},
    {"RefusalUnreportedWithoutTheFlag", "range: 8", true, 10, 0, 1, "", false},
};

INSTANTIATE_TEST_SUITE_P(Table, WeaponTraceTest, ::testing::ValuesIn(kTrace),
                         [](const ::testing::TestParamInfo<TraceCase>& i) { return std::string(i.param.name); });

TEST_F(WeaponTest, RefusedTracedWeaponFiresOnceTheTargetComesInRange) {
    Start();
    unit->target = Target(V(10, 0, 0));
    // The traced mode does not read EVENT_SHOOT's answer.
    ZQXSGameWeapon* w = Weapons("[{target: 1, range_max: 8, callbacks: 18,"
                                " onEvent: function (e) { log.push(step + ':' + e); return 1; }}]");
    EXPECT_EQ(1, w->iTraceTarget);
    EXPECT_EQ(1, w->iAimTarget);
    EXPECT_EQ(8 * kOne, w->iRange);
    w->FireOn(0);
    EXPECT_EQ(Steps{}, Run(1));
    // The same target moves from 10 to 6, inside the range of 8. As the fire is still on, the next
    // step shoots without another FireOn.
    unit->target->iPos = V(6, 0, 0);
    EXPECT_EQ(Steps{2}, Run(1));
    EXPECT_EQ("1:6 2:2", Log());
}

TEST_F(WeaponTest, ShootAnswerKeepsTheBulletOfAimedAndPlainShotsButSpendsTheRound) {
    Start();
    ZQXSGameWeapon* w = Weapons("[{target_aim: 1, burst_lag: 4, clip_num: 3, callbacks: 3, bullet: 'beam',"
                                " onEvent: function (e, t) { log.push(e + ':' + t); return answer; }}]");
    // Loads the clip by hand, since the first shot from a clip never loaded would start a reload
    // and hide the count of rounds.
    w->iRounds = 3;
    w->SetTag(6);
    // onEvent reads this global, so it must exist before the first Shoot.
    g.Eval("var answer = 1;");
    for (int aimed = 1; aimed >= 0; --aimed) {
        unit->target = aimed ? Target(V(3, 0, 0)) : nullptr;
        // The second pass shoots while the countdown of 4 from the first is still running, because
        // Shoot does not wait for it. The rounds go from 3 to 2 with a target, then to 1 without.
        w->Shoot();
        EXPECT_TRUE(Bullets()->shots.empty());
        EXPECT_EQ(4, w->iShotCount);
        EXPECT_EQ(1 + aimed, w->iRounds);
    }
    // No LASTBURST for a bullet kept back.
    EXPECT_EQ("2:6 2:6", Log());
    g.Eval("answer = 0; log = [];");
    w->iRounds = 3;
    unit->target = Target(V(3, 0, 0));
    w->Shoot();
    // An aimed weapon without a target falls back to a plain shot.
    unit->target = nullptr;
    w->Shoot();
    ASSERT_EQ(2u, Bullets()->shots.size());
    EXPECT_EQ("aim", Bullets()->shots[0].mode);
    EXPECT_EQ(1, Bullets()->shots[0].type);
    // A bullet carries the fire tag, still 0 here, while the events carry the weapon's tag, 6.
    EXPECT_EQ(0, Bullets()->shots[0].tag);
    EXPECT_NE(nullptr, Bullets()->shots[0].target);
    EXPECT_EQ("plain", Bullets()->shots[1].mode);
    EXPECT_EQ("2:6 1:6 2:6 1:6", Log());
}

TEST_F(WeaponTest, StoreFeedsAWeaponWithoutClipUntilItIsShort) {
    Start();
    ZQXSGameAmmo* a = Ammos("[{name: 'shells', full_num: 5, cur_num: 2.5, charge: 0}]");
    // ammo_per_shoot is raw, so 65536 is one round a shot: the store goes from 2.5 to 1.5 to 0.5
    // and the third shot is not covered. The callbacks value 31 sets all five flags, so any other
    // event would show in the log.
    ZQXSGameWeapon* w = Weapon("ammo: 'shells', ammo_per_shoot: 65536, callbacks: 31");
    EXPECT_EQ(a, w->GetAmmo());
    w->FireOn(0);
    EXPECT_EQ((Steps{1, 2}), Run(5));
    EXPECT_EQ(kOne / 2, a->GetNum());
    EXPECT_EQ("1:2:0 1:1:0 2:2:0 2:1:0", Log()); // short of ammunition: silent
}

TEST_F(WeaponTest, ClipRefillsFromTheStoreAndAnEmptyClipFiresNothing) {
    Start();
    ZQXSGameAmmo* a = Ammos("[{name: 'mags', full_num: 10, cur_num: 3, charge: 0}]");
    ZQXSGameWeapon* w = Weapon("ammo: 'mags', clip_num: 2, clip_time: 2, callbacks: 12");
    w->FireOn(0);
    // Three rounds in the store give three shots, no more.
    EXPECT_EQ((Steps{4, 5, 8}), Run(14));
    EXPECT_EQ("1:4:0 5:4:0 8:3:0 11:3:0 14:3:0", Log());
    EXPECT_EQ(0, a->GetNum());
    // The rounds left go back before a clip is taken.
    a->SetAmmo(5 * kOne);
    w->iRounds = 1;
    w->ReloadClip();
    EXPECT_EQ(2, w->iRounds);
    EXPECT_EQ(4 * kOne, a->GetNum());
    // Half a round is no round.
    a->SetAmmo(kOne / 2);
    w->iRounds = 0;
    w->ReloadClip();
    EXPECT_EQ(0, w->iRounds);
    EXPECT_EQ(kOne / 2, a->GetNum());
}

TEST_F(WeaponTest, MuzzleNodeIsFoundInTheModelAndOutlivesIt) {
    Start();
    ZQXSGameWeapon* w = Weapon("node: 7");
    ZQX3DNode* model = ZQX3DNode::Create(unit->lp3DEnv);
    ZQX3DNode* muzzle = ZQX3DNode::Create(unit->lp3DEnv);
    muzzle->iID = 7;
    ASSERT_EQ(0, model->AppendChild(muzzle, ZQX3DMath::IdentityMatrix()));
    // The model keeps its own reference to the child, so the test gives up its reference at once.
    muzzle->Release();
    unit->arms.OnNodeLoaded(model);
    EXPECT_EQ(muzzle, w->GetMuzzleNode());
    // The model goes (a new one is loading): the weapon still holds its
    // muzzle and fires from it.
    model->Release();
    w->Shoot();
    ASSERT_EQ(1u, Bullets()->shots.size());
    EXPECT_EQ(muzzle, Bullets()->shots[0].node);
    // Telling the arms that there is no model is what makes the weapon let go of its muzzle.
    unit->arms.OnNodeLoaded(nullptr);
    EXPECT_EQ(nullptr, w->GetMuzzleNode());
    // Without a muzzle id nothing is looked for.
    ZQXSGameWeapon* plain = Weapon("");
    model = ZQX3DNode::Create(unit->lp3DEnv);
    plain->OnNodeLoaded(model);
    EXPECT_EQ(nullptr, plain->GetMuzzleNode());
    model->Release();
}

TEST_F(WeaponTest, BulletKeyTakesATypeIndexOrName) {
    Start();
    // A name is looked up among the world's bullet types and gives -1 when it is unknown; a number
    // is stored as it stands.
    EXPECT_EQ(1, Weapon("bullet: 'beam'")->iBulletType);
    EXPECT_EQ(5, Weapon("bullet: 5")->iBulletType);
    EXPECT_EQ(-1, Weapon("bullet: 'none'")->iBulletType);
    ZQXSGameWeapon* w = Weapon("bullet: 1");
    // The description is rooted because later script calls may collect garbage.
    JS::RootedObject desc(g.CX(), g.Obj("({bullet: {}, range: 2, range_max: 3, target: 1, target_aim: 0})"));
    w->ApplyFrom(g.CX(), desc);
    // A bullet key that is neither number nor name leaves the type at 1. Of the two range keys
    // range_max wins, and target_aim: 0 takes back the aiming that target switched on.
    EXPECT_EQ(1, w->iBulletType);
    EXPECT_EQ(3 * kOne, w->iRange);
    EXPECT_EQ(1, w->iTraceTarget);
    EXPECT_EQ(0, w->iAimTarget);
    // No key is consumed.
    g.Global("d", desc);
    EXPECT_EQ("\"bullet,range,range_max,target,target_aim\"", g.Eval("Object.keys(d).join()"));
}

TEST_F(WeaponTest, WorldWithoutBulletsKeepsTheBookkeeping) {
    Start("");
    ASSERT_EQ(nullptr, game->GetBullets());
    ZQXSGameWeapon* w = Weapon("bullet: 'shell', burst_lag: 2, clip_num: 3, callbacks: 1");
    // With no bullet types to search, even a plausible name gives -1.
    EXPECT_EQ(-1, w->iBulletType);
    w->iRounds = 3;
    w->FireOn(0);
    Run(4);
    // A burst_lag of 2 puts the shots at steps 1 and 4, so two of the three rounds are spent
    // although no bullet appears.
    EXPECT_EQ(1, w->iRounds);
    EXPECT_EQ("1:1:0 4:1:0", Log());
}

} // namespace weapon_test
