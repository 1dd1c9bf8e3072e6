// Hit-point records: damage by type (weights, factors, flags, callback
// order, clamping, the uncapped change), marks crossed both ways, the
// description keys, and HUD items bound to a record through its life.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQX3DHudItem.h"
#include "ZQXSGameUnitHP.h"

namespace hit_points_test {

// Each test gets a fresh harness and one unit. Record() makes a record from script text and hooks
// its callbacks to a global log, which Log() reads back, so tests compare both the state and the
// order of callbacks in one string.
class HitPointsTest : public ::testing::Test {
protected:
    GameHarness g;
    // Owned through a reference that TearDown() drops. A test that releases the unit itself must
    // set this to null, or it would be released twice.
    TestGameUnit* unit = nullptr;

    void SetUp() override {
        // A failure here returns before the unit exists. TearDown() still runs then, hence its
        // null check.
        ASSERT_NE(nullptr, StartTestGame(g));
        unit = new TestGameUnit(g.Game());
    }
    void TearDown() override {
        if (unit) unit->Release();
    }
    // A record of the unit made from desc (script text), as the global h,
    // whose callbacks log to the global log ("kind:a:b", "down:z").
    ZQXSGameUnitHP* Record(const std::string& desc) {
        // Rooted so that garbage collection during AddHP() can't take the description away.
        JS::RootedObject d(g.CX(), g.Obj(desc));
        ZQXSGameUnitHP* hp = unit->GetHP(unit->AddHP(g.CX(), d));
        // Each call replaces h and starts a new log. A test with two records must give the earlier
        // one another global name before using it from script.
        g.Global("h", hp->GetJSObject(1));
        g.Eval("var log = []; h.onHPEvent = function (k, a, b) { log.push(k + ':' + a + ':' + b); };"
               " h.onHPDown = function (z) { log.push('down:' + z + ':' + arguments.length); };");
        return hp;
    }
    std::string Log() {
        // Eval() gives a string result in quotes, so the outer pair is cut off: an empty log comes
        // back as two quotes and becomes "".
        std::string s = g.Eval("log.join(' ')");
        return s.size() >= 2 ? s.substr(1, s.size() - 2) : s;
    }
};

struct DamageCase {
    const char* name;
    std::string desc;
    int flags;
    int damage; // 16.16
    int hp;     // after, 16.16
    // The part of the damage no flagged type took, before factors are applied.
    int left;   // returned, 16.16
    std::string log;
};

class HitPointDamageTest : public HitPointsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(HitPointDamageTest, TypesTakeTheirSharesInOrder) {
    const DamageCase& k = GetParam();
    ZQXSGameUnitHP* hp = Record(k.desc);
    // The marks are set after the record is made, so with cur: 10 both already lie above the HP
    // and falling to 0 crosses neither.
    hp->SetMark(0, 50 * kOne);
    hp->SetMark(1, 20 * kOne);
    EXPECT_EQ(k.left, hp->TakeDamage(k.flags, k.damage));
    EXPECT_EQ(k.hp, hp->GetHP());
    EXPECT_EQ(k.log, Log());
}

const std::string kCallback = "{callback: 1";
// A type takes its weight's share of what is left, and the factor scales only the HP lost. In
// AWeightPassesTheRestOn type 0 takes 20 of 40 and costs 40 HP, type 1 takes the other 20 at
// factor 1, so 100 falls by 60 to 40. Log entries starting with 1 are marks (index, then 1 for
// rising), those with 0 are damage (flags, change). Marks come first, then the damage, then
// "down". In HugeProductsSaturate the change of -32868 is the lowest 16.16 value, -32768, less the
// starting 100.
INSTANTIATE_TEST_SUITE_P(
    Table, HitPointDamageTest,
    ::testing::Values(
        DamageCase{"TheFirstTypeTakesAll", kCallback + "}", 0x1, 30 * kOne, 70 * kOne, 0, "0:1:-30"},
        DamageCase{"NoFlagsNoDamage", kCallback + "}", 0, 30 * kOne, 100 * kOne, 30 * kOne, ""},
        DamageCase{"AWeightPassesTheRestOn", kCallback + ", damages: [{type: 0, weight: 0.5, factor: 2}]}", 0x3,
                   40 * kOne, 40 * kOne, 0, "1:0:0 0:3:-60"},
        DamageCase{"UnsetTypesAreSkipped", kCallback + ", damages: [{type: 0, weight: 0.25}]}", 0x5, 40 * kOne,
                   60 * kOne, 0, "0:5:-40"},
        DamageCase{"TheUncappedChangeIsReported", kCallback + ", cur: 10}", 0x1, 50 * kOne, 0, 0,
                   "0:1:-50 down:0:1"},
        DamageCase{"AnEmptyRecordTakesNothing", kCallback + ", cur: 0}", 0x1, 50 * kOne, 0, 50 * kOne, ""},
        DamageCase{"EmptyingStopsLaterTypes", kCallback + ", cur: 10, damages: [{type: 0, weight: 0.5}]}", 0x3,
                   40 * kOne, 0, 20 * kOne, "0:3:-20 down:0:1"},
        DamageCase{"WithoutTheFlagOnlyMarksAndDown", "{cur: 55}", 0x1, 60 * kOne, 0, 0,
                   "1:0:0 1:1:0 down:0:1"},
        DamageCase{"FactorZeroAbsorbsWithoutLoss", kCallback + ", damages: [{type: 0, factor: 0}]}", 0x1,
                   30 * kOne, 100 * kOne, 0, "0:1:0"},
        DamageCase{"NegativeDamageHealsWithoutReport", kCallback + ", cur: 45}", 0x1, -10 * kOne, 55 * kOne, 0,
                   "1:0:1"},
        DamageCase{"HugeProductsSaturate", kCallback + ", damages: [{type: 0, factor: 30000}]}", 0x1,
                   30000 * kOne, 0, 0, "1:0:0 1:1:0 0:1:-32868 down:0:1"},
        DamageCase{"HighTypeBits", kCallback + ", damages: [{type: 15, weight: 0.5}]}", int(0x8000), 10 * kOne,
                   95 * kOne, 5 * kOne, "0:32768:-5"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

struct MarkCase {
    const char* name;
    int from, to; // whole HP
    std::string log;
};

class HitPointMarkTest : public HitPointsTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(HitPointMarkTest, AMarkFiresWhenTheHPCrossesIt) {
    const MarkCase& k = GetParam();
    ZQXSGameUnitHP* hp = Record("{}");
    hp->SetHP(k.from * kOne);
    hp->SetMark(0, 50 * kOne);
    hp->SetMark(3, 80 * kOne);
    // Several cases end at or pass 40, such as 50 to 40, so this mark would show up in their logs
    // if removing it had no effect.
    hp->SetMark(5, 40 * kOne);
    hp->RemoveMark(5); // disabled: never fires
    // Drops whatever the setup logged, leaving just the step under test.
    g.Eval("log = []");
    hp->SetHP(k.to * kOne);
    EXPECT_EQ(k.log, Log());
}

// A mark counts as crossed downward when the HP goes from above it to it or below, and upward when
// it goes from it or below to above. So 60 to 50 fires the mark at 50, and 50 to 40 doesn't fire
// it again. Callbacks follow the index, not the value: falling from 90 to 10 reports mark 0 at 50
// before mark 3 at 80. SetHP() reaching 0 gives no "down" entry, unlike TakeDamage().
INSTANTIATE_TEST_SUITE_P(Table, HitPointMarkTest,
                         ::testing::Values(MarkCase{"FallingOntoIt", 60, 50, "1:0:0"},
                                           MarkCase{"RisingAboveIt", 50, 51, "1:0:1"},
                                           MarkCase{"FallingBelowFromOnIt", 50, 40, ""},
                                           MarkCase{"TheSameValue", 70, 70, ""},
                                           MarkCase{"SeveralInIndexOrder", 90, 10, "1:0:0 1:3:0"},
                                           MarkCase{"SeveralRising", 0, 100, "1:0:1 1:3:1"},
                                           MarkCase{"ClampedAboveFull", 50, 500, "1:0:1 1:3:1"},
                                           MarkCase{"ClampedBelowZero", 100, -5, "1:0:0 1:3:0"}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(HitPointsTest, TheDescriptionSetsTheRecordAndLeavesTheRestOnItsObject) {
    // Only the last damages entry is usable: the others lack a type, aren't objects, or name a
    // type outside 0 to 15. They must be skipped without falling back to type 0.
    ZQXSGameUnitHP* hp = Record("{full: 40, cur: 60, recv: 1.5, callback: 1, life: 3, tag: 9, type: 2, name: 'shield',"
                                " damages: [{factor: 4}, 'x', {type: 16, factor: 4}, {type: -1, weight: 0},"
                                " {type: 3, factor: 2, weight: 0.25}]}");
    EXPECT_EQ(40 * kOne, hp->GetFullHP());
    EXPECT_EQ(60 * kOne, hp->GetHP()); // not clamped until the next SetHP
    EXPECT_EQ(3 * kOne / 2, hp->GetRcvSpeed());
    EXPECT_EQ(1, hp->iCallback);
    EXPECT_EQ(3, hp->GetLife());
    EXPECT_EQ(9, hp->GetTag());
    EXPECT_EQ(2, hp->GetType());
    EXPECT_EQ(unit, hp->GetOwner());
    for (int t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(t == 3 ? 2 * kOne : kOne, hp->GetFactor(t));
        EXPECT_EQ(t == 3 ? kOne / 4 : kOne, hp->GetWeight(t));
    }
    // Keys the record has read are removed from the object, while an unknown one such as name
    // stays for scripts. The two callbacks are there because Record() added them.
    EXPECT_EQ("\"shield|name,onHPDown,onHPEvent\"", g.Eval("h.name + '|' + Object.keys(h).sort().join()"));
    // Recovery clamps; out-of-range indices do nothing.
    hp->Update();
    // 60 plus 1.5 would be 61.5, which is cut to the full 40.
    EXPECT_EQ(40 * kOne, hp->GetHP());
    hp->SetFactor(16, 7);
    hp->SetWeight(-1, 7);
    hp->SetMark(10, kOne);
    hp->RemoveMark(-1);
    // An index out of range reads as 0, not as the default factor 1.0.
    EXPECT_EQ(0, hp->GetFactor(-1));
    EXPECT_EQ(0, hp->GetWeight(16));
    for (const auto& m : hp->iMarks)
        EXPECT_EQ(0, m.enabled);
    // A new "damages" list starts again from 1.0 everywhere; the defaults
    // of a record without keys.
    ZQXSGameUnitHP* plain = Record("{}");
    EXPECT_EQ(100 * kOne, plain->GetHP());
    EXPECT_EQ(-1, plain->GetLife());
    EXPECT_EQ(0, plain->iCallback);
}

TEST_F(HitPointsTest, RecoveryRenewAndAddStayWithinZeroAndFull) {
    // Two updates take 10 to 6 and 2; the third would give -2 and stops at 0.
    ZQXSGameUnitHP* hp = Record("{full: 10, recv: -4}");
    hp->Update();
    hp->Update();
    EXPECT_EQ(2 * kOne, hp->GetHP());
    hp->Update();
    EXPECT_EQ(0, hp->GetHP());
    // The empty log means something because "down" needs no callback flag, as
    // WithoutTheFlagOnlyMarksAndDown shows.
    EXPECT_EQ("", Log()); // recovery never reports "onHPDown"
    hp->Renew();
    EXPECT_EQ(10 * kOne, hp->GetHP());
    hp->AddHP(0x7FFFFFFF); // saturates, then clamps
    EXPECT_EQ(10 * kOne, hp->GetHP());
    hp->SetRcvSpeed(int(0x80000000));
    hp->Update();
    EXPECT_EQ(0, hp->GetHP());
}

TEST_F(HitPointsTest, BoundHudItemsShowTheRecordAndAreUnboundWhenItGoes) {
    ZQXSGameUnitHP* a = Record("{full: 80, cur: 30}");
    ZQXSGameUnitHP* b = Record("{life: 0}");
    BoundItem* onA = new BoundItem(g.layer);
    BoundItem* onB = new BoundItem(g.layer);
    a->BindToHud(onA, 4);
    EXPECT_EQ(a, onA->source);
    EXPECT_EQ(30 * kOne, onA->source->GetGameValue(onA->index));
    // The index passed here differs from the bound 4 on purpose: the record answers the same for
    // either.
    EXPECT_EQ(80 * kOne, onA->source->GetGameFullValue(7));
    EXPECT_EQ(0, onA->source->GetGameMinValue(0));
    // Through the script class: a foreign object binds nothing.
    g.Global("item", onB->GetJSObject(1));
    g.Global("hb", b->GetJSObject(1));
    // The script call returns 0 whether or not it binds, so the item's source has to be checked.
    EXPECT_EQ("0", g.Eval("hb.bindToHud({}, 1)"));
    EXPECT_EQ("0", g.Eval("hb.bindToHud(layer, 1)"));
    EXPECT_EQ(nullptr, onB->source);
    EXPECT_EQ("0", g.Eval("hb.bindToHud(item, 2)"));
    EXPECT_EQ(b, onB->source);
    EXPECT_EQ(2, onB->index);
    // Only the record an item is bound to unbinds it.
    g.Global("ha", a->GetJSObject(1));
    EXPECT_EQ("0", g.Eval("ha.unbindFmHud(item)"));
    EXPECT_EQ(b, onB->source);
    // The record whose life is 0 goes at the unit's next update, letting
    // its item go first.
    unit->Update();
    // Record a stays because its life defaults to -1. From here on b must not be used.
    EXPECT_EQ(1, unit->iHPs.Num());
    EXPECT_EQ(nullptr, onB->source);
    // An item freed first leaves its record; the unit's end unbinds the
    // others.
    BoundItem* gone = new BoundItem(g.layer);
    a->BindToHud(gone, 0);
    gone->Release();
    // The one left is onA.
    EXPECT_EQ(1, a->BoundItems().Num());
    unit->Release();
    // Keeps TearDown() from releasing the unit a second time.
    unit = nullptr;
    EXPECT_EQ(nullptr, onA->source);
    // The items outlive the unit and its records, so the test still has its own references to
    // drop.
    onA->Release();
    onB->Release();
}

TEST_F(HitPointsTest, ScriptMethodsConvertNumbersAndADeletedRecordReachesNothing) {
    Record("{full: 100}");
    g.Global("u", unit->GetJSObject(1));
    // Scripts pass and get whole HP, not 16.16 values. With no type flagged, all 30 come back.
    EXPECT_EQ("30", g.Eval("h.takeDamage(0, 30)"));
    EXPECT_EQ("\"0 70\"", g.Eval("h.takeDamage(1, 30) + ' ' + h.getHP()"));
    EXPECT_EQ("\"2.5 0.25 3 1 5\"",
              g.Eval("h.setFactor(2, 2.5); h.setWeight(2, 0.25); h.setTag(3); h.setType(1); h.setLife(5);"
                     " [h.getFactor(2), h.getWeight(2), h.getTag(), h.getType(), h.getLife()].join(' ')"));
    // renew() fills to the new 120, and -20 leaves 100.
    EXPECT_EQ("\"120 100 0.5\"", g.Eval("h.setFullHP(120); var f = h.getFullHP(); h.renew(); h.addHP(-20);"
                                        " h.setRcvSpeed(0.5); [f, h.getHP(), h.getRcvSpeed()].join(' ')"));
    EXPECT_EQ("0", g.Eval("h.renew()"));
    // The callbacks look up the global log on each call, so assigning a new array is enough to
    // clear it. The fall to 50 crosses 50.5; the later one to 20 is silent because the mark is
    // gone.
    EXPECT_EQ("\"1:0:0\"", g.Eval("log = []; h.setMark(0, 50.5); h.setHP(50); h.removeMark(0); h.setHP(20);"
                                  " log.join()"));
    EXPECT_EQ("true", g.Eval("h.getOwner() === u"));
    // A getter borrowed by an object of another class must give undefined, not read that object as
    // a record.
    EXPECT_EQ("undefined", g.Eval("h.getHP.call(u)"));
    EXPECT_EQ("undefined", g.Eval("h.getHP.call({})"));
    unit->Release();
    unit = nullptr;
    // The script still holds h after the unit has gone, so its methods must cope with having no
    // record behind them.
    EXPECT_EQ("undefined", g.Eval("h.getHP()"));
    EXPECT_EQ("undefined", g.Eval("h.takeDamage(1, 5)"));
}

} // namespace hit_points_test
