#pragma once
// A world with a bullet system for the bullet tests: a test unit map,
// walls that record every query and answer from a script of results, a
// ground with a scripted answer, and units that record the damage they
// take.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FixedOne.h"
#include "FixedValues.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXGround.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"

namespace bulletfix {

using fixedval::V;

class DamageUnit : public TestGameUnit {
public:
    using TestGameUnit::TestGameUnit;
    std::vector<std::pair<int, int>> damage; // (types, amount)
    int TakeDamage(int types, int amount) override {
        damage.push_back({types, amount});
        return 0;
    }
};

class RecWalls : public TestWalls {
public:
    std::vector<ZQColideChecker> seen;
    std::vector<int> answers; // one per query; 0 when none is left
    ZQXColideResultObj* hitObject = nullptr;
    int ColideTest(int, ZQColideChecker* c) override {
        seen.push_back(*c);
        int r = 0;
        if (!answers.empty()) {
            r = answers.front();
            answers.erase(answers.begin());
        }
        if (r) c->lpResult = hitObject;
        return r;
    }
};

class ScriptedGround : public ZQXGround {
public:
    int answer = 0;
    std::vector<ZQColideChecker> seen;
    int ColideTest(ZQColideChecker* c) override {
        seen.push_back(*c);
        return answer;
    }
    void Free() override {}
    void Releasei() override { delete this; }
};

class BulletFixture : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;
    RecWalls* walls = nullptr;

    void StartHarness(bool realResLib = false) {
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        o.realResLib = realResLib;
        ASSERT_EQ("", g.Start(o));
    }
    // A world whose group 0 attacks group 0 (groups given as script text)
    // with the bullets section given as script text.
    void Build(const std::string& bullets, const std::string& groups = "[{attack: [1]}]") {
        if (!g.layer) StartHarness();
        game = static_cast<TestGame*>(
            g.InitGame("{type: 'sgame', unitmap: {}, groups: " + groups + ", bullets: " + bullets + "}"));
        ASSERT_NE(nullptr, game);
        ASSERT_NE(nullptr, game->GetBullets());
        delete game->lpPolygons;
        game->lpPolygons = walls = new RecWalls();
    }
    ZQXSGameBulletSys& Sys() { return *game->GetBullets(); }
    ZQXSGameBulletType& Type(int i) { return *Sys().iTypes[i]; }
    // A unit filed in the map (which holds it) at pos.
    DamageUnit* Unit(int id, ZQXFXVECTOR pos = {0, 0, 0}, int size = 0) {
        auto* u = new DamageUnit(game);
        u->iUnitID = id;
        u->iPos = pos;
        u->iSize = size;
        game->Map()->File(u, "active");
        u->Release();
        return u;
    }
    // Steps every bullet n times.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            Sys().Update();
    }
    int InFlight() { return Sys().lpPointStore ? Sys().lpPointStore->iUsedNum : 0; }
    int MeshesInFlight() { return Sys().lpMeshStore ? Sys().lpMeshStore->iUsedNum : 0; }
};

} // namespace bulletfix
