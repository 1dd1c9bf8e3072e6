// A game unit's model: loaded by URL (model files from the model writer)
// or built inline, the notices in their order (the unit's "onLoad", the
// placement, the children, the world), load errors, foreign nodes, the
// animation shown on the model, and a model that outlives its unit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameFixtures.h"
#include "GameHarness.h"
#include "ZQX3DEnv.h"

namespace game_unit_load_test {

// Runs onNotice with "loaded" or "error" (and whether the node was its
// own) when it is told about a model.
class RecUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::function<void(const std::string&)> onNotice;
    int OnNodeLoaded(ZQX3DNode* node) override {
        if (onNotice) onNotice(node && node == lpNode ? "own loaded" : "loaded");
        return TestGameUnit::OnNodeLoaded(node);
    }
    int OnNodeLoadError(ZQX3DNode* node) override {
        if (onNotice) onNotice(node && node == lpNode ? "own error" : "error");
        return TestGameUnit::OnNodeLoadError(node);
    }
};

class GameUnitLoadTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.realResLib = true;
        game = StartTestGame(g, o);
        ASSERT_NE(nullptr, game);
        g.Eval("var log = []; game.onLoad = function () { log.push('world onLoad'); };");
    }
    std::string ModelURL() { return "file://" + g.h.dir.Write("unit.j3d", gamefix::UnitModel()); }
    std::string MissingURL() { return "file://" + g.h.dir / "none.j3d"; }
    bool PumpUntil(const std::function<bool()>& done) { return g.PumpUntil(done); }
    std::string Log() { return g.Eval("log.join()"); }
    // The unit filed in the world's map last.
    ZQXSGameUnit* Last() { return dynamic_cast<ZQXSGameUnit*>(game->Map()->units.back()); }
    RecUnit* Recorder(ZQXSGameUnit* father, const char* name) {
        auto* r = new RecUnit(game);
        const std::string tag = name;
        r->onNotice = [this, tag](const std::string& what) { g.Eval("log.push('" + tag + " " + what + "')"); };
        father->AppendChild(r);
        r->Release();
        return r;
    }
};

TEST_F(GameUnitLoadTest, TheUnitHearsFirstThenItsChildrenThenTheWorld) {
    g.Eval("var u = game.addUnit({type: 'gameunit', unit_id: 1, wait: 1, node: '" + ModelURL() +
           "', pos: [3, 4, 0], subunits: [{type: 'gameunit', unit_id: 2, name: 'turret', extra: 7}, null, 5,"
           " {type: 'nokind'}]}, 1);"
           " u.onLoad = function () { log.push('unit onLoad'); };");
    ZQXSGameUnit* u = Last();
    ASSERT_NE(nullptr, u);
    ASSERT_NE(nullptr, u->GetNode());
    // Sub-units from the description: made by the world, configured, their
    // leftovers on their objects, held by the father alone.
    ZQXSGameUnit* turret = u->GetSubUnitByName(ZQXString("turret"));
    ASSERT_NE(nullptr, turret);
    EXPECT_EQ(turret, u->FirstChild());
    EXPECT_EQ(nullptr, turret->GetNextUnit());
    EXPECT_EQ(1, turret->iRefCount);
    EXPECT_EQ("7", g.Eval("u.getSubUnitById(2).extra"));
    Recorder(u, "child");
    EXPECT_EQ("0", g.Eval("game.waitForLoad()"));
    EXPECT_EQ(1, game->iState); // waiting for the model
    ASSERT_TRUE(PumpUntil([&] { return u->iNodeLoaded; }));
    EXPECT_EQ("\"unit onLoad,child loaded,world onLoad\"", Log());
    // The placement is applied again to the arrived model.
    ZQXFXMATRIX m;
    u->GetNode()->GetWorldTM(m);
    EXPECT_EQ(3 * kOne, m.m[12]);
    EXPECT_EQ(4 * kOne, m.m[13]);
    // The model's animation range, and frames shown on the leg that
    // carries the animation.
    EXPECT_EQ(u->GetNode()->GetAniRange(), u->GetAniRange());
    ZQX3DNode* leg = u->GetNode()->FindNode(gamefix::kLeg);
    ASSERT_NE(nullptr, leg);
    g.Eval("u.startAni(2, 6, 2, 0)");
    u->Update();
    EXPECT_EQ(2 * kOne, leg->GetAniFrame());
    u->Update();
    EXPECT_EQ(4 * kOne, leg->GetAniFrame());
}

TEST_F(GameUnitLoadTest, AMissingModelReportsItsErrorAndStillCountsForTheWorld) {
    g.Eval("var u = game.addUnit({type: 'gameunit', wait: 1, node: '" + MissingURL() +
           "'}, 1); u.onLoad = function () { log.push('unit onLoad'); };"
           " u.onLoadError = function () { log.push('unit onLoadError'); };");
    ZQXSGameUnit* u = Last();
    Recorder(u, "child");
    g.Eval("game.waitForLoad()");
    ASSERT_TRUE(PumpUntil([&] { return game->iState == 2; }));
    EXPECT_EQ("\"unit onLoadError,child error,world onLoad\"", Log());
    EXPECT_EQ(0, u->iNodeLoaded);
}

TEST_F(GameUnitLoadTest, AForeignModelGoesToTheChildrenOnlyAndItsErrorNowhere) {
    g.Eval("var u = game.addUnit({type: 'gameunit', wait: 1}, 1);"
           " u.onLoad = function () { log.push('unit onLoad'); };"
           " u.onLoadError = function () { log.push('unit onLoadError'); };");
    ZQXSGameUnit* u = Last();
    ZQXSGameUnit* child = Recorder(u, "child");
    Recorder(child, "grandchild");
    ZQX3DNode* foreign = ZQX3DNode::Create(g.layer->Get3DEnv());
    g.Eval("game.waitForLoad()");
    u->OnNodeLoaded(foreign);
    EXPECT_EQ("\"child loaded,grandchild loaded\"", Log());
    EXPECT_EQ(0, u->iNodeLoaded);
    EXPECT_EQ(1, game->iState); // the world still waits
    g.Eval("log = []");
    u->OnNodeLoadError(foreign);
    u->OnNodeLoaded(nullptr);
    EXPECT_EQ("\"child loaded,grandchild loaded\"", Log());
    foreign->Release();
}

TEST_F(GameUnitLoadTest, AnInlineModelReportsThroughThePlaceholderAndKeepsItsDescription) {
    g.Eval("var u = game.addUnit({type: 'gameunit', wait: 1, jsn_node: {id: 5}, node: ''}, 1);"
           " u.onLoad = function () { var n = this.getNode(); log.push('unit onLoad ' + (n.findNode(5) === n)); };");
    ZQXSGameUnit* u = Last();
    ASSERT_NE(nullptr, u->GetNode());
    g.Eval("game.waitForLoad()");
    ASSERT_TRUE(PumpUntil([&] { return game->iState == 2; }));
    EXPECT_EQ("\"unit onLoad true,world onLoad\"", Log());
    EXPECT_EQ("\"object undefined\"", g.Eval("typeof u.jsn_node + ' ' + typeof u.node"));
}

TEST_F(GameUnitLoadTest, AModelThatOutlivesItsUnitNoLongerNamesIt) {
    auto* u = new TestGameUnit(game);
    u->SetUnitNode(ZQXString(ModelURL().c_str()));
    auto* node = static_cast<ZQX3DUINode*>(u->GetNode());
    ++node->iRefCount; // held elsewhere, as a father's model or a layer would
    u->SetUnitNode(ZQXString(ModelURL().c_str())); // a new model: the old one is let go
    EXPECT_EQ(nullptr, node->lpOwner);
    auto* second = static_cast<ZQX3DUINode*>(u->GetNode());
    ++second->iRefCount;
    u->Release();
    EXPECT_EQ(nullptr, second->lpOwner);
    // Their loads complete with nobody to tell.
    ASSERT_TRUE(PumpUntil([&] { return node->FirstChild() && second->FirstChild(); }));
    node->Release();
    second->Release();
}

} // namespace game_unit_load_test
