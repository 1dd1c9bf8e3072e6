// The world's states, loading, step and simulation run, and scripts that
// free the world from inside its own callbacks.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameDoubles.h"
#include "GameHarness.h"

namespace {

class GameWorldStateTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;

    void SetUp() override {
        GameTrace().clear();
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        ASSERT_EQ("", g.Start(o));
    }
    TestGame* Init(const std::string& desc) {
        game = static_cast<TestGame*>(g.InitGame(desc));
        EXPECT_NE(nullptr, game);
        g.Eval("var loads = 0; game.onLoad = function () { loads++; };");
        return game;
    }
    ZQX3DGameUnit* Unit(size_t i) { return game->Map()->units[i]; }
};

TEST_F(GameWorldStateTest, WithoutWaitedUnitsLoadingEndsAtOnce) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test'}]}");
    EXPECT_EQ("-1", g.Eval("game.startGame()"));
    EXPECT_EQ("0", g.Eval("game.waitForLoad()"));
    EXPECT_EQ(2, game->iState);
    EXPECT_EQ("1", g.Eval("loads"));
    EXPECT_EQ("-1", g.Eval("game.waitForLoad()"));
    EXPECT_EQ("0", g.Eval("game.startGame()"));
    EXPECT_EQ("-1", g.Eval("game.startGame()"));
    EXPECT_EQ(3, game->iState);
    EXPECT_EQ("1", g.Eval("loads"));
}

TEST_F(GameWorldStateTest, WaitedUnitsEndTheLoadingOnceEach) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test', wait: 1}, {type: 'test', wait: 1},"
         " {type: 'test', wait: 1}, {type: 'test'}]}");
    EXPECT_EQ(3, game->iPendingLoads);
    EXPECT_EQ("0", g.Eval("game.waitForLoad()"));
    EXPECT_EQ(1, game->iState);
    game->UnitLoaded(Unit(3)); // not waited
    game->UnitLoaded(Unit(0));
    game->UnitLoaded(Unit(0)); // counted once
    game->UnitLoadError(Unit(1));
    EXPECT_EQ(1, game->iState);
    EXPECT_EQ("-1", g.Eval("game.startGame()"));
    game->UnitLoaded(Unit(2));
    EXPECT_EQ(2, game->iState);
    EXPECT_EQ("1", g.Eval("loads"));
    EXPECT_EQ("0", g.Eval("game.startGame()"));
}

TEST_F(GameWorldStateTest, AWaitedUnitArrivingBeforeWaitForLoadEndsTheLoading) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test', wait: 1}]}");
    game->UnitLoaded(Unit(0));
    EXPECT_EQ(2, game->iState);
    EXPECT_EQ("1", g.Eval("loads"));
    EXPECT_EQ("-1", g.Eval("game.waitForLoad()"));
    EXPECT_EQ("0", g.Eval("game.startGame()"));
}

// A sub-unit that waits is waited for with its father, and a load lowers
// only the count its own unit raised: the world cannot report loaded while
// a waited model is still on its way.
TEST_F(GameWorldStateTest, WaitedSubUnitsCountOnceWithTheirFather) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test', wait: 1}, {type: 'gameunit', map_kind: 'active',"
         " subunits: [{type: 'gameunit', unit_id: 8, wait: 1, subunits: [{type: 'gameunit', unit_id: 9, wait: 1}]},"
         " {type: 'gameunit', unit_id: 10}]}]}");
    auto* father = dynamic_cast<ZQXSGameUnit*>(Unit(1));
    ASSERT_NE(nullptr, father);
    ZQXSGameUnit* waited = father->GetSubUnitById(8);
    ZQXSGameUnit* below = father->GetSubUnitById(9);
    ZQXSGameUnit* plain = father->GetSubUnitById(10);
    ASSERT_TRUE(waited && below && plain);
    EXPECT_EQ(3, game->iPendingLoads);
    g.Eval("game.waitForLoad()");
    game->UnitLoaded(waited);
    game->UnitLoaded(waited); // counted once
    game->UnitLoaded(plain);  // never waited for
    game->UnitLoadError(below);
    EXPECT_EQ(1, game->iState);
    EXPECT_EQ(1, game->iPendingLoads);
    game->UnitLoaded(Unit(0));
    EXPECT_EQ(2, game->iState);
    EXPECT_EQ("1", g.Eval("loads"));
    // Sub-units of a unit added to a running world are not waited for, and
    // their loads leave the count alone.
    g.Eval("game.startGame(); game.addUnit({type: 'gameunit', subunits: [{type: 'gameunit', unit_id: 11, wait: 1}]}, 0)");
    auto* late = dynamic_cast<ZQXSGameUnit*>(Unit(2));
    ASSERT_NE(nullptr, late);
    game->UnitLoaded(late->GetSubUnitById(11));
    EXPECT_EQ(0, game->iPendingLoads);
    EXPECT_EQ(3, game->iState);
}

// A late model failure neither stops a running world nor calls "onLoad"
// again; the count never goes below what was added.
TEST_F(GameWorldStateTest, LoadErrorsInALoadedOrRunningWorldChangeNothing) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test', wait: 1}, {type: 'test', wait: 1}]}");
    g.Eval("game.waitForLoad()");
    game->UnitLoaded(Unit(0));
    game->UnitLoadError(Unit(1));
    EXPECT_EQ(2, game->iState);
    g.Eval("game.startGame(); game.addUnit({type: 'test', wait: 1}, 0)");
    game->UnitLoadError(Unit(2));
    game->UnitLoadError(Unit(0));
    EXPECT_EQ(3, game->iState);
    EXPECT_EQ(0, game->iPendingLoads);
    EXPECT_EQ("1", g.Eval("loads"));
}

TEST_F(GameWorldStateTest, OnlyARunningWorldSteps) {
    Init("{type: 'sgame', unitmap: {}}");
    for (int i = 0; i < 3; ++i) {
        game->Update(0);
        if (i == 0) g.Eval("game.waitForLoad()");
        if (i == 1) {
            EXPECT_EQ(2, game->iState);
        }
    }
    EXPECT_TRUE(GameTrace().empty());
    g.Eval("game.startGame()");
    // The layer's own steps reach the running world: one per frame here.
    g.Eval("layer.setUPF(1)");
    g.h.Step(2);
    EXPECT_EQ(2, std::count(GameTrace().begin(), GameTrace().end(), "map update"));
}

TEST_F(GameWorldStateTest, SimulationRunsStepTheWorldUntilTheCallbackSaysStop) {
    Init("{type: 'sgame', unitmap: {}}");
    g.Eval("game.waitForLoad(); game.startGame();");
    EXPECT_EQ("\"0 5 0\"", g.Eval("var frames = 0; game.onSimFrame = function () { ++frames;"
                                  " if (game.isSimRun() !== 1) return 7; return frames === 5 ? 1 : 0; };"
                                  " var r = game.startSimRun(); r + ' ' + frames + ' ' + game.isSimRun()"));
    EXPECT_EQ(5, std::count(GameTrace().begin(), GameTrace().end(), "map update"));
    // Ended by "endSimRun" from inside; a nested run is refused.
    EXPECT_EQ("\"0 3 -1\"", g.Eval("frames = 0; var nested; game.onSimFrame = function () {"
                                   " nested = game.startSimRun(); if (++frames === 3) game.endSimRun(); };"
                                   " game.startSimRun() + ' ' + frames + ' ' + nested"));
    // Without a callback nothing runs.
    EXPECT_EQ("-1", g.Eval("game.onSimFrame = 5; game.startSimRun()"));
    // A callback that removes itself ends the run.
    EXPECT_EQ("\"0 1\"", g.Eval("frames = 0; game.onSimFrame = function () { frames++; delete game.onSimFrame; };"
                                " game.startSimRun() + ' ' + frames"));
}

TEST_F(GameWorldStateTest, FreeingTheWorldFromItsOwnCallbacksIsSafe) {
    Init("{type: 'sgame', unitmap: {}, units: [{type: 'test', unit_id: 3}]}");
    g.Eval("game.waitForLoad(); game.startGame();");
    // From "onSimFrame": the run ends and the world goes with the run.
    EXPECT_EQ("\"0 1\"", g.Eval("var frames = 0; game.onSimFrame = function () { frames++;"
                                " layer.freeGame(); return 0; }; game.startSimRun() + ' ' + frames"));
    EXPECT_EQ(nullptr, g.Game());
    EXPECT_EQ("unit 3 freed", GameTrace().back());
    EXPECT_EQ("undefined", g.Eval("game.startGame()"));

    // From a unit's step inside the layer's update, and from "onLoad".
    game = static_cast<TestGame*>(g.InitGame("{type: 'sgame', unitmap: {}}"));
    ASSERT_NE(nullptr, game);
    g.Eval("game.onLoad = function () { game.startGame(); }; game.waitForLoad(); layer.setUPF(1)");
    EXPECT_EQ(3, game->iState);
    game->Map()->onUpdate = [this] { g.Eval("layer.freeGame()"); };
    g.h.Step(2);
    EXPECT_EQ(nullptr, g.Game());
    game = static_cast<TestGame*>(g.InitGame("{type: 'sgame'}"));
    g.Eval("game.onLoad = function () { layer.freeGame(); }; var w = game.waitForLoad()");
    EXPECT_EQ("0", g.Eval("w"));
    EXPECT_EQ(nullptr, g.Game());
}

} // namespace
