// The user unit in the real zqx: a level page drives a player unit by keys
// from an input file (its engine's gears, its turning, its gun locked onto
// the target ahead), and the sample bundle's 3D page does the same with its
// own player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelRun.h"
#include "TempDir.h"

namespace {

// Up walks for 20 steps (the engine winds down once it is let go), Space
// fires at the unit ahead and Left turns for 10 steps; the page reports
// what the keys did.
TEST(UserUnitLevelRun, KeysDriveThePlayerAndItsGunHitsTheTarget) {
    LevelRun level;
    const std::string url = level.Page(
        "player.zml",
        LevelRun::WorldScript(
            "{type: 'sgame', unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4},"
            " groups: [{move: [1], attack: [1]}],"
            " bullets: {group: 1, max_num: 8, types: [{name: 'shot', group: 0, speed: 0.5, life: 40, size: 0.1,"
            " min_dmg: 10, max_dmg: 10, dmg_mask: 1}]}}") +
            "var player = game.addUnit({type: 'user', map_kind: 'active', unit_id: 1, size: 0.5, pos: [0, 0, 0],"
            " power2acc: 0.01, frcnfactor: 0.5, jsn_node: {items: [{id: 9, offsetTM: [1,0,0,0, 0,1,0,0, 0,0,1,0, 0.5,0,0,1]}]},"
            " engine: {gears: [{rpm2power: -1}, {}], defgear: 1, max_rpm: 10, shit_time: 2},"
            " weapons: [{name: 'gun', node: 9, bullet: 'shot', target_aim: 1, callbacks: 2}]}, 1);\n"
            "var target = game.addUnit({type: 'static', map_kind: 'active', unit_id: 2, size: 0.5, pos: [8, 0, 0],"
            " hp: [{full: 100}], dammage_callback: 1}, 1);\n"
            "target.onDammage = function () { DBOut('hit: ', this.getHP(0).getHP()); };\n"
            "player.getWeapon('gun').onEvent = function (e) { DBOut('shot: ', e); };\n"
            "DBOut('class: ', Object.getPrototypeOf(player) === ZQXSGUserUnit, ' ',"
            " Object.getPrototypeOf(player.getEngine()) === ZQXGearEngine, ' ', player.getEngine().getCurGear());\n"
            "var at = [];\n"
            "addEventHandler('key', UIBody, function (phase, key, pass) {\n"
            "  if (pass != 0 || phase == 2) return false;\n"
            "  var down = phase == 0;\n"
            "  if (key == 38) player.getEngine().setPowerLevel(down ? 1 : 0);\n"
            "  if (key == 37) player.setTgtRotSpeed(down ? 0.05 : 0);\n"
            "  if (key == 32 && down) {\n"
            "    var t = player.lockTarget(1, 20, 0.5);\n"
            "    DBOut('locked: ', t ? t.getUnitID() : null, ' ', player.getTarget() === target);\n"
            "    player.getWeapon('gun').fireOn(0);\n"
            "  }\n"
            "  if (key == 32 && !down) player.getWeapon('gun').fireOff();\n"
            "  player.getPos(at);\n"
            "  DBOut('key: ', key, ' ', down, ' ', at[0] > 0.5, ' ', Math.abs(at[1]) < 0.01,"
            " ' ', player.getRotSpeed() > 0, ' ', player.getEngine().getCurRPM() > 0);\n"
            "  return false;\n"
            "});\n"
            "game.onLoad = function () { DBOut('started: ', game.startGame()); };\n"
            "game.waitForLoad();\n");
    level.File("input.txt", "10 keydown 38\n30 keyup 38\n40 keydown 32\n60 keyup 32\n70 keydown 37\n80 keyup 37\n");
    ZQXChildResult r = level.Run(url, 90, {"--input", level.dir / "bundle/res/res/t/input.txt"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"class: true true 1"}), LevelRun::Lines(r.err, "class: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"started: 0"}), LevelRun::Lines(r.err, "started: ")) << r.err;
    // Up: still at the start when pressed, well ahead along +x on release;
    // Left: turning by its release.
    EXPECT_EQ((std::vector<std::string>{"key: 38 true false true false false", "key: 38 false true true false true",
                                        "key: 32 true true true false false", "key: 32 false true true false false",
                                        "key: 37 true true true false false", "key: 37 false true true true false"}),
              LevelRun::Lines(r.err, "key: "))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"locked: 2 true"}), LevelRun::Lines(r.err, "locked: ")) << r.err;
    const std::vector<std::string> shots = LevelRun::Lines(r.err, "shot: ");
    const std::vector<std::string> hits = LevelRun::Lines(r.err, "hit: ");
    EXPECT_GE(shots.size(), 2u) << r.err;
    ASSERT_FALSE(hits.empty()) << r.err;
    EXPECT_EQ("hit: 90", hits[0]);
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

// The sample's 3D page: Up walks its player, Space locks onto the first
// target ahead and shoots it down, Left turns towards the second.
TEST(UserUnitLevelRun, TheSampleLevelsPlayerWalksTurnsAndShootsItsTargets) {
    TempDir dir;
    dir.Write("input.txt", "60 keydown 38\n90 keyup 38\n100 keydown 32\n160 keyup 32\n170 keydown 37\n200 keyup 37\n"
                           "205 keydown 32\n206 keyup 32\n");
    const std::string bundle = std::string(ZQX_TEST_DATA_DIR) + "/../../bundle";
    ZQXChildResult r = RunZqxChild(ZQX_EXE, dir,
                                   {"--headless", "--bundle", bundle, "--home", dir / "home", "--audio", "none",
                                    "--entry", "dod://res/Trelk/ui_3d.zml", "--frames", "240", "--input",
                                    dir / "input.txt"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> walked = LevelRun::Lines(r.err, "player walked ");
    ASSERT_EQ(1u, walked.size()) << r.err;
    EXPECT_GT(std::stod(walked[0].substr(14)), 1.0) << walked[0];
    EXPECT_EQ((std::vector<std::string>{"player locked 301", "player locked 302"}),
              LevelRun::Lines(r.err, "player locked "))
        << r.err;
    EXPECT_NE(std::string::npos, r.err.find("target 301 hit, hp 0")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("target 302 hit")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace
