// The step's walk over the bullets in flight while owner callbacks fire,
// fly and remove bullets in the middle of it: bullets fired by a callback
// fly in the same pass, records freed mid-step are reused oldest first, and
// a step started from a callback removes each bullet once, and a mesh
// bullet fired by a point bullet's callback flies after the point bullets
// of its group in the same step.
#include "BulletFixture.h"
#include "ZQX3DMath.h"
#include "ZQX3DUINode.h"

namespace bullet_walk_test {

using namespace bulletfix;

class BulletWalk : public BulletFixture {
protected:
    // The unit's script object as "owner", whose "onBulletOut" notes the
    // bullet and then runs then (script text).
    void OnOut(DamageUnit* u, const std::string& then) {
        JS::RootedObject obj(g.CX(), u->GetJSObject(1));
        JS::RootedValue v(g.CX(), JS::ObjectValue(*obj));
        JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
        JS_SetProperty(g.CX(), global, "owner", v);
        g.Eval("var calls = []; var bullets = game.getBullets();"
               "owner.onBulletOut = function(id) { calls.push('out ' + id); " +
               then + " };");
    }
    std::string Calls() { return g.Eval("calls.join(', ')"); }
};

TEST_F(BulletWalk, CallbacksFireAndRemoveBulletsMidStep) {
    // Type 0 goes out at its second step; type 1 flies on; type 2 flies
    // one step inside the call.
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 0, flag: 4}, {speed: 1, life: 5}, {speed: 1, life: 0}]}");
    DamageUnit* u = Unit(1);
    OnOut(u, "if (id === 0) { bullets.simFire([0, 0, 0], 2, 0, null, [1, 0, 0]);"
             " fired = bullets.fire([0, 0, 0], 1, 0, null, [1, 0, 0]); }");
    g.Eval("var fired = -1;");
    ASSERT_EQ(0, Sys().Fire(V(0, 0, 0), 0, 0, u, V(1, 0, 0)));
    Step(2);
    EXPECT_EQ("\"out 0\"", Calls());
    // The simulated flight took record 1 and gave it back; the bullet fired
    // after it took record 2 and flew once in the same pass.
    const int fired = std::stoi(g.Eval("fired"));
    EXPECT_EQ(2, fired);
    EXPECT_EQ(4, Sys().lpPointStore->At(fired)->iLife);
    EXPECT_EQ(1, InFlight());
    // Freed oldest first: the never used record 3, then 1 (freed inside the
    // callback), then 0 (freed when its callback returned).
    EXPECT_EQ(3, Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0)));
    EXPECT_EQ(1, Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0)));
    EXPECT_EQ(0, Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0)));
    // The walk keeps firing order: the list holds 2, 3, 1, 0.
    std::vector<int> order;
    for (auto* b = Sys().iPointLists[0].lpHead; b; b = b->lpNext)
        order.push_back(b->iID);
    EXPECT_EQ((std::vector<int>{2, 3, 1, 0}), order);
    Step(1);
    EXPECT_EQ(3, Sys().lpPointStore->At(fired)->iLife);
    EXPECT_EQ(4, Sys().lpPointStore->At(0)->iLife);
}

TEST_F(BulletWalk, AStepStartedFromACallbackRemovesEachBulletOnce) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 0, flag: 4}]}");
    g.Eval("game.waitForLoad(); game.startGame();");
    DamageUnit* u = Unit(1);
    // The first end runs the world's steps inside the callback: the nested
    // step ends every bullet, the one whose callback started it included.
    OnOut(u, "game.onSimFrame = function () { return 1; }; game.startSimRun();");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(i, Sys().Fire(V(0, 0, 0), 0, 0, u, V(1, 0, 0)));
    Step(2);
    EXPECT_EQ("\"out 0, out 0, out 1, out 2\"", Calls());
    EXPECT_EQ(0, InFlight());
    EXPECT_EQ(nullptr, Sys().iPointLists[0].lpHead);
    EXPECT_EQ(1, u->iRefCount) << "each bullet let its owner go once";
    // The free list is whole: the unused record, then the three in the
    // order they ended, then the store grows.
    for (int id : {3, 0, 1, 2})
        EXPECT_EQ(id, Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0)));
    EXPECT_EQ(4, InFlight());
    EXPECT_EQ(4, Sys().lpPointStore->Size());
}

TEST_F(BulletWalk, AMeshBulletFiredMidStepFliesAfterThePointBullets) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 0, flag: 4}, {speed: 1, life: 5}]}", "[{attack: []}]");
    ZQX3DUINode* node = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
    node->iObjTM = ZQX3DMath::IdentityMatrix();
    node->Transform(1);
    g.Global("node", node->GetJSObject(1));
    DamageUnit* u = Unit(1);
    OnOut(u, "mesh = bullets.fireNode(node, 1, null, 1); after = bullets.fire([0, 0, 0], 1, 0, null, [1, 0, 0]);");
    g.Eval("var mesh = -1, after = -1;");
    ASSERT_EQ(0, Sys().Fire(V(0, 0, 0), 0, 0, u, V(1, 0, 0)));
    Step(2);
    const int mesh = std::stoi(g.Eval("mesh")), after = std::stoi(g.Eval("after"));
    ASSERT_EQ(ZQXSGameBulletSys::kMeshBase, mesh);
    // Both flew once in the step that fired them: the point bullet in the
    // point walk, the mesh bullet in the group's mesh walk after it.
    EXPECT_EQ(4, Sys().lpPointStore->At(after)->iLife);
    EXPECT_EQ(4, Sys().lpMeshStore->At(0)->iLife);
    EXPECT_EQ(1, MeshesInFlight());
    EXPECT_EQ(1, InFlight());
    // Life 4 lasts five more steps; the sixth ends both.
    Step(5);
    EXPECT_EQ(1, MeshesInFlight());
    Step(1);
    EXPECT_EQ(0, MeshesInFlight());
    EXPECT_EQ(0, InFlight());
    node->Release();
}

} // namespace bullet_walk_test
