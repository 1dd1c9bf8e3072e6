// The script classes "ZQXWeapon" and "ZQXAmmo": methods and constants,
// arguments that cannot be read, HUD items bound through them and let go
// when the weapon or store goes, and the arms built from descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelRun.h"
#include "WeaponFixture.h"
#include "ZQX3DHudValueBar.h"
#include "ZQX3DHudValueText.h"

namespace weapon_script_test {

using namespace weaponfix;

class WeaponScriptTest : public WeaponFixture {
protected:
    // Both pointers are borrowed: the unit owns the weapon and the store, so they dangle once the
    // unit is released.
    ZQXSGameWeapon* w = nullptr;
    ZQXSGameAmmo* a = nullptr;
    // Must run first in a test that uses w or a. The store holds 3 of 30 rounds with charging off;
    // the weapon names no store, so its clip refills without one. The unit becomes the script
    // global u.
    void Arm() {
        Start();
        a = Ammos("[{name: 's', full_num: 30, cur_num: 3, charge: 0}]");
        w = Weapon("clip_num: 2, clip_time: 5, callbacks: 2, tag: 4");
        g.Global("u", unit->GetJSObject(1));
    }
};

TEST_F(WeaponScriptTest, WeaponMethodsSwitchFireReloadAndShoot) {
    Arm();
    EXPECT_EQ("0", g.Eval("w.fireOn(5)"));
    EXPECT_EQ(1, w->iFireOn);
    EXPECT_EQ("5", g.Eval("w.getFireTag()"));
    EXPECT_EQ("4", g.Eval("w.getTag()"));
    g.Eval("w.setTag(3); w.setFireTag(8); w.setCallbacks(9)");
    // Eval answers a string with its quotes, so substr(1, 5) cuts "3 8 9" out of them.
    EXPECT_EQ("3 8 9", g.Eval("[w.getTag(), w.getFireTag(), w.getCallbacks()].join(' ')").substr(1, 5));
    EXPECT_EQ("1", g.Eval("w.isCanFire()"));
    EXPECT_EQ("0", g.Eval("w.reloadClip()"));
    EXPECT_EQ("0", g.Eval("w.isCanFire()"));
    // The clip is full as soon as the reload starts; it is the countdown of five steps that makes
    // isCanFire answer 0.
    EXPECT_EQ(2, w->iRounds);
    // A running reload does not stop a shot asked for.
    EXPECT_EQ("0", g.Eval("w.shoot()"));
    EXPECT_EQ(1u, Bullets()->shots.size());
    EXPECT_EQ(1, w->iRounds);
    EXPECT_EQ("0", g.Eval("w.fireOff()"));
    EXPECT_EQ(0, w->iFireOn);
    // No tag is tag 0.
    g.Eval("w.fireOn()");
    // The missing argument overwrites the 8 set by setFireTag above, rather than keeping it.
    EXPECT_EQ(0, w->iFireTag);
}

TEST_F(WeaponScriptTest, ConstantsAreReadOnlyOnTheClass) {
    Arm();
    // The flags are bits for callbacks, the events are plain numbers. Events 1 to 4 belong to bits
    // 1, 2, 4 and 8, while the refusals 5 to 8 share FLAG_CANTFIRE, 16.
    EXPECT_EQ("\"1 2 4 8 16 1 2 3 4 5 6 7 8 9\"",
              g.Eval("['FLAG_LASTBURST', 'FLAG_SHOOT', 'FLAG_NOAMMO', 'FLAG_RELOAD', 'FLAG_CANTFIRE',"
                     " 'EVENT_LASTBURST', 'EVENT_SHOOT', 'EVENT_NOAMMO', 'EVENT_RELOAD', 'EVENT_NOTARGET',"
                     " 'EVENT_TOOFAR', 'EVENT_TOONEAR', 'EVENT_NOANGLE', 'EVENT_FIREOFF']"
                     ".map(function (k) { return ZQXWeapon[k]; }).join(' ')"));
    // Outside strict mode a write or delete on a read-only property fails silently, so the
    // expression runs on and w still reads 2 through its prototype.
    EXPECT_EQ("2", g.Eval("ZQXWeapon.FLAG_SHOOT = 7; delete ZQXWeapon.FLAG_SHOOT; w.FLAG_SHOOT"));
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(a) === ZQXAmmo && a.FLAG_SHOOT === undefined"));
}

TEST_F(WeaponScriptTest, StoreMethodsConvertRawAndWholeAmounts) {
    Arm();
    // setAmmo takes the raw 16.16 amount, so 10 is 10/65536 of a round, while reload takes whole
    // rounds: 10 more make 10 * 65536 + 10 = 655370.
    EXPECT_EQ("0", g.Eval("a.setAmmo(10)"));
    EXPECT_EQ(10, a->GetNum()); // raw 16.16
    EXPECT_EQ("0", g.Eval("a.reload(10)"));
    EXPECT_EQ(10 * kOne + 10, a->GetNum());
    g.Eval("a.setAmmo(3 * 65536)");
    // One whole round is asked for and the raw amount taken comes back, 65536, which leaves 2 of
    // the 3 rounds.
    EXPECT_EQ("65536", g.Eval("a.useAmmo(1)"));
    EXPECT_EQ("2", g.Eval("a.getNum()"));
    EXPECT_EQ("2", g.Eval("a.getIntNum()"));
    EXPECT_EQ("0", g.Eval("a.reloadTo(5.5)"));
    EXPECT_EQ("5.5", g.Eval("a.getNum()"));
    g.Eval("a.setCharging(1); a.setChargeSpeed(0.25)");
    EXPECT_EQ("1 0.25", g.Eval("[a.isCharging(), a.getChargeSpeed()].join(' ')").substr(1, 6));
    // The store stands at 5.5 here. Emptying it passes mark 2 on the way down, so onMark gets
    // index 2 and 0 for a fall; mark 4, already removed, reports nothing.
    g.Eval("a.onMark = function (i, up) { log.push(i + ':' + up); }; a.setMark(2, 5); a.setMark(4, 7);"
           " a.removeMark(4); a.setAmmo(0)");
    EXPECT_EQ("2:0", Log());
    // Without cur_num the store is filled to its new full_num, and charge: 0 ends the charging
    // switched on above.
    EXPECT_EQ("0", g.Eval("a.applyFrom({full_num: 20, charge: 0})"));
    EXPECT_EQ(20 * kOne, a->GetNum());
    EXPECT_EQ(0, a->IsCharging());
}

TEST_F(WeaponScriptTest, ArgumentsThatCannotBeReadChangeNothing) {
    Arm();
    // Gives the store a live mark, so that a bad setMark or removeMark call would have something
    // to disturb.
    a->SetMark(1, kOne);
    // The calls cover missing and non-numeric arguments, a valueOf that throws, mark indices out
    // of range, objects that are no HUD item and methods called on an object of another class.
    const char* bad[] = {
        "w.setTag()", "w.setTag('x')", "w.setTag({valueOf: function () { throw 1; }})", "w.setFireTag(NaN)",
        "w.setCallbacks(Infinity)", "w.fireOn('x')", "w.fireOn({valueOf: function () { throw 2; }})",
        "w.bindToHud(5, 0)", "w.bindToHud(u, 0)", "w.unbindFmHud({})", "w.shoot.call(a)", "w.fireOn.call({}, 1)",
        "a.setAmmo()", "a.setAmmo('many')", "a.useAmmo()", "a.useAmmo(undefined)", "a.reload()", "a.reload('x')",
        "a.reloadTo()", "a.setCharging()", "a.setChargeSpeed()", "a.setChargeSpeed('fast')", "a.setMark(0)",
        "a.setMark(11, 1)", "a.setMark(-1, 1)", "a.removeMark()", "a.removeMark('x')", "a.applyFrom(5)",
        "a.applyFrom()", "a.bindToHud(layer, 0)", "a.setAmmo.call(w, 5)", "a.useAmmo.call(u, 1)",
    };
    // Flattens everything the calls could touch into one vector, so a single comparison covers it.
    // The shot count is there because w.shoot.call(a) must not fire.
    auto state = [&] {
        std::vector<int> s = {w->iTag, w->iFireTag, w->iCallbacks, w->iFireOn, w->iShotCount, w->iRounds,
                              a->iNum, a->iCharging, a->iChargeSpeed, int(w->BoundItems().Num()),
                              int(a->BoundItems().Num()), int(Bullets()->shots.size())};
        for (const auto& m : a->iMarks)
            s.insert(s.end(), {m.value, m.enabled});
        return s;
    };
    const std::vector<int> before = state();
    for (const char* js : bad) {
        const std::string r = g.Eval(js);
        EXPECT_EQ(before, state()) << js;
        // "rror" matches both "Error" and "error", so an exception that reaches the page fails the
        // case, even one thrown by the argument's own valueOf.
        EXPECT_EQ(std::string::npos, r.find("rror")) << js << " -> " << r;
    }
    EXPECT_EQ("-1", g.Eval("a.applyFrom(5)"));
}

TEST_F(WeaponScriptTest, HudItemsAreUnboundWhenTheWeaponAndStoreGo) {
    Arm();
    // The test holds a reference to each item and has to release it: gone in mid-test, the other
    // two after the unit.
    ZQX3DHudValueBar* bar = ZQX3DHudValueBar::Create(g.layer);
    ZQX3DHudValueText* text = ZQX3DHudValueText::Create(g.layer);
    ZQX3DHudValueBar* gone = ZQX3DHudValueBar::Create(g.layer);
    g.Global("bar", bar->GetJSObject(1));
    g.Global("text", text->GetJSObject(1));
    g.Global("gone", gone->GetJSObject(1));
    // Eval answers the last expression only, so this "0" is the result of binding gone.
    EXPECT_EQ("0", g.Eval("w.bindToHud(bar, 2); a.bindToHud(text, 0); a.bindToHud(gone, 1)"));
    EXPECT_EQ(w, bar->GetGameValueSource());
    EXPECT_EQ(a, text->GetGameValueSource());
    w->ReloadClip();
    // Value 2 is the reload countdown, so with clip_time 5 both the value and its full amount are
    // 5.0 just after the reload.
    EXPECT_EQ(5 * kOne, bar->GetGameValueSource()->GetGameValue(2));
    EXPECT_EQ(5 * kOne, bar->GetGameValueSource()->GetGameFullValue(2));
    // Only the source an item is bound to unbinds it.
    EXPECT_EQ("0", g.Eval("a.unbindFmHud(bar)"));
    EXPECT_EQ(w, bar->GetGameValueSource());
    // An item freed first leaves its store.
    g.Eval("gone = null");
    gone->Release();
    EXPECT_EQ(1, a->BoundItems().Num());
    // The unit goes: its weapons and stores let their items go, and the
    // scripts still holding them reach nothing.
    g.Eval("u = null");
    unit->Release();
    unit = nullptr;
    EXPECT_EQ(nullptr, bar->GetGameValueSource());
    EXPECT_EQ(nullptr, text->GetGameValueSource());
    EXPECT_EQ("undefined", g.Eval("w.fireOn(1)"));
    EXPECT_EQ("undefined", g.Eval("a.getNum()"));
    bar->Release();
    text->Release();
}

TEST_F(WeaponScriptTest, ArmsAreBuiltFromObjectElementsAndFoundByNameOrIndex) {
    Start();
    // Elements that are no objects are skipped and take no index: the two guns become weapons 0
    // and 1. For a name used twice the first one is found.
    Weapons("[1, null, {name: 'gun', label: 'x'}, 'str', {name: 'gun', tag: 2}]");
    Ammos("[{name: 's', full_num: 2, extra: 1}, 7]");
    ASSERT_EQ(2, unit->arms.iWeapons.Num());
    ASSERT_EQ(1, unit->arms.iAmmos.Num());
    ZQXSGameWeapon* first = unit->arms.GetWeaponById(0);
    EXPECT_EQ(first, unit->GetWarMacWeapon(ZQXString("gun")));
    EXPECT_EQ(nullptr, unit->arms.GetWeapon(ZQXString("none")));
    EXPECT_EQ(nullptr, unit->arms.GetWeaponById(-1));
    EXPECT_EQ(nullptr, unit->arms.GetWeaponById(2));
    EXPECT_EQ(nullptr, unit->arms.GetAmmoById(1));
    EXPECT_EQ(unit->arms.GetAmmoById(0), unit->GetWarMacAmmo(ZQXString("s")));
    // A weapon's description stays on its script object; a store's does
    // not.
    g.Global("first", first->GetJSObject(0));
    EXPECT_EQ("\"x gun\"", g.Eval("first.label + ' ' + first.name"));
    EXPECT_EQ("undefined", g.Eval("a.extra"));
}

// In the real zqx a level's scripts find the weapon and store classes with
// their constants as soon as the page has a world; the bare prototypes
// have no native and do nothing.
TEST(WeaponLevelRun, APageWithAWorldSeesTheWeaponAndStoreClasses) {
    LevelRun level;
    // The page prints one line starting with "arms: ", which is picked out of the child's error
    // output. The calls on the bare prototypes must answer undefined without a script error.
    const std::string url = level.Page(
        "arms.zml", LevelRun::WorldScript("{type: 'sgame', bullets: {group: 1, types: [{name: 'shell'}]}}") +
                        "DBOut('arms: ', ZQXWeapon.EVENT_NOANGLE, ' ', ZQXWeapon.FLAG_CANTFIRE, ' ',"
                        " typeof ZQXAmmo.setAmmo, ' ', ZQXWeapon.shoot(), ' ', ZQXAmmo.getNum());\n"
                        "exitApp();\n");
    ZQXChildResult r = level.Run(url, 5);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"arms: 8 16 function undefined undefined"}), LevelRun::Lines(r.err, "arms: "))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace weapon_script_test
