#pragma once
// A tower on a father unit: the world (a test world with a test unit map
// unless told otherwise), father unit 1 whose model (built in place) holds
// the turret node 4 at the origin with the muzzle node 5 on it 0.75 ahead,
// the tower 3 bound to the turret with its "onTowerEvent" recorded in the
// script array "events", and a target unit 9. Script globals "father",
// "tower" and "target".
#include <gtest/gtest.h>

#include <string>

#include "GameDoubles.h"
#include "GameFixtures.h"
#include "GameHarness.h"
#include "ZQX3DEnv.h"
#include "ZQXSGameTowerUnit.h"

class TowerFixture : public ::testing::Test {
protected:
    static constexpr int kOne = 65536;
    GameHarness g;
    TestGame* game = nullptr;
    ZQXSGameUnit* father = nullptr;
    ZQXSGameTowerUnit* tower = nullptr;
    ZQXSGameUnit* target = nullptr;
    ZQX3DNode* model = nullptr;
    ZQX3DNode* muzzle = nullptr;

    void SetUp() override { Build(); }
    void TearDown() override {
        if (model) model->Release();
    }
    // world: the world's description; towerKeys: more keys of the tower's
    // description (script text after a comma).
    void Build(const std::string& world = "{type: 'sgame', unitmap: {}}", const std::string& towerKeys = "") {
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = static_cast<TestGame*>(g.InitGame(world));
        ASSERT_NE(nullptr, game);
        g.Eval("var events = [];"
               " var father = game.addUnit({type: 'gameunit', unit_id: 1, subunits: [{type: 'tower', unit_id: 3,"
               " subnode_id: 4" +
               towerKeys +
               "}]}, 1);"
               " var tower = father.getSubUnitById(3);"
               " tower.onTowerEvent = function (e) { events.push(e); };"
               " var target = game.addUnit({type: 'gameunit', unit_id: 9}, 1);");
        father = zqxJSNativeOf<ZQXSGameUnit>(g.Obj("father")).get();
        tower = dynamic_cast<ZQXSGameTowerUnit*>(zqxJSNativeOf<ZQXSGameUnit>(g.Obj("tower")).get());
        target = zqxJSNativeOf<ZQXSGameUnit>(g.Obj("target")).get();
        ASSERT_TRUE(father && tower && target);
        model = ZQX3DNode::Create(g.layer->Get3DEnv());
        model->iID = gamefix::kRoot;
        ZQX3DNode* turret = ZQX3DNode::Create(g.layer->Get3DEnv());
        turret->iID = gamefix::kTurret;
        muzzle = ZQX3DNode::Create(g.layer->Get3DEnv());
        muzzle->iID = gamefix::kMuzzle;
        turret->AppendChild(muzzle, ZQX3DMath::TranslateMatrix({3 * kOne / 4, 0, 0}));
        muzzle->Release();
        model->AppendChild(turret, ZQX3DMath::IdentityMatrix());
        turret->Release();
        model->Transform(1);
        father->OnNodeLoaded(model);
        ASSERT_EQ(turret, tower->lpSubNode);
    }
    std::string Events() {
        const std::string out = g.Eval("events.join()");
        g.Eval("events = []");
        return out;
    }
    // The target at (x, y), locked as a lock not reached yet.
    void Aim(int x, int y) {
        ZQXFXVECTOR p = {x, y, 0};
        target->Place(p, 0);
        tower->LockOnTgt(target);
        tower->iLocked = 0;
    }
};
