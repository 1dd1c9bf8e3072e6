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

namespace {

// A number key given a value that is no number, in each family of
// descriptions: the key and its element are named.
struct NumberKeyCase {
    const char* family;
    const char* statement; // script run in a level page (layer, game at hand)
    const char* shown;     // the value as the line quotes it
    const char* key;
};

const NumberKeyCase kNumberKeys[] = {
    {"unit", "var u = game.addUnit({type: 'static', unit_id: 2, size: 'big', pos: [1, 1, 0]}, 1);", "big", "size"},
    {"unit hit points", "var hp = game.addUnit({type: 'static', unit_id: 3, hp: [{full: 'lots'}]}, 1);", "lots",
     "full"},
    {"unit position", "game.addUnit({type: 'static', unit_id: 4, pos: [1, 'here', 0]}, 1);", "here", "pos[1]"},
    {"bullet", "", "fast", "speed"},
    {"weapon", "game.addUnit({type: 'user', unit_id: 5, weapons: [{name: 'gun', bullet: 'shot', range_max: 'far'}]},"
               " 1);", "far", "range_max"},
    {"HUD", "layer.addHudItem({type: 'bar', w: 10, h: 10, value_full: 'plenty'});", "plenty", "value_full"},
    {"particle system", "layer.applyCSS({particles: {gvforce: 'down'}});", "down", "gvforce"},
    {"particle type", "layer.getParticleSys().addType({name: 's', spd_factor: 'quick'});", "quick", "spd_factor"},
    {"camera", "layer.applyCSS({camera: {fov: 'wide'}});", "wide", "fov"},
    {"layer", "layer.applyCSS({audio_range: 'loud', hud_size: [320, 'tall']});", "tall", "hud_size[1]"},
    {"layer", "", "loud", "audio_range"},
    {"terrain", "", "steep", "h_factor"},
};

TEST(DescriptionErrors, NumberKeysWithoutANumberAreLoggedAndKeepTheirDefault) {
    LevelRun level;
    std::string script;
    for (const NumberKeyCase& c : kNumberKeys)
        if (*c.statement) script += std::string(c.statement) + "\n";
    const std::string url = level.Page(
        "numbers.zml",
        LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 2, cell_h: 2},"
                              " ground: {type: 'map', h_factor: 'steep'},"
                              " bullets: {group: 1, types: [{name: 'shot', group: 0, speed: 'fast'}]}}") +
            script +
            "DBOut('armour: ', hp.getHP(0).getFullHP());\n"
            "layer.setFrameout(2, function () { exitApp(); }, null);\n");
    ZQXChildResult r = level.Run(url, 20);
    ASSERT_EQ(0, r.status) << r.err;
    // The armour keeps its default instead of becoming 0.
    EXPECT_EQ((std::vector<std::string>{"armour: 100"}), LevelRun::Lines(r.err, "armour: ")) << r.err;
    for (const NumberKeyCase& c : kNumberKeys) {
        const std::string line =
            std::string("can't convert ") + c.shown + " to a number for key \"" + c.key + "\"; ignored";
        const std::vector<std::string> found = LevelRun::Lines(r.err, line);
        ASSERT_EQ(1u, found.size()) << c.family << ": " << line << "\n" << r.err;
        EXPECT_NE(std::string::npos, found[0].find(" in Pre of " + url + " line ")) << c.family << ": " << found[0];
    }
}

} // namespace
