// Mesh bullets: firing from a node (identifiers, the node held, spin),
// bouncing and sinking, landing and floating, settling angles, orientation
// by speed without a speed, homing, hits, and the node let go at the end.
#include "BulletFixture.h"
#include "ZQX3DUINode.h"
#include "ZQX3DEnv.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"
#include "ZQXLogCapture.h"
#include "ZQXMath.h"
#include "ZQXSGameKit.h"

namespace bullet_mesh_test {

using namespace bulletfix;

class BulletMesh : public BulletFixture {
protected:
    // One node serves all the builds of a test. This is the fixture's own reference, apart from
    // those that bullets take.
    ZQX3DUINode* node = nullptr;
    // BuildMesh hands the ground to the game, so a test that deletes it must take it out of the
    // game first.
    ScriptedGround* ground = nullptr;

    void TearDown() override {
        if (node) node->Release();
    }
    // A world whose bullets' group attacks nothing, with a scripted ground.
    void BuildMesh(const std::string& type, const std::string& groups = "[{attack: []}]") {
        // The sink speed of 0.015 is 983 in raw units, the number the sinking case expects.
        Build("{group: 1, max_num: 4, sink_speed: 0.015, types: [" + type + "]}", groups);
        game->lpGround = ground = new ScriptedGround();
        if (!node) node = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
        // A flight writes the bullet's frame into the node, so each build sets it afresh: plain
        // axes, which make X the firing direction, and the position (1, 0, 2).
        node->iObjTM = ZQX3DMath::IdentityMatrix();
        node->iObjTM.m[12] = kOne;
        node->iObjTM.m[14] = 2 * kOne;
        node->Transform(1);
    }
    // Mesh identifiers are the store index plus kMeshBase, so the base comes off again here. Point
    // bullets use their index as it is.
    ZQXSGMeshBullet& Mesh(int id) { return *Sys().lpMeshStore->At(id - ZQXSGameBulletSys::kMeshBase); }
    // The frame count is set apart from Step, so a test can let time jump between two steps.
    void SetFrame(int f) { dynamic_cast<ZQXGenUIEnv*>(g.h.env)->iFrameCount = f; }
};

TEST_F(BulletMesh, FiringHoldsTheNodeAndNumbersInTheMeshRange) {
    BuildMesh("{speed: 2, life: 1, min_rot: [1, 0, 0], max_rot: [1, 0.5, 0]}");
    const int before = node->iRefCount;
    const int id = Sys().FireNode(node, 0, nullptr, kOne / 2);
    EXPECT_EQ(ZQXSGameBulletSys::kMeshBase, id);
    EXPECT_EQ(before + 1, node->iRefCount);
    EXPECT_EQ(node, Sys().GetBltNode(id));
    ZQXFXVECTOR v;
    Sys().GetBltSpeed(id, v);
    EXPECT_EQ(kOne, v.x) << "X axis times factor times speed";
    const ZQXSGMeshBullet& b = Mesh(id);
    EXPECT_EQ(0, b.iRotSpeed[0]) << "no range, no spin, whatever the minimum";
    // The spin is drawn from the range between min_rot and max_rot with the upper end left out,
    // here 0 to 0.5.
    EXPECT_GE(b.iRotSpeed[1], 0);
    EXPECT_LT(b.iRotSpeed[1], kOne / 2);
    ZQXFXVECTOR p;
    Sys().GetBltPos(id, p);
    EXPECT_EQ(2 * kOne, p.z);
    Sys().SetBltPos(id, V(3, 3, 3));
    Step();
    Sys().GetBltPos(id, p);
    EXPECT_EQ(4 * kOne, p.x) << "the next step starts where the bullet was put";
    EXPECT_EQ(3 * kOne, p.z);
    // A life of 1 ends on update 3: the single step above and these two.
    Step(2);
    EXPECT_EQ(0, MeshesInFlight());
    EXPECT_EQ(before, node->iRefCount) << "the node is let go at the end";
}

// A bounce turns the fall round and halves it, halves the other axes and leaves the bullet in
// place for that step. A fall of 655, slower than the sink speed of 983, is set to the sink speed
// instead, and the bullet moves on. Without an answer from the ground nothing changes.
TEST_F(BulletMesh, BouncingHalvesTheSpeedAndSlowFallsSink) {
    struct Case {
        const char* name;
        int ground;
        ZQXFXVECTOR v, wantV;
        bool moved;
    } cases[] = {
        {"bounce", 1, V(1, 1, -2), V(0.5, 0.5, 1), false},
        {"sink", 1, {kOne, 0, -655}, {kOne, 0, -983}, true},
        {"no ground answer", 0, V(1, 0, -2), V(1, 0, -2), true},
    };
    for (const Case& c : cases) {
        BuildMesh("{speed: 1, life: 9, flag: 2048, min_rot: [0, 0, 0], max_rot: [0, 0, 1]}");
        ground->answer = c.ground;
        const int id = Sys().FireNode(node, 0, nullptr, kOne);
        Sys().SetBltSpeed(id, c.v);
        // The random spin is replaced by a known one, so that halving it gives exactly 500.
        Mesh(id).iRotSpeed[2] = 1000;
        ZQXFXVECTOR p0, p;
        Sys().GetBltPos(id, p0);
        Step();
        ZQXFXVECTOR v;
        Sys().GetBltSpeed(id, v);
        EXPECT_EQ(c.wantV.x, v.x) << c.name;
        EXPECT_EQ(c.wantV.z, v.z) << c.name;
        Sys().GetBltPos(id, p);
        EXPECT_EQ(c.moved ? p0.z + v.z : p0.z, p.z) << c.name;
        // Only the bounce has an answer and no movement; sinking keeps the spin.
        EXPECT_EQ(c.ground && !c.moved ? 500 : 1000, Mesh(id).iRotSpeed[2]) << c.name;
        ASSERT_EQ(1u, ground->seen.size());
        EXPECT_EQ(5u, ground->seen[0].dwKind);
        // The query uses the velocity from before the bounce. In the first case z = 2 and a fall
        // of 2 ask about height 0.
        EXPECT_EQ(p0.z + c.v.z, ground->seen[0].iPos1.z) << "asked one step ahead";
    }
    // Without a ground the bullet flies plainly.
    BuildMesh("{speed: 1, life: 9, flag: 2048}");
    // The game must forget the ground before it is deleted, or the next step would ask a dead
    // object.
    game->lpGround = nullptr;
    delete ground;
    const int id = Sys().FireNode(node, 0, nullptr, kOne);
    Sys().SetBltSpeed(id, V(0, 0, -2));
    Step();
    ZQXFXVECTOR p;
    Sys().GetBltPos(id, p);
    EXPECT_EQ(0, p.z);
}

TEST_F(BulletMesh, LandedBulletsFloatAtAnAbsoluteHeightAndSettle) {
    BuildMesh("{speed: 1, life: 100, flag: 4096 | 8192, float_dis: 0.5, float_spd: 0.1}");
    g.Eval("var calls = [];");
    // The frame is set before the landing, because the landing frame is the zero point of the
    // floating below.
    SetFrame(100);
    const int id = Sys().FireNode(node, 0, nullptr, kOne);
    ZQXSGMeshBullet& b = Mesh(id);
    b.iAngle[0] = 100000;
    b.iAngle[1] = -50000;
    b.iAngle[2] = 70000;
    ground->answer = 1;
    Step();
    EXPECT_EQ(1, b.iLanded);
    EXPECT_EQ(100, b.iLandFrame);
    EXPECT_EQ(kOne, b.iCruise.x) << "the landing position";
    const int x0 = b.iAngle[0], y0 = b.iAngle[1];
    EXPECT_EQ(-50000 + 411774, y0) << "settling angles wrapped into one turn";
    // The frames jump by 3, 10 and 21 with one step each, so the height has to follow the frames
    // since landing and not the number of steps.
    for (int f : {103, 110, 131}) {
        SetFrame(f);
        const int ax = b.iAngle[0], ay = b.iAngle[1];
        Step();
        ZQXFXVECTOR p;
        Sys().GetBltPos(id, p);
        // float_spd 0.1 is 6553 units of angle per frame. Ten frames after landing the angle is
        // about 1.0 and the height about 0.5 * sin(1.0) = 0.42, measured from 0 and not from the
        // landing height.
        const int want = ZQXMath::FxMul(kOne / 2 - 1, ZQXMath::SinA((f - 100) * 6553));
        EXPECT_NEAR(want, p.z, 64) << f;
        EXPECT_EQ(kOne, p.x) << "landing x";
        // The angle settles towards 1. From 100000 the gap is -99999, which shifted right by two
        // is -25000, so the next angle is 75000.
        EXPECT_EQ(zqxGameNormAngle(ax + (zqxGameNormAngleDiff(1 - ax) >> 2)), b.iAngle[0]) << "a quarter of the gap";
        EXPECT_EQ(zqxGameNormAngle(ay + (zqxGameNormAngleDiff(1 - ay) >> 2)), b.iAngle[1]);
        EXPECT_EQ(70000, b.iAngle[2]) << "a free axis stays";
    }
    EXPECT_LT(std::abs(b.iAngle[0] - 1), std::abs(x0 - 1));
    EXPECT_EQ(1u, ground->seen.size()) << "a landed bullet asks no more";
}

TEST_F(BulletMesh, OrientingByAZeroSpeedKeepsTheFrame) {
    BuildMesh("{speed: 1, life: 9, tm_by_speed: 1}");
    const int id = Sys().FireNode(node, 0, nullptr, kOne);
    Step();
    ZQXFXMATRIX before = node->iObjTM;
    EXPECT_EQ(kOne, before.m[0]) << "X along the velocity";
    // A zero velocity has no direction to build axes from, so the ones from the step before must
    // stay. The first twelve entries hold the axes, the next three the position.
    Sys().SetBltSpeed(id, V(0, 0, 0));
    Sys().SetBltPos(id, V(5, 6, 7));
    Step();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(before.m[i], node->iObjTM.m[i]) << i;
    EXPECT_EQ(5 * kOne, node->iObjTM.m[12]) << "only the position follows";
    // A velocity along the old Z axis gives no Y axis either.
    Sys().SetBltSpeed(id, {before.m[8], before.m[9], before.m[10]});
    // With X parallel to the old Z axis their cross product is zero, so the frame has to be kept
    // here as well.
    Step();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(before.m[i], node->iObjTM.m[i]) << i;
}

TEST_F(BulletMesh, HomingAndHitsReportMeshIdentifiers) {
    // The default groups attack nothing. Group 1 is attacked here because the second bullet has to
    // make its query.
    BuildMesh("{speed: 1, accf: 1, life: 30, min_dmg: 2, flag: 2 | 4}", "[{attack: [1]}]");
    DamageUnit* owner = Unit(1);
    JS::RootedObject obj(g.CX(), owner->GetJSObject(1));
    JS::RootedValue v(g.CX(), JS::ObjectValue(*obj));
    JS::RootedObject global(g.CX(), JS::CurrentGlobalOrNull(g.CX()));
    JS_SetProperty(g.CX(), global, "owner", v);
    g.Eval("var calls = []; owner.onBulletHit = function(id, hit) { calls.push(id + ' ' + (hit && hit.getUnitID())); };");
    // A target right on the node: the zero offset is a reach.
    DamageUnit* target = Unit(2, V(1, 0, 2));
    const int homing = Sys().FireNodeTgt(node, 0, owner, kOne, target);
    Step();
    EXPECT_EQ(1u, target->damage.size());
    EXPECT_TRUE(walls->seen.empty());
    // The homing bullet left this answer untouched by making no query. No hitObject is set, so the
    // plain bullet reports null where the homing one reports unit 2.
    walls->answers = {1};
    const int hit = Sys().FireNode(node, 0, owner, kOne);
    Step();
    EXPECT_EQ("\"" + std::to_string(homing) + " 2, " + std::to_string(hit) + " null\"",
              g.Eval("calls.join(', ')"));
    EXPECT_EQ(0, MeshesInFlight());
}

// Drawing, through the GL recorder: a beam is one bolt from its owner to
// its target; a mesh bullet is drawn unless its type's draw range puts the
// camera too far.
TEST_F(BulletMesh, BeamsAndMeshBulletsInRangeAreDrawn) {
    BuildMesh("{speed: 0, life: 9, lod_range: 3}, {flash_seg: 3, life: 9, flash_r: 255, flash_g: 0, flash_b: 0}");
    ZQXFXVECTOR eye;
    ASSERT_EQ(0, g.layer->GetCameraPos(eye));
    std::vector<ZQX3DUINode*> nodes;
    // The distances are taken from the camera, wherever it stands. With a draw range of 3, only
    // the node at 1 is near enough; at 5 the square, 25, is already above 9.
    for (int dx : {1, 5, 7}) {
        ZQX3DUINode* n = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
        n->iObjTM.m[12] = eye.x + dx * kOne;
        n->iObjTM.m[13] = eye.y;
        n->iObjTM.m[14] = eye.z;
        n->Transform(1);
        ASSERT_GE(Sys().FireNode(n, 0, nullptr, kOne), 0);
        nodes.push_back(n);
    }
    DamageUnit* owner = Unit(1, V(1, 0, 0));
    DamageUnit* target = Unit(2, V(4, 0, 0));
    Sys().FireTraced(ZQX3DMath::IdentityMatrix(), 1, 0, owner, target);
    // The recorder starts after the scene is set up, so it holds only the calls made by Render.
    ZQXGLRecorder gl;
    // Emptied first, so that the points read below belong to this one bolt.
    game->lp3DEnv->iLightningVtx.Free();
    Sys().Render();
    std::vector<int> drawnAt;
    // Argument 12 of the matrix is its x translation, which tells the three nodes apart.
    for (const ZQXGLCall& c : gl.Named("glMultMatrixx"))
        drawnAt.push_back(int(c.iArgs.size() > 12 ? c.iArgs[12] : 0));
    EXPECT_EQ(std::vector<int>{eye.x + kOne}, drawnAt) << "5.0 fails the squared test, 7.0 the first";
    const auto& bolt = game->lp3DEnv->iLightningVtx;
    ASSERT_GE(bolt.Num(), 2);
    EXPECT_EQ(kOne, bolt[0].x) << "from the owner";
    EXPECT_EQ(4 * kOne, bolt[bolt.Num() - 1].x) << "to the target";
    // This gives up the test's own references; bullets still in flight hold theirs.
    for (ZQX3DUINode* n : nodes)
        n->Release();
}

} // namespace bullet_mesh_test

namespace bullet_model_test {

using namespace bulletfix;

// A type's model serves only mesh bullets, and only once it has arrived; a
// type outside the bullets' groups is refused every shot. Each of these
// would leave a page with shots it never sees: the log says why, once.
TEST_F(BulletFixture, ModelsThatCannotServeAndMisgroupedTypesAreNamed) {
    StartHarness(true);
    LogCapture log;
    // The capture is already running because the complaint about the group is logged while the
    // types are read, before any shot.
    Build("{group: 1, max_num: 4, types: [{name: 'box', node: 'res://never.j3d', speed: 1, life: 5},"
          " {name: 'far', group: 3, speed: 1, life: 5}]}");
    EXPECT_EQ(log.Count("Bullet type \"far\": group 3 is not below the bullets' group count 1: its shots are "
                        "refused (key \"group\""),
              1u)
        << log.Joined();
    EXPECT_EQ(-1, Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0)));

    // Both shots are accepted and fly undrawn, and the message comes once for the two.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0)), 0);
    EXPECT_EQ(log.Count("Bullet type \"box\": this shot is not drawn: weapons and the fire calls fire point "
                        "bullets, which only a particle type (ptName) draws, and it has none; its model (node) "
                        "flies with fireNode and fireNodeTgt"),
              1u)
        << log.Joined();

    ZQX3DUINode* from = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
    // A missing model does not refuse the shot either: the bullet gets its mesh identifier and
    // flies without being drawn.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(Sys().FireNode(from, 0, nullptr, kOne), ZQXSGameBulletSys::kMeshBase);
    EXPECT_EQ(log.Count("Bullet type \"box\": its model res://never.j3d has not arrived yet, so this bullet draws "
                        "nothing"),
              1u)
        << log.Joined();
    from->Release();
}

} // namespace bullet_model_test
