// The user unit in a world of the game fixture: nothing before its
// description, the rotation ramp, thrust from the gear engine (node,
// slope), the leg animation sequences, placement by the z and up modes with
// the body's tilt, target lock cycling through the unit map and the target
// lost, the model's arrival (body, leg and muzzle found; the unit, its
// weapons, its children, then the world) and a replaced model that leaves
// nothing pointing into the old one, and the description keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameDoubles.h"
#include "GameFixtures.h"
#include "GameHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQX3DUINode.h"
#include "ZQXGround.h"
#include "ZQXMath.h"
#include "ZQXSGameUserUnit.h"
#include "ZQXSGameWeapon.h"

namespace user_unit_test {

constexpr int F = 65536;

int Fx(double v) {
    return int(std::lround(v * F));
}

// A ground at height 3.0 whose normal is (-sin 60°, 0, 0.5) while `steep`
// is set, else straight up.
class TestGround : public ZQXGround {
public:
    bool steep = false;
    int GetZ(const ZQXFXVECTOR&) override { return 3 * F; }
    void GetN(const ZQXFXVECTOR&, ZQXFXVECTOR& n) override {
        n = steep ? ZQXFXVECTOR{-Fx(std::sqrt(3.0) / 2), 0, F / 2} : ZQXFXVECTOR{0, 0, F};
    }
    void Free() override {}
    void Releasei() override {}
};

// The real world and unit map, on the test ground while `grounded` is set.
class UserGame : public ZQXS3DGame {
public:
    using ZQXS3DGame::ZQXS3DGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new UserGame(layer); }
    TestGround ground;
    bool grounded = false;
    ZQXGround* GetGround() override { return grounded ? &ground : ZQXS3DGame::GetGround(); }
};

// Runs onNotice when told about a model.
class RecUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::function<void()> onNotice;
    int OnNodeLoaded(ZQX3DNode* node) override {
        if (onNotice) onNotice();
        return TestGameUnit::OnNodeLoaded(node);
    }
};

class UserUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    UserGame* game = nullptr;

    virtual bool RealFiles() { return false; }
    void SetUp() override {
        GameHarness::Options o;
        o.maker = &UserGame::Make;
        o.realResLib = RealFiles();
        ASSERT_EQ("", g.Start(o));
        // 64 x 64 in cells of 4.0.
        game = static_cast<UserGame*>(g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4},"
                                                 " groups: [{move: [1], attack: [1]}, {}]}"));
        ASSERT_NE(nullptr, game);
        g.Eval("var log = [];");
    }
    // A user unit the world makes from desc (script text), filed active, as
    // the global name.
    ZQXSGameUserUnit* User(const std::string& name, const std::string& desc) {
        g.Eval("var " + name + " = game.addUnit(Object.assign({type: 'user', map_kind: 'active'}, " + desc + "), 1);");
        return dynamic_cast<ZQXSGameUserUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get());
    }
    ZQXSGameUnit* Static(const std::string& name, const std::string& desc) {
        g.Eval("var " + name + " = game.addUnit(Object.assign({type: 'static'}, " + desc + "), 1);");
        return zqxJSNativeOf<ZQXSGameUnit>(g.Obj(name)).get();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            game->GetUnitMap()->Update();
    }
    std::string Log() { return g.Eval("log.join()"); }
};

TEST_F(UserUnitTest, ANewUnitDoesNothingUntilItsDescriptionIsRead) {
    ZQXSGameUserUnit* u = ZQXSGameUserUnit::Create(game);
    EXPECT_EQ(0, u->iMoveOn);
    EXPECT_EQ(1, u->iBall);
    EXPECT_EQ(ZQXSGameUserUnit::kUserMoveKind, u->iMoveQuery.dwKind);
    EXPECT_EQ(F / 2, u->iColideFactor);
    u->SetTgtRotSpeed(F);
    u->iEngine.SetPowerLevel(F);
    u->Update();
    EXPECT_EQ(0, u->GetRotSpeed());
    EXPECT_EQ(0, u->iEngine.GetCurRPM());
    JS::RootedObject desc(g.CX(), g.Obj("{engine: {gears: [{}]}}"));
    u->ApplyFrom(g.CX(), desc);
    EXPECT_EQ(1, u->iMoveOn);
    u->iEngine.SetPowerLevel(F);
    u->SetTgtRotSpeed(F);
    u->Update();
    EXPECT_EQ(3276, u->GetRotSpeed());
    EXPECT_EQ(F, u->iEngine.GetCurRPM());
    u->Release();
}

TEST_F(UserUnitTest, TheRotationRampsToItsTargetAndTurnsTheHeading) {
    ZQXSGameUserUnit* u = User("u", "{pos: [30, 30, 0]}");
    ASSERT_NE(nullptr, u);
    g.Eval("u.setTgtRotSpeed(0.3)");
    EXPECT_EQ(19660, u->GetTgtRotSpeed());
    std::vector<int> speeds, headings;
    for (int i = 0; i < 8; ++i) {
        Step();
        speeds.push_back(u->GetRotSpeed());
        headings.push_back(u->GetHeadDit());
    }
    EXPECT_EQ((std::vector<int>{3276, 6552, 9828, 13104, 16380, 19656, 19660, 19660}), speeds);
    EXPECT_EQ((std::vector<int>{3276, 9828, 19656, 32760, 49140, 68796, 88456, 108116}), headings);
    // Down again, by a rotation acceleration set from the script.
    g.Eval("u.setAccRotSpeed(0.125); u.setTgtRotSpeed(0.1)");
    Step();
    EXPECT_EQ(19660 - 8192, u->GetRotSpeed());
    Step();
    EXPECT_EQ(6553, u->GetRotSpeed());
    EXPECT_EQ("0.125", g.Eval("u.getAccRotSpeed()"));
    EXPECT_EQ(g.Eval("Math.fround(6553 / 65536)"), g.Eval("u.getRotSpeed()"));
}

TEST_F(UserUnitTest, EnginePowerBecomesThrustOrAnAccelerationThroughTheEnginesNode) {
    ZQXSGameUserUnit* u = User("u", "{pos: [30, 30, 0], engine: {gears: [{}]}}");
    ASSERT_NE(nullptr, u);
    u->iEngine.iPower = 2 * F;
    const int k = int((int64_t(6553) * 2 * F) >> 16); // 0.1 x 2.0
    u->UpdateMove();
    EXPECT_EQ(0, u->iAccOn);
    EXPECT_EQ(k, u->iThrust);
    ZQX3DNode* node = ZQX3DNode::Create(g.layer->Get3DEnv());
    node->Transform(1);
    u->iEngine.SetNode(node);
    u->iEngine.iPower = 2 * F;
    u->UpdateMove();
    EXPECT_EQ(1, u->iAccOn);
    EXPECT_EQ((std::vector<int>{k, 0, 0}), (std::vector<int>{u->iAcc.x, u->iAcc.y, u->iAcc.z}));
    // The node's translation is added to the direction: (11, 0, 0) x k.
    node->SetObjPos({10 * F, 0, 0}, 0);
    node->Transform(1);
    u->iEngine.iPower = 2 * F;
    u->UpdateMove();
    EXPECT_EQ(11 * k, u->iAcc.x);
    u->iEngine.SetNode(nullptr);
    node->Release();
    // Without gears the engine gives nothing: the thrust stays.
    ZQXSGameUserUnit* bare = User("bare", "{pos: [40, 40, 0]}");
    bare->iThrust = 777;
    bare->iEngine.iPower = 2 * F;
    bare->UpdateMove();
    EXPECT_EQ(777, bare->iThrust);
}

TEST_F(UserUnitTest, OnASixtyDegreeSlopeAFreeUnitsThrustIsHalved) {
    game->grounded = true;
    game->ground.steep = true;
    ZQXSGameUserUnit* u = User("u", "{pos: [30, 30, 0], free_z: 1, engine: {gears: [{}]}, jsn_node: {}}");
    ASSERT_NE(nullptr, u);
    ASSERT_NE(nullptr, u->GetNode());
    u->iEngine.iPower = 2 * F;
    u->UpdateMove();
    EXPECT_EQ(int((int64_t(6553) * 2 * F) >> 16) / 2, u->iThrust);
    // Held at a fixed height, the slope takes nothing.
    ZQXSGameUserUnit* held = User("held", "{pos: [40, 40, 0], engine: {gears: [{}]}, jsn_node: {}}");
    held->iEngine.iPower = 2 * F;
    held->UpdateMove();
    EXPECT_EQ(int((int64_t(6553) * 2 * F) >> 16), held->iThrust);
}

struct LegCase {
    const char* name;
    int speed;    // speed value, 16.16
    int power;    // engine power, 16.16
    int rotation; // rotation speed
    int steps;
    std::vector<int> head; // the first frames shown
    std::vector<int> tail; // the last frames shown
};

class UserLegTest : public UserUnitTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(UserLegTest, FramesFollowTheSequenceOfTheChosenType) {
    const LegCase& k = GetParam();
    ZQXSGameUserUnit* u = User("u", "{pos: [30, 30, 0], leg_ani: {ani: 1}}");
    ASSERT_NE(nullptr, u);
    std::vector<int> frames;
    for (int i = 0; i < k.steps; ++i) {
        u->iSpeedValue = k.speed;
        u->iEngine.iPower = k.power;
        u->iRotSpeed = k.rotation;
        u->UpdateLegAni();
        frames.push_back(u->iLeg.iFrame);
    }
    EXPECT_EQ(k.head, std::vector<int>(frames.begin(), frames.begin() + k.head.size()));
    EXPECT_EQ(k.tail, std::vector<int>(frames.end() - k.tail.size(), frames.end()));
}

const LegCase kLegCases[] = {
    {"Walk", F, F, 0, 42, {11, 12, 13}, {48, 49, 10, 11, 12}},
    {"WalkBackward", F, -F, 0, 42, {49, 48, 47}, {12, 11, 10, 49, 48}},
    {"TurnFromTheWalkLoopsEnd", 0, 0, 100, 52, {51, 52, 53}, {78, 79, 60, 61, 62}},
    {"Stand", 0, 0, 0, 3, {0, 0, 0}, {0}},
    {"MovingWithoutPowerStands", F, 0, 100, 2, {0, 0}, {0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserLegTest, ::testing::ValuesIn(kLegCases),
                         [](const ::testing::TestParamInfo<LegCase>& i) { return std::string(i.param.name); });

TEST_F(UserUnitTest, LegTypesStartAtTheirFramesAndOtherTypesChangeNothing) {
    ZQXSGameUserUnit* u = User("u", "{leg_ani: {ani: 1, frame_stop: 3, frame_walkloop: [20, 30], frame_turning: [40, 44],"
                                    " ani_speed: 2}}");
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(20, u->iLeg.iWalkLoop.first);
    EXPECT_EQ(44, u->iLeg.iTurning.end);
    u->SetLegAniType(1);
    EXPECT_EQ(20, u->iLeg.iFrame);
    u->iLeg.iFrame = 25;
    u->SetLegAniType(1);
    EXPECT_EQ(25, u->iLeg.iFrame);
    u->SetLegAniType(5);
    u->SetLegAniType(-1);
    EXPECT_EQ(1, u->iLeg.iType);
    EXPECT_EQ(25, u->iLeg.iFrame);
    u->SetLegAniType(3);
    EXPECT_EQ(30, u->iLeg.iFrame);
    u->SetLegAniType(0);
    EXPECT_EQ(3, u->iLeg.iFrame);
    // Without "leg_ani" the animation is off: nothing moves.
    ZQXSGameUserUnit* off = User("off", "{}");
    off->iSpeedValue = F;
    off->iEngine.iPower = F;
    off->UpdateLegAni();
    EXPECT_EQ(0, off->iLeg.iType);
    EXPECT_EQ(0, off->iLeg.iFrame);
}

TEST_F(UserUnitTest, PlacementKeepsTheHeightModeAboveTheGround) {
    game->grounded = true;
    ZQXSGameUserUnit* u = User("u", "{posz_mode: 2}");
    ASSERT_NE(nullptr, u);
    u->SetZOffset(F);
    ZQXFXVECTOR low = {F, F, Fx(4.5)}, high = {F, F, 6 * F};
    u->Place(low, 0);
    EXPECT_EQ(5 * F, low.z);
    EXPECT_EQ(5 * F, u->iPos.z);
    u->Place(high, 0);
    EXPECT_EQ(6 * F, high.z);
    ZQXSGameUserUnit* fixed = User("fixed", "{posz_mode: 1}");
    fixed->SetZOffset(F / 2);
    ZQXFXVECTOR p = {F, F, 9 * F};
    fixed->Place(p, 0);
    EXPECT_EQ(Fx(3.5), p.z);
}

TEST_F(UserUnitTest, LockingCyclesThroughTheUnitsInRangeAndALostTargetIsReported) {
    ZQXSGameUserUnit* u = User("u", "{pos: [30, 30, 0], group: 0}");
    ASSERT_NE(nullptr, u);
    Static("near", "{unit_id: 2, group: 1, pos: [33, 30, 0], map_kind: 'active'}");
    Static("far", "{unit_id: 3, group: 1, pos: [30, 25, 0], map_kind: 'active'}");
    Static("out", "{unit_id: 4, group: 1, pos: [50, 50, 0], map_kind: 'active'}");
    Static("friend", "{unit_id: 5, group: 0, pos: [31, 30, 0], map_kind: 'active'}");
    Step();
    g.Eval("u.onTargetLost = function () { log.push('lost ' + (this.getTarget() === null)); };");
    EXPECT_EQ("2", g.Eval("u.lockTarget(2, 10, 0).getUnitID()"));
    EXPECT_EQ("3", g.Eval("u.lockTarget(2, 10, 0).getUnitID()"));
    EXPECT_EQ("2", g.Eval("u.lockTarget(2, 10).getUnitID()"));
    EXPECT_EQ("true", g.Eval("u.getTarget() === near"));
    // In a cone around the heading (+x): the unit behind it is not found,
    // and a lock that finds nothing keeps the target.
    EXPECT_EQ("null", g.Eval("u.lockTarget(2, 10, 0.5)"));
    EXPECT_EQ("true", g.Eval("u.getTarget() === near"));
    g.Eval("u.setTarget(far)");
    EXPECT_EQ("2", g.Eval("u.lockTarget(2, 10, 0.5).getUnitID()"));
    // A dead unit is never taken; bad arguments change nothing.
    g.Eval("far.signAsDead(); u.setTarget(far); u.setTarget({}); u.setTarget(u.getEngine());");
    EXPECT_EQ("true", g.Eval("u.getTarget() === near"));
    EXPECT_EQ("null", g.Eval("u.lockTarget('x', 10, 0)"));
    EXPECT_EQ("null", g.Eval("u.lockTarget()"));
    EXPECT_EQ("true", g.Eval("u.getTarget() === near"));
    // The target crashes: the stub is idle before the script hears it.
    g.Eval("near.setCrashed(1)");
    EXPECT_EQ("\"lost true\"", Log());
    EXPECT_EQ(nullptr, u->GetTarget());
    // Null and non-objects clear the target.
    g.Eval("u.setTarget(friend)");
    EXPECT_EQ("true", g.Eval("u.getTarget() === friend"));
    g.Eval("u.setTarget(7)");
    EXPECT_EQ("null", g.Eval("u.getTarget()"));
    // A target that goes first tells its chaser; a chaser that goes first
    // leaves the target's list.
    g.Eval("u.setTarget(friend)");
    ZQXSGameUnit* fr = zqxJSNativeOf<ZQXSGameUnit>(g.Obj("friend")).get();
    EXPECT_EQ(u->lpTarget, fr->lpChasers);
    u->SignAsDead();
    Step();
    EXPECT_EQ(nullptr, fr->lpChasers);
    EXPECT_EQ("undefined", g.Eval("u.getTarget()"));
}

TEST_F(UserUnitTest, DescriptionKeysMakeTheEngineArmsAndLegsAndLeaveTheirLeftovers) {
    g.Eval("var d = {pos: [1, 1, 0], rot2ya: 0.5, power2acc: 0.25, colidefactor: 0.75, minspeed: 0.5,"
           " engine: {gears: [{}, {}], defgear: 1, note: 'kept'}, ammos: [{name: 'shells', full_num: 5}, 7, null],"
           " weapons: [{name: 'gun', onEvent: 1}, {name: 'gun'}, 'x'], leg_ani: {ani: 1, ani_node: 3},"
           " frcngap: 1, frcnfactor: 0.5, extra: 1, type: 'user', map_kind: 'active'};"
           " var u = game.addUnit(d, 1);");
    ZQXSGameUserUnit* u = dynamic_cast<ZQXSGameUserUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("u")).get());
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(F / 2, u->iRot2Ya);
    EXPECT_EQ(F / 4, u->iPower2Acc);
    EXPECT_EQ(F * 3 / 4, u->iColideFactor);
    EXPECT_EQ(F / 2, u->iMinSpeed);
    EXPECT_EQ(2, u->iEngine.iGearCount);
    EXPECT_EQ(1, u->iEngine.GetCurGear());
    EXPECT_EQ(1, u->iLeg.iOn);
    EXPECT_EQ(3, u->iLeg.iNodeID);
    EXPECT_EQ(1, u->iMoveOn);
    EXPECT_EQ("\"kept\"", g.Eval("u.getEngine().note"));
    EXPECT_EQ("true", g.Eval("u.getEngine() === u.getEngine() && u.getEngine().gears === undefined"));
    // The unit's own description keeps what it did not consume.
    EXPECT_EQ("\"extra,leg_ani\"", g.Eval("Object.keys(d).sort().join()"));
    EXPECT_EQ("1", g.Eval("u.extra"));
    // Stores and weapons, by name and index.
    EXPECT_EQ("true", g.Eval("u.getAmmo('shells') === u.getAmmoById(0)"));
    EXPECT_EQ("null", g.Eval("u.getAmmoById(1)"));
    EXPECT_EQ("true", g.Eval("u.getWeapon('gun') === u.getWeaponById(0) && u.getWeaponById(1) !== null"));
    EXPECT_EQ("1", g.Eval("u.getWeapon('gun').onEvent"));
    EXPECT_EQ("null", g.Eval("u.getWeaponById(-1)"));
    EXPECT_EQ("null", g.Eval("u.getWeaponById(2)"));
    EXPECT_EQ("null", g.Eval("u.getWeapon('none')"));
    EXPECT_EQ(u, u->GetWarMacOwnerUnit());
    EXPECT_EQ(u->GetWeaponById(0), u->GetWarMacWeapon(ZQXString("gun")));
    EXPECT_EQ(u->GetAmmoById(0), u->GetWarMacAmmo(ZQXString("shells")));
    // A number that cannot be read sets nothing.
    g.Eval("u.setTgtRotSpeed(); u.setAccRotSpeed()");
    EXPECT_EQ(3276, u->GetAccRotSpeed());
    // The unit goes: its weapons and stores go with it, and a script that
    // keeps their objects or the unit's reaches nothing.
    g.Eval("var w = u.getWeaponById(0), e = u.getEngine(); u.signAsDead();");
    Step();
    EXPECT_EQ("undefined", g.Eval("u.getWeaponById(0)"));
    EXPECT_EQ("undefined", g.Eval("w.getTag()"));
    EXPECT_EQ("undefined", g.Eval("e.getCurGear()"));
}

// ---- The model ----

class UserUnitModelTest : public UserUnitTest {
protected:
    bool RealFiles() override { return true; }
    std::string ModelURL() { return "file://" + g.h.dir.Write("unit.j3d", gamefix::UnitModel()); }
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            g.h.Engine()->Update();
            g.layer->Get3DEnv()->lpResLib->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(UserUnitModelTest, TheUnitHearsFirstThenItsWeaponsThenItsChildrenThenTheWorld) {
    g.Eval("game.onLoad = function () { log.push('world onLoad'); };");
    ZQXSGameUserUnit* u = User("u", "{unit_id: 1, wait: 1, node: '" + ModelURL() +
                                        "', body_id: " + std::to_string(gamefix::kBody) +
                                        ", rot2ya: 2, leg_ani: {ani: 1, ani_node: " + std::to_string(gamefix::kLeg) +
                                        "}, weapons: [{name: 'gun', node: " + std::to_string(gamefix::kMuzzle) + "}]}");
    ASSERT_NE(nullptr, u);
    g.Eval("u.onLoad = function () { log.push('unit onLoad'); };");
    ZQXSGameWeapon* gun = u->GetWeaponById(0);
    auto* child = new RecUnit(game);
    child->onNotice = [&] { g.Eval(std::string("log.push('child muzzle ") + (gun->GetMuzzleNode() ? "found" : "none") + "')"); };
    u->AppendChild(child);
    child->Release();
    g.Eval("game.waitForLoad()");
    ASSERT_TRUE(PumpUntil([&] { return game->iState == 2; }));
    EXPECT_EQ("\"unit onLoad,child muzzle found,world onLoad\"", Log());
    ZQX3DNode* model = u->GetNode();
    EXPECT_EQ(model->FindNode(gamefix::kBody), u->lpBody);
    EXPECT_EQ(model->FindNode(gamefix::kLeg), u->iLeg.lpNode);
    EXPECT_EQ(model->FindNode(gamefix::kMuzzle), gun->GetMuzzleNode());
    EXPECT_EQ(0, u->iNodeLoaded);

    // The leg shows the frame; the body leans with the rotation.
    u->iSpeedValue = F;
    u->iEngine.iPower = F;
    u->UpdateLegAni();
    EXPECT_EQ(11 * F, u->iLeg.lpNode->GetAniFrame());
    u->iRotSpeed = F / 8;
    ZQXFXVECTOR at = u->iPos;
    u->Place(at, 0);
    ZQXFXMATRIX adjust;
    u->lpBody->GetAdjustTM(adjust);
    EXPECT_NEAR(std::cos(0.25) * F, adjust.m[5], 4);
    EXPECT_NEAR(std::sin(0.25) * F, std::abs(adjust.m[6]), 4);
    u->iRotSpeed = 0;
    u->Place(at, 0);
    u->lpBody->GetAdjustTM(adjust);
    EXPECT_EQ(F, adjust.m[5]);

    // A new model: nothing points into the old one until it arrives.
    const std::string other = "file://" + g.h.dir.Write("other.j3d", gamefix::UnitModel());
    g.Eval("u.setUnitNode('" + other + "')");
    EXPECT_EQ(nullptr, u->iLeg.lpNode);
    EXPECT_EQ(nullptr, u->lpBody);
    EXPECT_EQ(nullptr, gun->GetMuzzleNode());
    ASSERT_TRUE(PumpUntil([&] { return u->iLeg.lpNode != nullptr; }));
    EXPECT_EQ(u->GetNode()->FindNode(gamefix::kMuzzle), gun->GetMuzzleNode());
}

TEST_F(UserUnitModelTest, AForeignModelGoesToTheChildrenOnly) {
    ZQXSGameUserUnit* u = User("u", "{weapons: [{node: 5}]}");
    g.Eval("u.onLoad = function () { log.push('unit onLoad'); };");
    auto* child = new RecUnit(game);
    child->onNotice = [&] { g.Eval("log.push('child')"); };
    u->AppendChild(child);
    child->Release();
    ZQX3DNode* foreign = ZQX3DNode::Create(g.layer->Get3DEnv());
    u->OnNodeLoaded(foreign);
    u->OnNodeLoaded(nullptr);
    EXPECT_EQ("\"child,child\"", Log());
    EXPECT_EQ(nullptr, u->lpBody);
    EXPECT_EQ(nullptr, u->GetWeaponById(0)->GetMuzzleNode());
    foreign->Release();
}

} // namespace user_unit_test
