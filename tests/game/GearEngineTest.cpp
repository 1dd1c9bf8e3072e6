// The gear engine: the rpm climb and drop, gear shifting (strict
// thresholds, a change blocking exactly its shift time, a gear-down half of
// it), the description keys within the ten gears, HUD values and items
// unbound when the engine goes, and the "ZQXGearEngine" script class with
// its bad arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DNode.h"
#include "ZQXSGameGearEngine.h"

namespace {

class GearEngineTest : public ::testing::Test {
protected:
    GameHarness g;
    std::unique_ptr<ZQXSGameGearEngine> engine;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        engine.reset(new ZQXSGameGearEngine());
        engine->Reset(g.layer->lp3DEnv);
    }
    // ApplyFrom with desc given as script text.
    void Apply(const std::string& desc) {
        JS::RootedObject d(g.CX(), g.Obj(desc));
        ASSERT_NE(nullptr, d.get());
        engine->ApplyFrom(g.CX(), d);
    }
    // The rpm (in whole units, as text) after each of n steps.
    std::string Run(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            engine->Update();
            s += (s.empty() ? "" : " ") + std::to_string(engine->GetCurRPM() / kOne);
        }
        return s;
    }
    // The current gear after each of n steps.
    std::string Gears(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            engine->Update();
            s += std::to_string(engine->GetCurGear());
        }
        return s;
    }
};

TEST_F(GearEngineTest, FullThrottleClimbsToTheTopSpeedThenHoversJustBelowIt) {
    engine->SetPowerLevel(kOne);
    for (int i = 1; i <= 80; ++i) {
        engine->Update();
        ASSERT_EQ(i * kOne, engine->GetCurRPM()) << "step " << i;
        ASSERT_EQ(i * kOne, engine->GetCurPower());
    }
    EXPECT_EQ("77 78 79 80 77 78", Run(6));
    EXPECT_EQ(0, engine->GetCurGear());
}

TEST_F(GearEngineTest, WithoutThrottleTheRpmFallsByTheDropAndStopsAtZero) {
    engine->iRPM = 8 * kOne;
    EXPECT_EQ("5 2 0 0", Run(4));
    EXPECT_EQ(0, engine->GetCurPower());
    // A negative throttle is no throttle.
    engine->iRPM = 4 * kOne;
    engine->SetPowerLevel(-kOne);
    EXPECT_EQ("1 0", Run(2));
}

TEST_F(GearEngineTest, RateAndPowerFollowTheCurrentGear) {
    Apply("{gears: [{acc_rpm: 2, rpm2power: 0.5}, {acc_rpm: 0.5, rpm2power: 3}], shit_time: 0}");
    engine->SetPowerLevel(kOne + kOne / 2);
    engine->Update();
    EXPECT_EQ(3 * kOne, engine->GetCurRPM());
    EXPECT_EQ(3 * kOne / 2, engine->GetCurPower());
    engine->ShiftTo(1);
    engine->Update();
    EXPECT_EQ(3 * kOne + 3 * kOne / 4, engine->GetCurRPM());
    EXPECT_EQ((3 * kOne + 3 * kOne / 4) * 3, engine->GetCurPower());
}

struct ShiftCase {
    const char* name;
    const char* desc;
    int startRPM; // whole units
    int level;    // 16.16
    const char* gears; // gear after each step
    const char* rpms;  // rpm after each step
};

class GearShiftTest : public GearEngineTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(GearShiftTest, ShiftsAtStrictThresholdsAndBlocksForTheShiftTime) {
    const ShiftCase& k = GetParam();
    Apply(k.desc);
    engine->iRPM = k.startRPM * kOne;
    engine->SetPowerLevel(k.level);
    std::string gears, rpms;
    const int n = int(std::string(k.gears).size());
    for (int i = 0; i < n; ++i) {
        engine->Update();
        gears += std::to_string(engine->GetCurGear());
        rpms += (rpms.empty() ? "" : " ") + std::to_string(engine->GetCurRPM() / kOne);
    }
    EXPECT_EQ(k.gears, gears);
    EXPECT_EQ(k.rpms, rpms);
}

const ShiftCase kShiftCases[] = {
    // 68 -> 69 -> 70 (equal: no shift) -> 71 (above: gear 1), then three
    // steps of drop while the change runs, then the climb again.
    {"UpAboveTheMaxNotAtIt", "{auto: 1, shit_time: 3, gears: [{}, {}, {}]}", 68, kOne, "00111111",
     "69 70 71 68 65 62 63 64"},
    // Gear 1's minimum 20: 23 -> 20 (equal: stays) -> 17 (below: gear 0
    // with half of 5, two steps), the throttle off all along.
    {"DownBelowTheMinWithHalfTheTime", "{auto: 1, shit_time: 5, defgear: 1, gears: [{}, {}, {}]}", 23, 0,
     "10000", "20 17 14 11 8"},
    // Gear 2 is the last: the rpm passes its max and stays in gear 2.
    {"NoGearAboveTheLast", "{auto: 1, shit_time: 2, defgear: 2, gears: [{}, {}, {max_rpm: 10}]}", 9, kOne,
     "2222", "10 11 12 13"},
    // Without "auto" nothing shifts on its own.
    {"ManualNeverShifts", "{shit_time: 2, gears: [{max_rpm: 5}, {}]}", 4, kOne, "000", "5 6 7"},
    // Without gears the engine runs on gear 0's defaults and never shifts.
    {"NoGearsNeverShift", "{auto: 1, shit_time: 2}", 69, kOne, "000", "70 71 72"},
    // A shift time of 1 blocks exactly one step; of 0, none.
    {"ShiftTimeOneBlocksOneStep", "{auto: 1, shit_time: 1, gears: [{max_rpm: 5}, {min_rpm: 0}]}", 5, kOne, "1111",
     "6 3 4 5"},
    {"ShiftTimeZeroBlocksNothing", "{auto: 1, shit_time: 0, gears: [{max_rpm: 5}, {}]}", 5, kOne, "111",
     "6 7 8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GearShiftTest, ::testing::ValuesIn(kShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& i) { return std::string(i.param.name); });

TEST_F(GearEngineTest, CommandedChangesStayWithinTheGears) {
    Apply("{shit_time: 7, gears: [{}, {}, {}]}");
    engine->GearDown();
    EXPECT_EQ(0, engine->GetCurGear());
    EXPECT_EQ(0, engine->iShiftCount);
    EXPECT_EQ(0, engine->ShiftTo(3));
    EXPECT_EQ(0, engine->ShiftTo(-1));
    EXPECT_EQ(0, engine->GetCurGear());
    EXPECT_EQ(0, engine->iShiftCount);
    engine->ShiftTo(2);
    EXPECT_EQ(2, engine->GetCurGear());
    EXPECT_EQ(7, engine->iShiftCount);
    engine->iShiftCount = 0;
    engine->GearUp();
    EXPECT_EQ(2, engine->GetCurGear());
    EXPECT_EQ(0, engine->iShiftCount);
    engine->GearDown();
    EXPECT_EQ(1, engine->GetCurGear());
    EXPECT_EQ(3, engine->iShiftCount);
    // The countdown runs out one step at a time, and the last step of it
    // is still blocked.
    engine->SetPowerLevel(kOne);
    engine->iRPM = 30 * kOne;
    EXPECT_EQ("27 24 21 22", Run(4));
}

TEST_F(GearEngineTest, DescriptionKeysAreReadWithinTheTenGearsAndDeleted) {
    JS::RootedObject d(g.CX(), g.Obj("{defgear: 11, auto: 1, shit_time: 4, max_rpm: 90.5, rpm_drop: 2.25, extra: 1,"
                                     " gears: [{max_rpm: 50, min_rpm: 10, acc_rpm: 2, rpm2power: 0.5}, null, 7,"
                                     " undefined, {}, {}, {}, {}, {}, {}, {max_rpm: 1}, {max_rpm: 2}]}"));
    engine->ApplyFrom(g.CX(), d);
    EXPECT_EQ(10, engine->iGearCount);
    EXPECT_EQ(11, engine->iDefGear);
    EXPECT_EQ(0, engine->GetCurGear()); // the default gear is past the gears
    EXPECT_EQ(1, engine->iAuto);
    EXPECT_EQ(4, engine->iShiftTime);
    EXPECT_EQ(90 * kOne + kOne / 2, engine->iMaxRPM);
    EXPECT_EQ(2 * kOne + kOne / 4, engine->iRPMDrop);
    EXPECT_EQ(50 * kOne, engine->iGearMaxRPM[0]);
    EXPECT_EQ(10 * kOne, engine->iGearMinRPM[0]);
    EXPECT_EQ(2 * kOne, engine->iGearAccRPM[0]);
    EXPECT_EQ(kOne / 2, engine->iGearPowerFactor[0]);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(70 * kOne, engine->iGearMaxRPM[i]) << i;
        EXPECT_EQ(20 * kOne, engine->iGearMinRPM[i]) << i;
        EXPECT_EQ(kOne, engine->iGearAccRPM[i]) << i;
        EXPECT_EQ(kOne, engine->iGearPowerFactor[i]) << i;
    }
    g.Global("d", d);
    EXPECT_EQ("\"extra\"", g.Eval("Object.keys(d).join()"));

    // A negative default gear is ignored; a fitting one is taken.
    Apply("{defgear: -1, gears: [{}, {}]}");
    EXPECT_EQ(0, engine->iDefGear);
    EXPECT_EQ(0, engine->GetCurGear());
    Apply("{defgear: 1, gears: [{}, {}]}");
    EXPECT_EQ(1, engine->GetCurGear());
    // A "gears" that is no array leaves no gears; a fresh description
    // starts from the defaults.
    Apply("{gears: {length: 3}}");
    EXPECT_EQ(0, engine->iGearCount);
    EXPECT_EQ(0, engine->GetCurGear());
    EXPECT_EQ(80 * kOne, engine->iMaxRPM);
}

TEST_F(GearEngineTest, ResetKeepsNodeDirectionAndScriptObject) {
    ZQX3DNode* node = ZQX3DNode::Create(g.layer->lp3DEnv);
    engine->SetNode(node);
    EXPECT_EQ(2, node->iRefCount);
    engine->SetDit({0, kOne, 0});
    JSObject* obj = engine->GetJSObject(1);
    Apply("{gears: [{}, {}], defgear: 1, auto: 1}");
    engine->SetPowerLevel(kOne);
    engine->Update();
    engine->Reset(g.layer->lp3DEnv);
    EXPECT_EQ(0, engine->iGearCount);
    EXPECT_EQ(0, engine->GetCurGear());
    EXPECT_EQ(0, engine->GetCurRPM());
    EXPECT_EQ(0, engine->GetPowerLevel());
    EXPECT_EQ(node, engine->GetNode());
    ZQXFXVECTOR dit;
    engine->GetDit(dit);
    EXPECT_EQ(kOne, dit.y);
    EXPECT_EQ(obj, engine->GetJSObject(0));
    engine->SetNode(nullptr);
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
}

TEST_F(GearEngineTest, HudValuesShowRpmAndGearAndItemsAreUnboundWhenTheEngineGoes) {
    Apply("{gears: [{}, {}, {}], defgear: 1}");
    engine->iRPM = 33 * kOne;
    EXPECT_EQ(33 * kOne, engine->GetGameValue(0));
    EXPECT_EQ(80 * kOne, engine->GetGameFullValue(0));
    EXPECT_EQ(kOne, engine->GetGameValue(1));
    EXPECT_EQ(2 * kOne, engine->GetGameFullValue(1));
    EXPECT_EQ(0, engine->GetGameValue(2));
    EXPECT_EQ(0, engine->GetGameFullValue(-1));
    EXPECT_EQ(0, engine->GetGameMinValue(0));
    Apply("{}");
    EXPECT_EQ(-kOne, engine->GetGameFullValue(1));

    BoundItem* rpm = new BoundItem(g.layer);
    BoundItem* gear = new BoundItem(g.layer);
    g.Global("e", engine->GetJSObject(1));
    g.Global("rpm", rpm->GetJSObject(1));
    g.Global("gear", gear->GetJSObject(1));
    EXPECT_EQ("0", g.Eval("e.bindToHud(rpm, 0)"));
    EXPECT_EQ("0", g.Eval("e.bindToHud(gear, 1)"));
    // Foreign objects bind and unbind nothing.
    EXPECT_EQ("0", g.Eval("e.bindToHud({}, 1)"));
    EXPECT_EQ("0", g.Eval("e.bindToHud(e, 1)"));
    EXPECT_EQ("0", g.Eval("e.unbindFmHud(e)"));
    EXPECT_EQ(engine.get(), rpm->source);
    EXPECT_EQ(1, gear->index);
    EXPECT_EQ(2, engine->BoundItems().Num());
    EXPECT_EQ("0", g.Eval("e.unbindFmHud(gear)"));
    EXPECT_EQ(nullptr, gear->source);
    engine.reset();
    EXPECT_EQ(nullptr, rpm->source);
    rpm->Release();
    gear->Release();
}

TEST_F(GearEngineTest, ScriptMethodsDriveTheEngineAndBadArgumentsChangeNothing) {
    g.Global("e", engine->GetJSObject(1));
    EXPECT_EQ("0", g.Eval("e.applyFrom({gears: [{}, {}, {}], shit_time: 4, max_rpm: 60})"));
    EXPECT_EQ(3, engine->iGearCount);
    EXPECT_EQ("0", g.Eval("e.setPowerLevel(1.5)"));
    EXPECT_EQ("1.5", g.Eval("e.getPowerLevel()"));
    g.Eval("e.shiftTo(2); e.gearDown();");
    EXPECT_EQ("1", g.Eval("e.getCurGear()"));
    EXPECT_EQ(2, engine->iShiftCount);
    g.Eval("e.gearUp()");
    EXPECT_EQ(4, engine->iShiftCount);
    engine->iShiftCount = 0;
    engine->Update();
    EXPECT_EQ("1.5", g.Eval("e.getCurRPM()"));
    EXPECT_EQ("1.5", g.Eval("e.getCurPower()"));
    EXPECT_EQ("\"undefined\"", g.Eval("typeof e.update"));

    // Bad arguments: nothing changes.
    g.Eval("e.applyFrom(); e.applyFrom(7); e.applyFrom('gears');");
    g.Eval("e.shiftTo(9); e.shiftTo(-4); e.shiftTo('x'); e.shiftTo({}); e.shiftTo(); e.setPowerLevel('x');");
    EXPECT_EQ("1.5", g.Eval("e.getPowerLevel()"));
    EXPECT_EQ(3, engine->iGearCount);
    EXPECT_EQ(60 * kOne, engine->iMaxRPM);
    EXPECT_EQ("2", g.Eval("e.getCurGear()"));
    // "reset" with anything keeps the engine's environment.
    ZQX3DEnv* env = engine->lpEnv;
    EXPECT_EQ("0", g.Eval("e.reset(layer)"));
    EXPECT_EQ("0", g.Eval("e.reset()"));
    EXPECT_EQ(env, engine->lpEnv);
    EXPECT_EQ(0, engine->iGearCount);

    // A script that keeps the object of an engine that has gone reaches
    // nothing.
    engine.reset();
    EXPECT_EQ("undefined", g.Eval("e.getCurRPM()"));
    EXPECT_EQ("undefined", g.Eval("e.shiftTo(1)"));
    EXPECT_EQ("undefined", g.Eval("e.getCurGear.call({})"));
}

} // namespace
