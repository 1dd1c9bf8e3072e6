// Script class "ZQXSGStaticUnit" in the real zqx: a level's world makes
// static units from its description and through "addUnit", the class with
// its constants, the mode and offset methods re-placing the unit, the
// spin, lighting and collision-mode methods, integer setters refusing what
// they cannot convert, and the units answering the world's queries.
#include <gtest/gtest.h>

#include "LevelRun.h"

namespace {

TEST(StaticUnitLevelRun, APageDrivesItsStaticUnits) {
    LevelRun level;
    const std::string url = level.Page(
        "static.zml",
        LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 2, cell_h: 2},"
                              " units: [{type: 'static', unit_id: 1, size: 1, pos: [4, 4, 0]}]}") +
            "var u = game.addUnit({type: 'static', unit_id: 2, size: 1, height: 2, pos: [10, 10, 0.5],"
            " posz_mode: 1}, 1);\n"
            "var S = ZQXSGStaticUnit;\n"
            "DBOut('class: ', Object.getPrototypeOf(u) === S, ' ', [S.POSZ_NONE, S.POSZ_FIXED, S.POSZ_OVER,"
            " S.DITU_NONE, S.DITU_BYGROUND, S.DITU_HOVERGROUND].join(), ' ', typeof u.takeDamage, ' ',"
            " u instanceof Object);\n"
            "S.POSZ_OVER = 9; delete S.POSZ_FIXED;\n"
            "DBOut('constants: ', S.POSZ_OVER, ' ', S.POSZ_FIXED);\n"
            "var p = [];\n"
            "DBOut('height: ', u.getPosZMode(), ' ', u.getZOffset(), ' ', u.setZOffset(1.5), ' ', u.getZOffset(),"
            " ' ', (u.getPos(p), p.join()));\n"
            "u.setPosZMode(0); u.setZOffset(3); u.getPos(p);\n"
            "DBOut('none: ', p.join(), ' ', u.getPosZMode());\n"
            "u.setPosZMode(2); u.getPos(p);\n"
            "DBOut('over: ', p.join(), ' ', u.getPosZMode());\n"
            "DBOut('modes: ', u.setDitUMode(1), ' ', u.getDitUMode(), ' ', u.setApplyLight(1), ' ', u.getApplyLight(),"
            " ' ', u.setRotate([0, 0, 1], 0.05), ' ', u.randomRotate(0.1, 0.2), ' ', u.setColideMode(1), ' ',"
            " u.getColideMode());\n"
            "u.setColideMode('x'); u.setColideMode(); u.setColideMode(Symbol()); u.setDitUMode({valueOf: function () {"
            " throw 1; }});\n"
            "DBOut('kept: ', u.getColideMode(), ' ', u.getDitUMode());\n"
            "u.setColideMode(0);\n"
            "DBOut('query: ', game.posColide(-1, [4, 4, 0], 0), ' ', game.posColide(-1, [6, 6, 0], 0), ' ',"
            " game.posColide(-1, [10, 10, 7], 0), ' ', game.posColide(-1, [10, 10, 5], 0), ' ',"
            " game.posColide(1, [4, 4, 0], 0));\n"
            "layer.setFrameout(3, function () { exitApp(); }, null);\n");
    ZQXChildResult r = level.Run(url, 40);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"class: true 0,1,2,0,1,2 function true"}), LevelRun::Lines(r.err, "class: "))
        << r.err;
    // Read-only and permanent.
    EXPECT_EQ((std::vector<std::string>{"constants: 2 1"}), LevelRun::Lines(r.err, "constants: ")) << r.err;
    // Placed on the flat ground at 0.5, then 1.5 above it at once.
    EXPECT_EQ((std::vector<std::string>{"height: 1 0.5 undefined 1.5 10,10,1.5"}), LevelRun::Lines(r.err, "height: "))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"none: 10,10,1.5 0"}), LevelRun::Lines(r.err, "none: ")) << r.err;
    // At least twice the offset above the ground.
    EXPECT_EQ((std::vector<std::string>{"over: 10,10,6 2"}), LevelRun::Lines(r.err, "over: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"modes: undefined 1 undefined 1 0 undefined undefined 1"}),
              LevelRun::Lines(r.err, "modes: "))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"kept: 1 1"}), LevelRun::Lines(r.err, "kept: ")) << r.err;
    // The sphere at (4, 4), the cylinder from 6 to 8 high; the mask 1
    // asks group 0.
    EXPECT_EQ((std::vector<std::string>{"query: 1 0 1 0 1"}), LevelRun::Lines(r.err, "query: ")) << r.err;
}

} // namespace
