// The binding rules (BindingRuleChecks.h) over the unit classes and the
// natives units own (hit points, stores, weapons, gear engines), each made
// by a page through the real game world. The base classes "ZQX3DGameUnit"
// and "ZQXSGameUnit" are no kind a page makes; their methods are checked
// on every kind's prototype, which carries them.
#include <gtest/gtest.h>

#include "BindingRuleChecks.h"
#include "GameHarness.h"

namespace {

const char* const kWorld = "{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4}}";

const std::vector<BindingCase> kUnitClasses = {
    {"ZQXSGStaticUnit", "game.addUnit({type: 'static', hp: [{}]}, 1)"},
    {"ZQXSGStoneUnit", "game.addUnit({type: 'stone'}, 1)"},
    {"ZQXSGUserUnit", "game.addUnit({type: 'user', engine: {gears: [{}]}, ammos: [{name: 'shell'}],"
                      " weapons: [{name: 'gun', ammo: 'shell'}]}, 1)"},
    {"ZQXSGAIUnit", "game.addUnit({type: 'ai'}, 1)"},
    {"ZQXSGSubUnit", "game.addUnit({type: 'subnode'}, 1)"},
    {"ZQXSGTowerUnit", "game.addUnit({type: 'tower'}, 1)"},
    {"ZQXSGameHP", "objs.ZQXSGStaticUnit.getHP(0)"},
    {"ZQXAmmo", "objs.ZQXSGUserUnit.getAmmo('shell')"},
    {"ZQXWeapon", "objs.ZQXSGUserUnit.getWeapon('gun')"},
    {"ZQXGearEngine", "objs.ZQXSGUserUnit.getEngine()"},
};

std::string CaseName(const ::testing::TestParamInfo<BindingCase>& info) {
    return info.param.name;
}

class UnitBindingRule : public ::testing::TestWithParam<BindingCase> {
protected:
    GameHarness g;
    BindingRuleChecks rules{g.h};

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
        rules.MakeAll(kUnitClasses);
        // A unit object whose unit is gone still answers that it is dead.
        rules.Start(GetParam().name, {"isDead"});
    }
    void TearDown() override { rules.End(); }
};

TEST_P(UnitBindingRule, WrongThisAnswersNothing) {
    rules.WrongThisAnswersNothing(kUnitClasses);
}

TEST_P(UnitBindingRule, FreedNativeAnswersAsItsClassSays) {
    rules.FreedNativeAnswersAsItsClassSays();
}

TEST_P(UnitBindingRule, MissingArgumentsRead) {
    rules.MissingArgumentsRead();
}

TEST_P(UnitBindingRule, NonNumberArgumentsAreConvertedOrRefused) {
    rules.NonNumberArgumentsAreConvertedOrRefused();
}

INSTANTIATE_TEST_SUITE_P(EveryUnitClass, UnitBindingRule, ::testing::ValuesIn(kUnitClasses), CaseName);

// Every class of the table is registered by the page and bound through the
// layer.
TEST(UnitBindingClasses, EveryRowIsRegisteredAndBound) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ASSERT_NE(nullptr, g.InitGame(kWorld));
    BindingRuleChecks rules(g.h);
    rules.MakeAll(kUnitClasses);
    for (const BindingCase& c : kUnitClasses) {
        JSObject* proto = rules.Proto(c.name);
        ASSERT_NE(nullptr, proto) << c.name << " was never registered";
        EXPECT_NE(nullptr, zqxJSFindBoundClass(JS::GetClass(proto))) << c.name << " skips the binding layer";
    }
}

} // namespace
