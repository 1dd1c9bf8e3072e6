// The sub-node unit: binding to a node of its father's model in either load
// order (one "onLoad", after both), no own model, a missing or no sub-node
// id, the notices to children and world, a second delivery, the animation
// frame on the sub-node, the reference given back, and its script class.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameFixtures.h"
#include "GameHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DUINode.h"
#include "ZQXSGameSubNodeUnit.h"

namespace {

// The world's load notices, as log lines.
std::function<void(const std::string&)> gWorldNotice;

class NoticeGame : public TestGame {
public:
    using TestGame::TestGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new NoticeGame(layer); }
    int UnitLoaded(ZQX3DGameUnit* unit) override {
        if (gWorldNotice) gWorldNotice("world loaded " + std::to_string(unit->iUnitID));
        return TestGame::UnitLoaded(unit);
    }
    // Not counted on: the world's own handling counts an error as a load.
    int UnitLoadError(ZQX3DGameUnit* unit) override {
        if (gWorldNotice) gWorldNotice("world error " + std::to_string(unit->iUnitID));
        return 0;
    }
};

// Logs what reaches it from its father.
class NoticeUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::function<void(const std::string&)> onNotice;
    ZQX3DNode* lastNode = nullptr;
    int OnNodeLoaded(ZQX3DNode* node) override {
        lastNode = node;
        if (onNotice) onNotice("child loaded");
        return TestGameUnit::OnNodeLoaded(node);
    }
    int OnNodeLoadError(ZQX3DNode* node) override {
        if (onNotice) onNotice(node ? "child error" : "child error null");
        return TestGameUnit::OnNodeLoadError(node);
    }
};

class SubNodeUnitTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;
    ZQXSGameUnit* father = nullptr;
    ZQX3DNode* model = nullptr;  // the father's model: root 1, body 2, turret 4
    ZQX3DNode* turret = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.realResLib = true;
        o.maker = &NoticeGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = static_cast<TestGame*>(g.InitGame("{type: 'sgame', unitmap: {}}"));
        ASSERT_NE(nullptr, game);
        g.Eval("var log = [];");
        gWorldNotice = [this](const std::string& s) { Log(s); };
        g.Eval("var father = game.addUnit({type: 'gameunit', unit_id: 1, subunits: [{type: 'subnode', unit_id: 2,"
               " subnode_id: 4, name: 'sub', extra: 3}]}, 1);"
               " var sub = father.getSubUnitById(2);"
               " sub.onLoad = function () { log.push('onLoad'); };"
               " sub.onLoadError = function () { log.push('onLoadError'); };");
        father = zqxJSNativeOf<ZQXSGameUnit>(g.Obj("father")).get();
        ASSERT_NE(nullptr, father);
        model = ZQX3DNode::Create(g.layer->Get3DEnv());
        model->iID = gamefix::kRoot;
        ZQX3DNode* body = ZQX3DNode::Create(g.layer->Get3DEnv());
        body->iID = gamefix::kBody;
        turret = ZQX3DNode::Create(g.layer->Get3DEnv());
        turret->iID = gamefix::kTurret;
        body->AppendChild(turret, ZQX3DMath::TranslateMatrix({0, 0, kOne}));
        model->AppendChild(body, ZQX3DMath::IdentityMatrix());
        turret->Release();
        body->Release();
    }
    void TearDown() override {
        gWorldNotice = nullptr;
        if (model) model->Release();
    }
    ZQXSGameSubNodeUnit* Sub() { return static_cast<ZQXSGameSubNodeUnit*>(father->FirstChild()); }
    void Log(const std::string& s) { g.Eval("log.push('" + s + "')"); }
    std::string TakeLog() {
        const std::string out = g.Eval("log.join()");
        g.Eval("log = []");
        return out;
    }
    std::string ModelURL() { return "file://" + g.h.dir.Write("unit.j3d", gamefix::UnitModel()); }
    bool PumpUntil(const std::function<bool()>& done) { return g.PumpUntil(done); }
    NoticeUnit* Child(ZQXSGameUnit* of) {
        auto* c = new NoticeUnit(game);
        c->onNotice = [this](const std::string& s) { Log(s); };
        of->AppendChild(c);
        c->Release();
        return c;
    }
    // Starts the sub-unit's own model and waits for it.
    void LoadOwnModel() {
        g.Eval("sub.setUnitNode('" + ModelURL() + "')");
        ASSERT_TRUE(PumpUntil([&] { return Sub()->iNodeLoaded != 0; }));
    }
};

TEST_F(SubNodeUnitTest, TheWorldMakesItFromAFathersSubunits) {
    ZQXSGameSubNodeUnit* sub = Sub();
    ASSERT_NE(nullptr, dynamic_cast<ZQXSGameSubNodeUnit*>(father->FirstChild()));
    EXPECT_EQ(gamefix::kTurret, sub->iSubNodeID);
    EXPECT_EQ("\"true undefined 3\"",
              g.Eval("(Object.getPrototypeOf(sub) === ZQXSGSubUnit) + ' ' + sub.subnode_id + ' ' + sub.extra"));
}

struct Order {
    const char* name;
    bool ownFirst;
};

class SubNodeLoadOrderTest : public SubNodeUnitTest, public ::testing::WithParamInterface<Order> {};

TEST_P(SubNodeLoadOrderTest, ReportsLoadedOnceAfterBothWithTheModelAtTheSubNode) {
    ZQXSGameSubNodeUnit* sub = Sub();
    Child(sub);
    if (GetParam().ownFirst) {
        LoadOwnModel();
        EXPECT_EQ("\"\"", TakeLog()); // waits for the father's model
        EXPECT_EQ(nullptr, sub->GetNode()->GetFather());
        father->OnNodeLoaded(model);
    } else {
        g.Eval("sub.setUnitNode('" + ModelURL() + "')");
        father->OnNodeLoaded(model);
        // Hung at once, still loading: no notice yet.
        EXPECT_EQ(turret, sub->GetNode()->GetFather());
        EXPECT_EQ("\"\"", TakeLog());
        ASSERT_TRUE(PumpUntil([&] { return sub->iNodeLoaded != 0; }));
    }
    EXPECT_EQ("\"onLoad,child loaded,world loaded 2\"", TakeLog());
    EXPECT_EQ(turret, sub->lpSubNode);
    ASSERT_EQ(turret, sub->GetNode()->GetFather());
    // At the sub-node's origin, moving with the father's model.
    ZQXFXMATRIX tm;
    turret->GetWorldTM(tm);
    ZQXFXMATRIX own;
    sub->GetNode()->Transform(1);
    sub->GetNode()->GetWorldTM(own);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(tm.m[i], own.m[i]) << i;
    EXPECT_EQ(2, turret->iRefCount); // the body's and the unit's
}

INSTANTIATE_TEST_SUITE_P(Orders, SubNodeLoadOrderTest,
                         ::testing::Values(Order{"OwnModelFirst", true}, Order{"FathersModelFirst", false}),
                         [](const ::testing::TestParamInfo<Order>& i) { return std::string(i.param.name); });

TEST_F(SubNodeUnitTest, WithoutOwnModelItIsLoadedWithTheFathersModelEvenWithoutScriptObject) {
    ZQXSGameSubNodeUnit* sub = Sub();
    NoticeUnit* child = Child(sub);
    father->OnNodeLoaded(model);
    EXPECT_EQ("\"onLoad,child loaded,world loaded 2\"", TakeLog());
    EXPECT_EQ(turret, child->lastNode); // the children are handed the sub-node

    // A sub-unit without a script object tells its children and the world.
    auto* bare = ZQXSGameSubNodeUnit::Create(game);
    bare->iUnitID = 7;
    bare->iSubNodeID = gamefix::kBody;
    Child(bare);
    bare->OnNodeLoaded(model);
    EXPECT_EQ("\"child loaded,world loaded 7\"", TakeLog());
    EXPECT_FALSE(bare->iJSObj.Get());
    bare->Release();
}

TEST_F(SubNodeUnitTest, AMissingSubNodeIsOneLoadErrorAndNoSubNodeIdNeverBinds) {
    ZQXSGameSubNodeUnit* sub = Sub();
    Child(sub);
    sub->iSubNodeID = 99;
    father->OnNodeLoaded(model);
    EXPECT_EQ("\"onLoadError,child error null,world error 2\"", TakeLog());
    EXPECT_EQ(nullptr, sub->lpSubNode);
    EXPECT_EQ(0, sub->SetAniFrame(3 * kOne)); // nothing to animate

    sub->iSubNodeID = 0;
    father->OnNodeLoaded(model);
    EXPECT_EQ("\"\"", TakeLog());
    EXPECT_EQ(nullptr, sub->lpSubNode);

    // Any node's error that reaches it is its own.
    sub->OnNodeLoadError(model);
    EXPECT_EQ("\"onLoadError,child error,world error 2\"", TakeLog());
}

TEST_F(SubNodeUnitTest, ASecondDeliveryGivesTheFirstSubNodeBackAndMovesTheModel) {
    ZQXSGameSubNodeUnit* sub = Sub();
    LoadOwnModel();
    father->OnNodeLoaded(model);
    ZQX3DNode* other = ZQX3DNode::Create(g.layer->Get3DEnv());
    other->iID = gamefix::kTurret;
    father->OnNodeLoaded(other);
    EXPECT_EQ(other, sub->lpSubNode);
    EXPECT_EQ(1, turret->iRefCount); // the body's only
    EXPECT_EQ(other, sub->GetNode()->GetFather());
    EXPECT_EQ(nullptr, turret->FirstChild());
    EXPECT_EQ("\"onLoad,world loaded 2,onLoad,world loaded 2\"", TakeLog());
    // The same node again takes no second reference.
    father->OnNodeLoaded(other);
    EXPECT_EQ(2, other->iRefCount); // ours and the unit's
    other->Release();
}

TEST_F(SubNodeUnitTest, FramesGoToTheSubNodeWithoutOwnModelAndFreeGivesItBack) {
    ZQXSGameSubNodeUnit* sub = Sub();
    sub->iSubNodeID = gamefix::kLeg; // the animated node of the unit model
    g.Eval("father.setUnitNode('" + ModelURL() + "')");
    ASSERT_TRUE(PumpUntil([&] { return sub->lpSubNode != nullptr; }));
    ZQX3DNode* leg = sub->lpSubNode;
    EXPECT_EQ(gamefix::kLeg, leg->iID);
    EXPECT_EQ(2, leg->iRefCount); // its father's and the unit's
    EXPECT_EQ("0", g.Eval("sub.setAniFrame(5 * 65536)"));
    EXPECT_EQ(5 * kOne, leg->GetAniFrame());
    EXPECT_EQ(leg, sub->GetNode()); // what weapons and received bullets use
    father->RemoveChild(sub); // the father's reference was the last
    EXPECT_EQ(1, leg->iRefCount);
    EXPECT_EQ(leg, father->GetNode()->FindNode(gamefix::kLeg)); // the father's model keeps it
}

TEST_F(SubNodeUnitTest, AModelLeftUnderTheSubNodeNoLongerNamesItsFreedUnit) {
    ZQXSGameSubNodeUnit* sub = Sub();
    g.Eval("sub.setUnitNode('" + ModelURL() + "')");
    father->OnNodeLoaded(model);
    auto* own = static_cast<ZQX3DUINode*>(sub->GetNode());
    ASSERT_EQ(turret, own->GetFather()); // hung there, still loading
    father->RemoveChild(sub);            // the unit is freed; the turret keeps the model
    EXPECT_EQ(nullptr, own->lpOwner);
    ASSERT_TRUE(PumpUntil([&] { return own->FirstChild() != nullptr; })); // completes with nobody to tell
    EXPECT_EQ("\"\"", TakeLog());
}

TEST_F(SubNodeUnitTest, ApplyFromTakesTheIdAndABadArgumentChangesNothing) {
    EXPECT_EQ("-1", g.Eval("sub.applyFrom(5)"));
    EXPECT_EQ("-1", g.Eval("sub.applyFrom()"));
    EXPECT_EQ(gamefix::kTurret, Sub()->iSubNodeID);
    EXPECT_EQ("\"0 undefined\"", g.Eval("var d = {subnode_id: 2}; sub.applyFrom(d) + ' ' + d.subnode_id"));
    EXPECT_EQ(gamefix::kBody, Sub()->iSubNodeID);
    // Called on something that is no unit: nothing happens.
    EXPECT_EQ("undefined", g.Eval("sub.applyFrom.call({}, {subnode_id: 3})"));
    EXPECT_EQ(gamefix::kBody, Sub()->iSubNodeID);
}

} // namespace
