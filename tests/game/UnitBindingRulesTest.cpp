// The binding rules (BindingRules.h) over the unit classes and the natives
// units own (hit points, stores, weapons, gear engines), each made by a page
// through the real game world. The base classes "ZQX3DGameUnit" and
// "ZQXSGameUnit" are no kind a page makes; their methods are checked on
// every kind's prototype, which carries them.
#include <gtest/gtest.h>

#include <algorithm>

#include "BindingRules.h"
#include "GameHarness.h"

namespace {

using bindingrules::MadeClass;

// Each kind as a page makes it; the page keeps them in `objs` (MakeAll).
const std::vector<std::pair<const char*, const char*>> kMakes = {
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

#define UNIT_CLASS(name) {name, "objs['" name "']", "Object.getPrototypeOf(objs['" name "'])"}
const std::vector<MadeClass> kUnitClasses = {
    UNIT_CLASS("ZQXSGStaticUnit"), UNIT_CLASS("ZQXSGStoneUnit"), UNIT_CLASS("ZQXSGUserUnit"),
    UNIT_CLASS("ZQXSGAIUnit"),     UNIT_CLASS("ZQXSGSubUnit"),   UNIT_CLASS("ZQXSGTowerUnit"),
    UNIT_CLASS("ZQXSGameHP"),      UNIT_CLASS("ZQXAmmo"),        UNIT_CLASS("ZQXWeapon"),
    UNIT_CLASS("ZQXGearEngine"),
};
#undef UNIT_CLASS

class UnitBindingRule : public ::testing::TestWithParam<MadeClass> {
protected:
    GameHarness g;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4}}"));
        std::string script = "var objs = {};";
        for (const auto& m : kMakes)
            script += std::string("objs['") + m.first + "'] = " + m.second + ";";
        ASSERT_EQ("\"\"", g.Eval(script + "''"));
    }
    bindingrules::Eval Evaluator() {
        return [this](const std::string& text, JS::MutableHandleValue v) { return g.h.Eval(text, v); };
    }
};

// Every method of every unit class keeps the four rules. A unit object
// whose unit is gone still answers isDead() 1 (scripts keep such
// references; GameUnitTest pins it), so isDead is left out here.
TEST_P(UnitBindingRule, EveryMethodKeepsTheRules) {
    std::vector<std::string> methods = bindingrules::Methods(g.CX(), Evaluator(), GetParam().holder);
    methods.erase(std::remove(methods.begin(), methods.end(), "isDead"), methods.end());
    bindingrules::CheckMade(g.CX(), Evaluator(), GetParam(), kUnitClasses, methods);
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryUnitClass, UnitBindingRule, ::testing::ValuesIn(kUnitClasses),
                         bindingrules::MadeClassName);

// A call whose script drops the last reference on the unit (or on the unit
// owning the native) runs with the unit held: the unit goes when the call
// returns, not under it. Each case hides unit u (so that removing it from
// the world drops it) and calls `call`, whose handler runs drop().
struct HoldCase {
    const char* name;
    const char* unit; // u's description
    const char* call; // script text; its handler calls drop()
};

const HoldCase kHolds[] = {
    {"UnitSignedAsDead", "{type: 'static'}", "u.onDead = drop; u.signAsDead()"},
    {"HitPointsCrossingAMark", "{type: 'static', hp: [{full: 10}]}",
     "var h = u.getHP(0); h.setMark(0, 5); h.onHPEvent = drop; h.setHP(2)"},
    {"GearEngineReadingADescription", "{type: 'user', engine: {gears: [{}]}}",
     "u.getEngine().applyFrom({get max_rpm() { drop(); return 5; }})"},
    {"StoreReadingADescription", "{type: 'user', ammos: [{name: 'shell'}]}",
     "u.getAmmo('shell').applyFrom({get full_num() { drop(); return 5; }})"},
};

class UnitHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(UnitHold, TheUnitGoesWhenTheCallReturns) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ASSERT_NE(nullptr, g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4}}"));
    EXPECT_EQ("\"dropping,dropped,freed,returned\"",
              g.Eval(std::string("var log = []; var u = game.addHiddenUnit(") + GetParam().unit +
                     ", 1); u.onFree = function () { log.push('freed'); };"
                     " var dropped = false; function drop() { if (dropped) return; dropped = true; log.push('dropping'); game.removeHiddenUnit(u); log.push('dropped'); }" +
                     GetParam().call + "; log.push('returned'); log.join()"));
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(EveryOwner, UnitHold, ::testing::ValuesIn(kHolds),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

} // namespace
