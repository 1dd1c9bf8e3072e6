// The AI unit's script class "ZQXSGAIUnit": its constants, commands,
// flags, settings (the aim range raw, the others as numbers) and the
// description keys; then a level in the real zqx whose AI unit drives to a
// point, aims at its target and reports through "onAIEvent", and the sample
// level's opponents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedOne.h"
#include "GameHarness.h"
#include "LevelRun.h"
#include "TempDir.h"
#include "ZQXSGameAIUnit.h"

namespace {

using AI = ZQXSGameAIUnit;

// Gives each test a fresh game with two units, known to the script as u and t. The AI unit is also
// held as a native pointer, so a test can act through the script and check the fields directly, or
// the reverse.
class AIUnitScriptTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQXS3DGame* game = nullptr;
    AI* u = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use game and u without checking them.
        ASSERT_EQ("", g.Start());
        game = g.InitGame("{type: 'sgame', unitmap: {w: 16, h: 16, cell_w: 4, cell_h: 4}, groups: [{}, {}]}");
        ASSERT_NE(nullptr, game);
        // The numbers are picked for the field checks: some, like 0.5 and 0.25, are exact in 16.16
        // fixed point, others, like 0.7 and 0.2, show the rounding.
        g.Eval("var u = game.addUnit({type: 'ai', map_kind: 'active', pos: [10, 10, 0], auto_aim: true,"
               " aim_range: 5, aim_cos: 0.5, rot_gap: 0.7, rot_speed: 0.2, rot_acc: 0.03, power_move: 1.5,"
               " power_rot: 0.25, frcn_move: 0.9, frcn_stop: 0.7, dcmove_gap: 3, dcmove_range: 0.25,"
               " dcmove_frame: 7, ai_callbacks: 9}, 1);"
               "var t = game.addUnit({type: 'static', map_kind: 'active', unit_id: 5, pos: [20, 10, 0]}, 1);");
        // The cast gives null if the type 'ai' made some other kind of unit. The raw pointer owns
        // nothing; the script's variable u refers to the same unit.
        u = dynamic_cast<AI*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("u")).get());
        ASSERT_NE(nullptr, u);
    }
};

TEST_F(AIUnitScriptTest, TheClassCarriesTheEventCodesAndTheStoneUnitsConstants) {
    // The prototype is the class object itself, so constants and methods are found both on
    // ZQXSGAIUnit and through any AI unit.
    EXPECT_EQ("true", g.Eval("Object.getPrototypeOf(u) === ZQXSGAIUnit"));
    // The nine event codes are single bits from 1 to 256, so they can be combined in a mask; the
    // last 1 is MOVE_START, a separate constant with a value of its own.
    EXPECT_EQ("\"1 2 4 8 16 64 128 256 512 1\"",
              g.Eval("[u.WPARRIVED, u.BEENLOCKED, u.WPLOST, u.AIMEDON, u.AIMEDOFF, u.TARGETINRANGE,"
                     " u.TARGETOUTRANGE, ZQXSGAIUnit.TARGETLOST, ZQXSGAIUnit.TARGETDOWN, u.MOVE_START].join(' ')"));
    // The constant is read-only. Outside strict mode the assignment is ignored without an error,
    // so the script goes on and still reads 1.
    EXPECT_EQ("\"false 1\"",
              g.Eval("ZQXSGAIUnit.WPARRIVED = 7; var d = Object.getOwnPropertyDescriptor(ZQXSGAIUnit, 'WPARRIVED');"
                     " d.writable + ' ' + ZQXSGAIUnit.WPARRIVED"));
    // The user unit's methods are there too.
    EXPECT_EQ("\"function function\"", g.Eval("typeof u.lockTarget + ' ' + typeof u.getEngine"));
}

TEST_F(AIUnitScriptTest, DescriptionKeysSetTheFieldsAndAreDeleted) {
    EXPECT_EQ(kOne, u->iAutoAim);
    EXPECT_EQ(5 * kOne, u->iAimRange);
    EXPECT_EQ(kOne / 2, u->iAimCos);
    // Fractions are cut down to whole 65536ths: 0.7 * 65536 is 45875.2 and is stored as 45875, and
    // 0.03 * 65536 is 1966.08, stored as 1966.
    EXPECT_EQ(45875, u->iTurnGap);
    EXPECT_EQ(13107, u->iTurnSpeed);
    EXPECT_EQ(1966, u->iTurnAcc);
    EXPECT_EQ(kOne + kOne / 2, u->iMovePower);
    EXPECT_EQ(kOne / 4, u->iTurnFrcn);
    EXPECT_EQ(58982, u->iMoveFrcn);
    EXPECT_EQ(45875, u->iStopFrcn);
    EXPECT_EQ(3 * kOne, u->iNetGap);
    EXPECT_EQ(kOne / 4, u->iNetRange);
    // The frame count and the callback mask are plain integers and are not scaled by 65536.
    EXPECT_EQ(7, u->iNetFrame);
    EXPECT_EQ(9, u->iAICallbacks);
    // No goto has been given yet, so the goal is the unit's own start position.
    EXPECT_EQ(10 * kOne, u->iGotoPos.x);
    // The keys are gone from the object once read, so a script cannot mistake them for live
    // settings; the getters serve for that.
    EXPECT_EQ("true", g.Eval("['auto_aim', 'aim_range', 'rot_gap', 'dcmove_gap', 'ai_callbacks', 'frcn_stop']"
                             ".every(function (k) { return u[k] === undefined; })"));
}

TEST_F(AIUnitScriptTest, CommandsSetTheModeAndTheirTargets) {
    EXPECT_EQ("0", g.Eval("u.aimPos([1, 2, 3])"));
    EXPECT_EQ(AI::MODE_AIMPOS, u->iMode);
    EXPECT_EQ(2 * kOne, u->iAimPos.y);
    EXPECT_EQ("0", g.Eval("u.gotoPoint([5, 6, 0], 1.5)"));
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    EXPECT_EQ(6 * kOne, u->iGotoPos.y);
    EXPECT_EQ(kOne + kOne / 2, u->iGotoDist);
    g.Eval("u.aimTarget()");
    EXPECT_EQ(AI::MODE_AIMTARGET, u->iMode);
    // A null, missing or foreign unit changes nothing.
    EXPECT_EQ("\"0 0 0\"", g.Eval("u.gotoUnit(null, 2) + ' ' + u.gotoUnit() + ' ' + u.gotoUnit({}, 2)"));
    EXPECT_EQ(AI::MODE_AIMTARGET, u->iMode);
    // The refused calls must leave both the mode and the way point as they were, not clear them
    // halfway.
    EXPECT_EQ(nullptr, u->lpWayPoint);
    g.Eval("u.gotoUnit(t, 2)");
    EXPECT_EQ(AI::MODE_GOTO, u->iMode);
    EXPECT_EQ(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("t")).get(), u->lpWayPoint);
    // The goal is filled in from the position of t at once, before the game has run a step.
    EXPECT_EQ(20 * kOne, u->iGotoPos.x);
    EXPECT_EQ("0", g.Eval("u.stopMove()"));
    EXPECT_EQ(AI::MODE_STOP, u->iMode);
    EXPECT_EQ("\"0 0\"", g.Eval("u.isAimed() + ' ' + u.isTargetInRange()"));
    // On another unit's object the methods do nothing.
    EXPECT_EQ("true", g.Eval("ZQXSGAIUnit.stopMove.call(t) === undefined"));
}

TEST_F(AIUnitScriptTest, SettingsReadBackAsTheyWereSet) {
    // The aim range passes through the script unscaled: 655360 stands for 10 units. The
    // description key differs, as its 5 was multiplied by 65536.
    EXPECT_EQ("655360", g.Eval("u.setAimRange(655360); u.getAimRange()"));
    EXPECT_EQ(655360, u->iAimRange);
    EXPECT_EQ("1", g.Eval("u.setAutoAim(1); u.getAutoAim()"));
    EXPECT_EQ(kOne, u->iAutoAim);
    // 0.25 is exactly 16384 / 65536 and reads back unchanged. The speed given as 0.2 reads back as
    // 13107 / 65536, just below 0.2, so it is compared with that quotient.
    EXPECT_EQ("\"0.25 true\"", g.Eval("u.setAARotAcc(0.25); u.getAARotAcc() + ' ' +"
                                    " (u.getAARotSpeed() === Math.fround(13107 / 65536))"));
    EXPECT_EQ("\"0.5 true\"", g.Eval("u.setStopFrcn(0.5); u.getStopFrcn() + ' ' +"
                                   " (u.getMoveFrcn() === Math.fround(58982 / 65536))"));
    // Each name is joined to set and get to form the two method names; 0.75 is 49152 / 65536, so
    // no rounding blurs the comparison.
    for (const char* pair : {"AimAngle", "AAGap", "AARotSpeed", "RotEP", "MoveEP", "MoveFrcn"})
        EXPECT_EQ("0.75", g.Eval(std::string("u.set") + pair + "(0.75); u.get" + pair + "()")) << pair;
    // A value that cannot be read sets nothing.
    EXPECT_EQ("0.75", g.Eval("u.setMoveEP(Symbol()); u.getMoveEP()"));
}

TEST(AIUnitLevelRun, AnAIUnitDrivesToAPointThenAimsAtItsTarget) {
    LevelRun level;
    // The script drives itself by events: arrival near (0, 4) sets the target and starts the
    // aiming, and the aimed event ends the program. Were either event missing, the later lines
    // would be absent from the log. The position is checked on arrival only; for other events the
    // third value printed is simply true.
    const std::string url = level.Page(
        "ai.zml",
        LevelRun::WorldScript("{type: 'sgame', unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4},"
                              " groups: [{move: [1]}, {}]}") +
            "var ai = game.addUnit({type: 'ai', map_kind: 'active', unit_id: 1, size: 0.5, pos: [0, 0, 0],"
            " power2acc: 0.002, frcnfactor: 0.5, engine: {gears: [{}]}}, 1);\n"
            "var target = game.addUnit({type: 'static', map_kind: 'active', unit_id: 2, group: 1, size: 0.5,"
            " pos: [1, 9, 0]}, 1);\n"
            "DBOut('class: ', Object.getPrototypeOf(ai) === ZQXSGAIUnit, ' ', ai.WPARRIVED);\n"
            "var at = [];\n"
            "ai.onAIEvent = function (e, u, p, v) {\n"
            "  this.getPos(at);\n"
            "  DBOut('ai: ', e, ' ', u ? u.getUnitID() : null, ' ', e != 1 || (Math.abs(at[0]) < 1 && Math.abs(at[1] - 4) < 1));\n"
            "  if (e == ZQXSGAIUnit.WPARRIVED) { this.setTarget(target); this.aimTarget(); }\n"
            "  if (e == ZQXSGAIUnit.AIMEDON) exitApp();\n"
            "  return 0;\n"
            "};\n"
            "ai.gotoPoint([0, 4, 0], 1);\n"
            "game.onLoad = function () { game.startGame(); };\n"
            "game.waitForLoad();\n");
    ZQXChildResult r = level.Run(url, 600);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"class: true 1"}), LevelRun::Lines(r.err, "class: ")) << r.err;
    // The order counts: arrival (1) has no unit, then the target is reported out of range (64),
    // and the unit still aims at it (8). The 2 is the target's unit id.
    EXPECT_EQ((std::vector<std::string>{"ai: 1 null true", "ai: 64 2 true", "ai: 8 2 true"}),
              LevelRun::Lines(r.err, "ai: "))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

// The sample level's opponents patrol out of reach of the player's start;
// the one on the lower edge, once the player walks towards its round,
// stops, turns to it and shoots.
TEST(AIUnitLevelRun, TheSampleLevelsOpponentAimsAtThePlayer) {
    TempDir dir;
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    // Holds right from 60 to 72, then up from 75 to 120. Each key is released again, so the player
    // stops instead of walking on through the rest of the run.
    dir.Write("input.txt", "60 keydown right\n72 keyup right\n75 keydown up\n120 keyup up\n");
    // The home folder lies in the temporary directory, so the run neither finds nor leaves data in
    // the user's own.
    ZQXChildResult r = RunZqxChild(ZQX_EXE, dir,
                                   {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none",
                                    "--entry", "dod://res/Trelk/ui_3d.zml", "--frames", "400", "--input",
                                    dir / "input.txt"});
    ASSERT_EQ(0, r.status) << r.err;
    // The whole list is compared, so a second opponent reporting, or the same one reporting twice,
    // fails the test too.
    EXPECT_EQ((std::vector<std::string>{"opponent 321 aims at the player"}), LevelRun::Lines(r.err, "opponent "))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace
