// Description values the engine cannot use are dropped with a line that
// names the key (or the unknown type) and the page line that gave it, in
// the real zqx: a level page's world, units and HUD items.
#include <gtest/gtest.h>

#include "LevelRun.h"

namespace {

TEST(DescriptionErrors, WrongValuesAndUnknownTypesAreLoggedWithTheirKey) {
    LevelRun level;
    const std::string url = level.Page(
        "wrong.zml",
        LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 2, cell_h: 2}}") +
            "var u = game.addUnit({type: 'static', unit_id: 2, size: 1, pos: 5, hp: 'lots'}, 1);\n"
            "DBOut('unit: ', u != null);\n"
            "var ghost = game.addUnit({type: 'ghost', unit_id: 3}, 1);\n"
            "DBOut('ghost: ', ghost);\n"
            "var bogus = layer.addHudItem({type: 'bogus', w: 10});\n"
            "DBOut('bogus: ', bogus);\n"
            "var shape = layer.addHudItem({type: 'shape', w: 10, h: 10, seg: 'many'});\n"
            "DBOut('shape: ', shape != null);\n"
            "layer.setFrameout(2, function () { exitApp(); }, null);\n");
    ZQXChildResult r = level.Run(url, 20);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"unit: true"}), LevelRun::Lines(r.err, "unit: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"bogus: null"}), LevelRun::Lines(r.err, "bogus: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"ghost: null"}), LevelRun::Lines(r.err, "ghost: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"shape: true"}), LevelRun::Lines(r.err, "shape: ")) << r.err;
    for (const std::string line : {"key \"pos\" wants an array, not 5", "key \"hp\" wants an array, not lots",
                                   "unknown HUD item type \"bogus\"; no item made",
                                   "unknown unit type \"ghost\"; no unit made",
                                   "can't convert many to an integer for key \"seg\"; ignored"}) {
        const std::vector<std::string> found = LevelRun::Lines(r.err, line);
        ASSERT_EQ(1u, found.size()) << line << "\n" << r.err;
        // Named with the page and its line.
        EXPECT_NE(std::string::npos, found[0].find(" in Pre of " + url + " line ")) << found[0];
    }
}

} // namespace
