// A turret in the real zqx: a page's level puts a tower on a unit whose
// model loads by URL, locks it on a unit to its left, and hears it
// turn and aim as the world runs (locked by the page, it hears no lock).
#include <gtest/gtest.h>

#include "GameFixtures.h"
#include "LevelRun.h"

namespace {

TEST(TowerLevelRun, APageBuildsATurretThatTurnsToItsTarget) {
    LevelRun level;
    level.File("unit.j3d", gamefix::UnitModel());
    const std::string url = level.Page(
        "tower.zml",
        LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 4, cell_h: 4}}") +
            "var base = game.addUnit({type: 'static', unit_id: 1, wait: 1, map_kind: 'active', pos: [16, 16, 0],"
            " node: UIBody.genURL('unit.j3d'), subunits: [{type: 'tower', unit_id: 2, subnode_id: 4,"
            " rot_max_speed: 0.1, rot_acc_speed: 0.02}]}, 1);\n"
            "var tower = base.getSubUnitById(2);\n"
            "var mark = game.addUnit({type: 'static', unit_id: 3, map_kind: 'active', pos: [16, 21, 1]}, 1);\n"
            "DBOut('tower: ', Object.getPrototypeOf(tower) === ZQXSGTowerUnit, ' ', tower.lockOnTgt(mark), ' ',"
            " tower.getMaxRotSpeed());\n"
            "var events = [];\n"
            "tower.onTowerEvent = function (e) { events.push(e); if (e === 0) done(); };\n"
            "tower.onLoad = function () { DBOut('tower loaded'); };\n"
            "function done() {\n"
            "  DBOut('aimed: ', events.join(), ' ', tower.getCurAngle() > 90000 && tower.getCurAngle() < 115000);\n"
            "  exitApp();\n"
            "}\n"
            "game.onLoad = function () { game.startGame(); };\n"
            "game.waitForLoad();\n");
    ZQXChildResult r = level.Run(url, 200);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"tower: true 0 6553"}), LevelRun::Lines(r.err, "tower: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"tower loaded"}), LevelRun::Lines(r.err, "tower loaded")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"aimed: 0 true"}), LevelRun::Lines(r.err, "aimed: ")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace
