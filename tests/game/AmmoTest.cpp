// Ammunition stores: marks crossed both ways, clamping, charging, taking
// and reloading, and the description keys.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "WeaponFixture.h"

namespace ammo_test {

using namespace weaponfix;

class AmmoTest : public WeaponFixture {
protected:
    // A store of maximum 10 whose marks log "index:up".
    ZQXSGameAmmo* Store(const std::string& keys = "") {
        // Keys are appended after the defaults, and in a script object the later of two equal keys
        // wins, so "charge: 1" in keys overrides the "charge: 0" before it.
        ZQXSGameAmmo* a = Ammos("[{name: 's', full_num: 10, charge: 0" + (keys.empty() ? "" : ", " + keys) + "}]");
        g.Eval("a.onMark = function (i, up) { log.push(i + ':' + up); };");
        return a;
    }
};

struct MarkCase {
    // Counts are in whole units and are scaled by kOne in the test; log is the expected text, with
    // marks separated by spaces.
    const char* name;
    double from, to;
    const char* log;
};

// GoogleTest finds this through the parameter's namespace and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

class AmmoMarkTest : public AmmoTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(AmmoMarkTest, SetAmmoReportsEachMarkCrossed) {
    const MarkCase& c = GetParam();
    Start();
    ZQXSGameAmmo* a = Store();
    a->SetMark(0, 4 * kOne);
    a->SetMark(3, 8 * kOne);
    a->SetMark(5, 2 * kOne);
    a->RemoveMark(5);
    // The count is written directly, so reaching the starting value reports no crossing and the
    // log holds only what SetAmmo does.
    a->iNum = int(c.from * kOne);
    a->SetAmmo(int(c.to * kOne));
    EXPECT_EQ(c.log, Log());
}

// A count equal to a mark still counts as below it: 5 to 4 reports down and 4 to 5 reports up.
// Crossings follow the clamped count, so 7 to 50 stops at 10 and passes only the mark at 8.
const MarkCase kMarks[] = {
    {"RisingPastAMark", 3, 5, "0:1"},
    {"FallingOntoAMark", 5, 4, "0:0"},
    {"NoChangeNoCall", 4, 4, ""},
    {"RisingOffTheMark", 4, 5, "0:1"},
    {"RisingPastTwoInMarkOrder", 1, 9, "0:1 3:1"},
    {"ClampedAtFullStillCrosses", 7, 50, "3:1"},
    {"NegativeEmptiesAndCrosses", 5, -3, "0:0"},
    {"DisabledMarkIsQuiet", 3, 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, AmmoMarkTest, ::testing::ValuesIn(kMarks),
                         [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST_F(AmmoTest, ChargingFillsAndDrainsWithinTheBounds) {
    Start();
    // One step of 1.0 from 9.5 would give 10.5, so the first update already meets the upper bound.
    ZQXSGameAmmo* a = Store("cur_num: 9.5, charge: 1, charge_speed: 1");
    a->Update();
    EXPECT_EQ(10 * kOne, a->GetNum());
    a->Update();
    EXPECT_EQ(10 * kOne, a->GetNum());
    a->SetChargeSpeed(-kOne);
    // Ten steps of -1.0 empty the store; the last two show that it stays at zero.
    for (int i = 0; i < 12; ++i)
        a->Update();
    EXPECT_EQ(0, a->GetNum());
    a->SetCharging(0);
    a->SetChargeSpeed(kOne);
    a->Update();
    EXPECT_EQ(0, a->GetNum());
    // The unit steps its stores.
    a->SetCharging(1);
    unit->Update();
    EXPECT_EQ(kOne, a->GetNum());
}

TEST_F(AmmoTest, UseAndReloadReturnWhatMoved) {
    Start();
    ZQXSGameAmmo* a = Store("cur_num: 2");
    EXPECT_EQ(2 * kOne, a->UseAmmo(3 * kOne));
    EXPECT_EQ(0, a->GetNum());
    a->SetAmmo(3 * kOne);
    // A negative amount takes nothing and adds nothing.
    EXPECT_EQ(0, a->UseAmmo(-kOne));
    EXPECT_EQ(3 * kOne, a->GetNum());
    a->Reload(20 * kOne);
    EXPECT_EQ(10 * kOne, a->GetNum());
    // Added to 10.0 this is far below zero but still fits an int, so the sum clamps to empty
    // instead of wrapping round.
    a->Reload(INT32_MIN);
    EXPECT_EQ(0, a->GetNum());
    a->ReloadTo(6 * kOne);
    EXPECT_EQ(6 * kOne, a->GetNum());
    // ReloadTo raises the count but does not lower it: 2.0 against 6.0 changes nothing.
    a->ReloadTo(2 * kOne);
    EXPECT_EQ(6 * kOne, a->GetNum());
    EXPECT_EQ(6, a->GetIntNum());
    EXPECT_EQ(6 * kOne, a->GetGameValue(3));
    EXPECT_EQ(10 * kOne, a->GetGameFullValue(1));
}

TEST_F(AmmoTest, DescriptionKeysAreReadAndConsumed) {
    Start();
    JS::RootedObject desc(g.CX(), g.Obj("({name: 'n', full_num: 4, charge_speed: 0.5, charge: 0, extra: 1})"));
    ZQXSGameAmmo a(unit);
    EXPECT_EQ(0, a.ApplyFrom(g.CX(), desc));
    EXPECT_EQ(ZQXString("n"), a.sName);
    EXPECT_EQ(4, a.iMaxNum);
    EXPECT_EQ(4 * kOne, a.GetNum()); // full_num fills the store
    EXPECT_EQ(kOne / 2, a.GetChargeSpeed());
    EXPECT_EQ(0, a.IsCharging());
    g.Global("d", desc);
    // Reading deletes the keys of the store's numbers but leaves name in place, next to the
    // unknown key.
    EXPECT_EQ("\"name,extra\"", g.Eval("Object.keys(d).join()"));
    // The count is stored as given; a negative maximum clamps to nothing.
    JS::RootedObject over(g.CX(), g.Obj("({cur_num: 9, full_num: -2})"));
    a.ApplyFrom(g.CX(), over);
    EXPECT_EQ(-2, a.iMaxNum);
    EXPECT_EQ(9 * kOne, a.GetNum());
    a.SetAmmo(3 * kOne);
    EXPECT_EQ(0, a.GetNum());
    EXPECT_EQ(0, a.GetGameFullValue(0));
}

TEST_F(AmmoTest, MarksOutsideTheTenAreIgnored) {
    Start();
    ZQXSGameAmmo* a = Store("cur_num: 5");
    // Valid marks are 0 to 9, so -1 and 10 are the nearest misses on either side.
    for (int i : {-1, 10, 1 << 30})
        a->SetMark(i, kOne);
    for (const auto& m : a->iMarks)
        EXPECT_EQ(0, m.enabled);
    a->SetMark(9, kOne);
    // Index 10 must not spill over onto its neighbour, the last valid mark 9.
    a->RemoveMark(10);
    EXPECT_EQ(1, a->iMarks[9].enabled);
    a->SetAmmo(0);
    EXPECT_EQ("9:0", Log());
}

} // namespace ammo_test
