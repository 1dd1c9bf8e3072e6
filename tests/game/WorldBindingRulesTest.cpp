// The binding rules (BindingRules.h) over the game world's script
// classes, made the way a page makes them: the world the shell's maker
// builds for a 3D layer, its unit map, bullets, walls and grounds. And a
// call whose argument frees the world keeps what it works on until it
// returns.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "BindingRules.h"
#include "GameHarness.h"

namespace world_binding_rules_test {

// The world's script classes: a name, an expression answering a live
// object of it, and the object carrying its methods (its prototype);
// world(g) makes a world with ground description g in a layer of its own.
const std::vector<bindingrules::MadeClass> kClasses = {
    {"ZQXS3DGame", "game", "Object.getPrototypeOf(game)"},
    {"UnitMap", "game.getUnitMap()", "Object.getPrototypeOf(game.getUnitMap())"},
    {"ZQXBullets", "game.getBullets()", "Object.getPrototypeOf(game.getBullets())"},
    {"ZQXPolySys", "game.getPolySys()", "Object.getPrototypeOf(game.getPolySys())"},
    {"ZQXPolygon", "game.getPolySys().getPolygon('wall')",
     "Object.getPrototypeOf(game.getPolySys().getPolygon('wall'))"},
    {"ZQXGridGround", "game.getGround()", "Object.getPrototypeOf(game.getGround())"},
    {"ZQXSeaGround", "seaGround", "Object.getPrototypeOf(seaGround)"},
    {"ZQXCloudGround", "cloudGround", "Object.getPrototypeOf(cloudGround)"},
    {"ZQXStarGround", "starGround", "Object.getPrototypeOf(starGround)"},
    {"ZQXGroundMark", "seaGround.getMark(0)", "Object.getPrototypeOf(seaGround.getMark(0))"},
};

const char* kWorld =
    "{type: 'sgame', unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4},"
    " bullets: {group: 1, max_num: 4, types: [{name: 'shot', speed: 0.5}]},"
    " lines: {grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{id: 5, name: 'wall', flags: 128,"
    "  points: [{pos: [2, 2, 0]}, {pos: [4, 2, 0]}, {pos: [4, 4, 0]}]}]},"
    " ground: {type: 'map', test: 1, raw_w: 16, raw_h: 16, raw_size: 1, h_factor: 1}}";

class WorldBindingRule : public ::testing::TestWithParam<bindingrules::MadeClass> {
protected:
    GameHarness g;

    void SetUp() override {
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
        g.Eval("function world(ground) { var l = createItemByType('3dlayer'); UIBody.appendChild(l);"
               " return l.initGame({type: 'sgame', ground: ground}); }"
               "var seaGround = world({type: 'sea'}).getGround();"
               "var cloudGround = world({type: 'cloud'}).getGround();"
               "var starGround = world({type: 'star', w: 1, h: 1, num: 4}).getGround();");
    }
};

TEST_P(WorldBindingRule, KeepsTheBindingRules) {
    bindingrules::CheckMade(
        g.CX(), [this](const std::string& text, JS::MutableHandleValue v) { return g.h.Eval(text, v); }, GetParam(),
        kClasses);
}

INSTANTIATE_TEST_SUITE_P(EveryWorldClass, WorldBindingRule, ::testing::ValuesIn(kClasses),
                         bindingrules::MadeClassName);

// A page may free the world from inside a call on the world or one of its
// parts: a number's valueOf, or an array element read as a position, ends
// the layer's game. The call finishes on what it started with (the world
// is let go when it returns). Freed memory is overwritten here, so a call
// that went on with a freed native would read garbage.
struct FreeingCall {
    const char* name;
    const char* call; // `freeing` is a number that frees the world when read
};

const FreeingCall kFreeingCalls[] = {
    {"WorldPosColide", "game.posColide(freeing, [0, 0, 0], 1)"},
    {"WorldAddSpark", "game.addSpark(freeing, [0, 0, 0])"},
    {"UnitMapById", "game.getUnitMap().getUnitById(freeing, 9)"},
    {"UnitMapByRange", "game.getUnitMap().getUnitByRange(1, [0, 0, 0], freeing)"},
    {"BulletsFire", "game.getBullets().fireAt([0, 0, 0], 0, 0, null, null, freeing)"},
    {"BulletsPosition", "game.getBullets().setBltPos(0, [freeing, 0, 0])"},
    {"WallsPosTest", "game.getPolySys().posTest(freeing, [3, 3, 0], 1)"},
    {"PolygonInsertPoint", "game.getPolySys().getPolygon('wall').insertPoint(freeing, [1, 1, 0])"},
    {"PolygonSetFlags", "game.getPolySys().getPolygon('wall').setFlags(freeing)"},
    {"TerrainHeight", "game.getGround().getZ([freeing, 0, 0])"},
    {"TerrainFog", "game.getGround().setFogRange(freeing, freeing)"},
    {"SeaMark", "world({type: 'sea'}).getGround().addMark(0, [0, 0, 0], freeing)"},
    {"CloudHeight", "world({type: 'cloud'}).getGround().getZ([freeing, 0, 0])"},
    {"MarkPosition", "world({type: 'sea'}).getGround().getMark(0).setPos([freeing, 0, 0])"},
    {"MarkTurn", "world({type: 'sea'}).getGround().getMark(0).setDit(freeing)"},
    {"MarkFlash", "world({type: 'sea'}).getGround().getMark(0).setFlash(4, 1, freeing)"},
};

std::string FreeingName(const ::testing::TestParamInfo<FreeingCall>& info) {
    return info.param.name;
}

class WorldFreedInsideACall : public ::testing::TestWithParam<FreeingCall> {
protected:
    GameHarness g;
    void SetUp() override {
        mallopt(M_PERTURB, 0xA5);
        ASSERT_EQ("", g.Start());
        ASSERT_NE(nullptr, g.InitGame(kWorld));
    }
    void TearDown() override { mallopt(M_PERTURB, 0); }
};

TEST_P(WorldFreedInsideACall, TheCallEndsOnWhatItStartedWith) {
    // world(g) reuses the page's layer, so freeing its game ends the world
    // the call works on.
    g.Eval("function world(ground) { return game = layer.initGame({type: 'sgame', ground: ground}); }"
           "var freed = 0; var freeing = {valueOf: function () { ++freed; layer.freeGame(); return 1; }};");
    EXPECT_EQ("\"done\"", g.Eval(std::string("(") + GetParam().call + ", 'done')"));
    EXPECT_EQ("true", g.Eval("freed > 0 && layer.getGame() === null"));
    EXPECT_EQ(nullptr, g.Game());
    EXPECT_EQ("2", g.Eval("1 + 1"));
}

INSTANTIATE_TEST_SUITE_P(Calls, WorldFreedInsideACall, ::testing::ValuesIn(kFreeingCalls), FreeingName);

} // namespace world_binding_rules_test
