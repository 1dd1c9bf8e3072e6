#pragma once
// An armed test unit with a world whose bullet system records each fire
// call: the weapons and stores are built from script descriptions and
// stepped through the unit, and their events land in the script log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedOne.h"
#include "FixedValues.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQX3DNode.h"
#include "ZQXSGameAmmo.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameWeapon.h"
#include "ZQXWarMac.h"
#include "ZQXWarMacArms.h"

namespace weaponfix {

using fixedval::V;

// A game unit that is a war machine with a settable target.
class WarUnit : public TestGameUnit, public ZQXWarMac {
public:
    ZQXWarMacArms arms{this};
    ZQXSGameUnit* target = nullptr; // not held

    using TestGameUnit::TestGameUnit;
    ZQXSGameUnit* GetWarMacOwnerUnit() override { return this; }
    ZQXSGameUnit* GetWarMacTarget() override { return target; }
    ZQXSGameAmmo* GetWarMacAmmo(const ZQXString& name) override { return arms.GetAmmo(name); }
    ZQXSGameWeapon* GetWarMacWeapon(const ZQXString& name) override { return arms.GetWeapon(name); }
    int Update() override {
        arms.Update();
        return TestGameUnit::Update();
    }
    void Free() override {
        arms.Clear();
        TestGameUnit::Free();
    }
};

// One fire call: "aim", "plain" or "trace", at the fixture's step.
struct Shot {
    std::string mode;
    int step, type, tag;
    ZQXSGameUnit *owner, *target;
    ZQX3DNode* node;
};

class RecBullets : public ZQXSGameBulletSys {
public:
    using ZQXSGameBulletSys::ZQXSGameBulletSys;
    std::vector<Shot> shots;
    int step = 0;
    int FireAtByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target,
                     int factor) override {
        shots.push_back({"aim", step, type, tag, owner, target, node});
        return ZQXSGameBulletSys::FireAtByNode(node, type, tag, owner, target, factor);
    }
    int FireByUnit(ZQXSGameUnit* unit, ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner) override {
        shots.push_back({"plain", step, type, tag, owner, nullptr, node});
        return ZQXSGameBulletSys::FireByUnit(unit, node, type, tag, owner);
    }
    int FireTracedByNode(ZQX3DNode* node, int type, int tag, ZQXSGameUnit* owner, ZQXSGameUnit* target) override {
        shots.push_back({"trace", step, type, tag, owner, target, node});
        return ZQXSGameBulletSys::FireTracedByNode(node, type, tag, owner, target);
    }
};

// A test world whose bullet system records.
class WeaponGame : public TestGame {
public:
    using TestGame::TestGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new WeaponGame(layer); }
    int InitBullets(JSContext* cx, JS::HandleObject desc) override {
        if (!lpBullets) lpBullets = new RecBullets(this);
        return lpBullets->ApplyFrom(cx, desc);
    }
};

class WeaponFixture : public ::testing::Test {
protected:
    GameHarness g;
    WeaponGame* game = nullptr;
    WarUnit* unit = nullptr;
    int step = 0;

    // A world with the bullet types "shell" (0) and "beam" (1), unless
    // bullets is given ("" for a world without bullets), and the unit.
    void Start(const std::string& bullets = "{group: 1, max_num: 64, types: [{name: 'shell'}, {name: 'beam'}]}") {
        GameHarness::Options o;
        o.maker = &WeaponGame::Make;
        ASSERT_EQ("", g.Start(o));
        const std::string section = bullets.empty() ? "" : ", bullets: " + bullets;
        game = static_cast<WeaponGame*>(g.InitGame("{type: 'sgame', unitmap: {}, groups: [{attack: [1]}]" + section + "}"));
        ASSERT_NE(nullptr, game);
        unit = new WarUnit(game);
        unit->iUnitID = 1;
        g.Eval("var log = [], step = 0;");
    }
    void TearDown() override {
        if (unit) unit->Release();
    }
    RecBullets* Bullets() { return static_cast<RecBullets*>(game->GetBullets()); }
    // Weapons (stores) built from the array given as script text; the
    // last one made, as the script global w (a).
    ZQXSGameWeapon* Weapons(const std::string& array) {
        JS::RootedObject list(g.CX(), g.Obj(array));
        unit->arms.InitWeapons(g.CX(), list);
        ZQXSGameWeapon* w = unit->arms.GetWeaponById(unit->arms.iWeapons.Num() - 1);
        if (w) g.Global("w", w->GetJSObject(1));
        return w;
    }
    // One weapon from its description's keys, logging its events as
    // "step:event:tag".
    ZQXSGameWeapon* Weapon(const std::string& keys) {
        return Weapons("[{" + keys + (keys.empty() ? "" : ", ") +
                       "onEvent: function (e, t) { log.push(step + ':' + e + ':' + t); }}]");
    }
    ZQXSGameAmmo* Ammos(const std::string& array) {
        JS::RootedObject list(g.CX(), g.Obj(array));
        unit->arms.InitAmmos(g.CX(), list);
        ZQXSGameAmmo* a = unit->arms.GetAmmoById(unit->arms.iAmmos.Num() - 1);
        if (a) g.Global("a", a->GetJSObject(1));
        return a;
    }
    // n steps of the unit; the steps at which a bullet was fired.
    std::vector<int> Run(int n) {
        std::vector<int> fired;
        for (int i = 0; i < n; ++i) {
            ++step;
            if (Bullets()) Bullets()->step = step;
            g.Eval("step = " + std::to_string(step));
            const size_t before = Bullets() ? Bullets()->shots.size() : 0;
            unit->Update();
            if (Bullets() && Bullets()->shots.size() > before) fired.push_back(step);
        }
        return fired;
    }
    std::string Log() {
        const std::string s = g.Eval("log.join(' ')");
        return s.size() >= 2 && s[0] == '"' ? s.substr(1, s.size() - 2) : s;
    }
    // A plain game unit at pos (kept by the world's map).
    ZQXSGameUnit* Target(ZQXFXVECTOR pos) {
        auto* t = new TestGameUnit(game);
        t->iUnitID = 2;
        t->iPos = pos;
        game->Map()->File(t, "active");
        t->Release();
        return t;
    }
    // Gives the unit a model node facing along (x, y) (world X axis).
    void Facing(int x, int y) {
        ZQX3DUINode* node = ZQX3DUINode::Create(unit->lp3DEnv, nullptr);
        ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
        tm.m[0] = x, tm.m[1] = y, tm.m[4] = -y, tm.m[5] = x;
        node->SetObjTM(tm);
        node->Transform(1);
        if (unit->lpNode) unit->lpNode->Release();
        unit->lpNode = node;
    }
};

} // namespace weaponfix
