// Firing bullets: the record store (growth, identifiers, first-in
// first-out reuse), refusals, and the start position, velocity, cruise
// velocity, scatter and kept target of every fire variant.
#include "BulletFixture.h"
#include "ZQX3DUINode.h"

namespace bullet_fire_test {

using namespace bulletfix;

class BulletFire : public BulletFixture {
protected:
    // A node at pos whose X axis points along +y (a quarter turn about z).
    ZQX3DNode* Muzzle(ZQXFXVECTOR pos) {
        // The node comes with a reference that the fixture keeps until TearDown, so tests use the
        // pointer without releasing it.
        ZQX3DUINode* node = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
        // The angle is pi / 2 in 16.16: 1.5708 x 65536 is about 102943. Elements 12 to 14 hold the
        // translation, so the position is set after the rotation has filled the matrix.
        node->iObjTM = ZQX3DMath::RotateZMatrixA(102943);
        node->iObjTM.m[12] = pos.x;
        node->iObjTM.m[13] = pos.y;
        node->iObjTM.m[14] = pos.z;
        node->Transform(1);
        nodes.push_back(node);
        return node;
    }
    std::vector<ZQX3DNode*> nodes;
    // Runs before the fixture's members are destroyed, so the nodes are let go while the harness
    // and its world still exist.
    void TearDown() override {
        for (ZQX3DNode* n : nodes)
            n->Release();
    }
};

TEST_F(BulletFire, StoreGrowsByHalfOrTenAndReusesTheLongestFreedFirst) {
    Build("{group: 1, max_num: 4, types: [{speed: 1, life: 0}]}");
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(Sys().Fire(V(0, 0, 0), 0, i, nullptr, V(1, 0, 0)));
    // Four records in number order, then 4 + 10 more, the last made first.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 17}), ids);
    // The fifth fire found the store empty and added 14 records, numbered 4 to 17, to the first
    // four.
    EXPECT_EQ(18, Sys().lpPointStore->Size());
    EXPECT_EQ(2, Sys().lpMeshStore->Size()) << "the mesh store has half, and grows on its own";
    // Life 0: out at the second step; the freed records go to the tail.
    Step(2);
    EXPECT_EQ(0, InFlight());
    // Records 16 down to 4 have not been used yet and stand ahead of the freed ones. This fire
    // takes 16 and the loop below takes the other twelve, so the next fire reaches record 0.
    EXPECT_EQ(16, Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0)));
    for (int i = 0; i < 12; ++i)
        Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0));
    EXPECT_EQ(0, Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0))) << "freed longest ago";
    EXPECT_EQ(1, Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0)));
}

TEST_F(BulletFire, RefusalsChangeNothing) {
    // With two groups only 0 and 1 are valid, so type 1 is the one type that can fly. The cases
    // about a missing target, node or unit use it, so that nothing but the missing argument can
    // cause the refusal.
    Build("{group: 2, max_num: 4, types: [{group: 2}, {group: 1}, {group: -1}]}");
    // The target is handed to the traced fire that has no node, to show that a refusal takes no
    // reference to it.
    DamageUnit* target = Unit(1);
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"group at the list count", Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0))},
        {"negative group", Sys().Fire(V(0, 0, 0), 2, 0, nullptr, V(1, 0, 0))},
        {"type past the table", Sys().Fire(V(0, 0, 0), 3, 0, nullptr, V(1, 0, 0))},
        {"negative type", Sys().Fire(V(0, 0, 0), -1, 0, nullptr, V(1, 0, 0))},
        {"aimed without target", Sys().FireAt(V(0, 0, 0), 1, 0, nullptr, nullptr, kOne)},
        {"node variant without node", Sys().FireByNode(nullptr, 1, 0, nullptr, V(1, 0, 0))},
        {"unit variant without unit", Sys().FireByUnit(nullptr, Muzzle(V(0, 0, 0)), 1, 0, nullptr)},
        {"traced without node", Sys().FireTracedByNode(nullptr, 1, 0, nullptr, target)},
        {"mesh without node", Sys().FireNode(nullptr, 1, nullptr, kOne)},
        {"mesh type past the table", Sys().FireNode(Muzzle(V(0, 0, 0)), 9, nullptr, kOne)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(-1, c.id) << c.name;
    EXPECT_EQ(0, InFlight());
    EXPECT_EQ(0, MeshesInFlight());
    EXPECT_EQ(1, target->iRefCount) << "no reference kept by a refused fire (the map holds one)";
    // Getting identifier 0 also shows that the refused fires used up no record.
    EXPECT_EQ(0, Sys().Fire(V(0, 0, 0), 1, 0, nullptr, V(1, 0, 0))) << "group 1 flies in the second list";
    EXPECT_NE(nullptr, Sys().iPointLists[1].lpHead);

    // Without "max_num" there is no store at all.
    Build("{group: 1, types: [{}]}");
    EXPECT_EQ(-1, Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0)));
    EXPECT_EQ(-1, Sys().FireNode(Muzzle(V(0, 0, 0)), 0, nullptr, kOne));
}

TEST_F(BulletFire, EachVariantStartsAsItsRowSays) {
    Build("{group: 1, max_num: 8, types: [{speed: 2}]}");
    DamageUnit* unit = Unit(1);
    // The unit's own velocity is added only by the two unit variants: (0, 2, 0) from the muzzle
    // becomes (0, 2, 0.5).
    unit->iSpeed = V(0, 0, 0.5);
    DamageUnit* target = Unit(2, V(0, 4, 0));
    ZQX3DNode* muzzle = Muzzle(V(1, 2, 3));
    ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
    // The shortened X axis shows that fireTraced takes the axis itself as the velocity, without
    // the type's speed: the result is 0.25, not 0.25 x 2.
    tm.m[0] = kOne / 4;
    tm.m[12] = 5 * kOne;
    struct Case {
        const char* name;
        int id;
        // Expected start position, velocity and cruise velocity. For fireAt the direction to (0,
        // 4, 0) is shortened to length one, then scaled by speed 2 and the factor 0.5, which gives
        // (0, 1, 0).
        ZQXFXVECTOR pos, v, cruise;
        // Whether the bullet keeps its target: the traced variants do, while fireAt uses the
        // target only for its direction.
        bool target;
    } cases[] = {
        {"fire", Sys().Fire(V(1, 1, 1), 0, 0, nullptr, V(0, 0, 1)), V(1, 1, 1), V(0, 0, 2), V(0, 0, 2), false},
        {"fireAt", Sys().FireAt(V(0, 0, 0), 0, 0, nullptr, target, kOne / 2), V(0, 0, 0), V(0, 1, 0), V(0, 1, 0),
         false},
        {"fireTraced", Sys().FireTraced(tm, 0, 0, nullptr, target), V(5, 0, 0), V(0.25, 0, 0), V(0.25, 0, 0), true},
        // The direction turns with the node; the cruise velocity is its X
        // axis.
        {"fireByNode", Sys().FireByNode(muzzle, 0, 0, nullptr, V(1, 0, 0)), V(1, 2, 3), V(0, 2, 0), V(0, 2, 0),
         false},
        {"fireByUnit", Sys().FireByUnit(unit, muzzle, 0, 0, nullptr), V(1, 2, 3), V(0, 2, 0.5), V(0, 2, 0.5), false},
        {"fireTracedByNode", Sys().FireTracedByNode(muzzle, 0, 0, nullptr, target), V(1, 2, 3), V(0, 2, 0),
         V(0, 2, 0), true},
        {"fireTracedByUnit", Sys().FireTracedByUnit(unit, muzzle, 0, 0, nullptr, target), V(1, 2, 3),
         V(0, 2, 0.5), V(0, 2, 0.5), true},
    };
    // All seven bullets are already in flight here, since the table fired them while it was built;
    // max_num 8 leaves room for them without growth.
    for (const Case& c : cases) {
        ASSERT_GE(c.id, 0) << c.name;
        const ZQXSGameBullet& b = *Sys().lpPointStore->At(c.id);
        for (auto [got, want, what] : {std::make_tuple(b.iPos, c.pos, "position"), std::make_tuple(b.iSpeed, c.v, "velocity"),
                                       std::make_tuple(b.iCruise, c.cruise, "cruise")}) {
            // The tolerance of 64 raw, about 0.001, absorbs the fixed-point rounding of the
            // rotation and of the direction's length.
            EXPECT_NEAR(want.x, got.x, 64) << c.name << " " << what;
            EXPECT_NEAR(want.y, got.y, 64) << c.name << " " << what;
            EXPECT_NEAR(want.z, got.z, 64) << c.name << " " << what;
        }
        EXPECT_EQ(c.target ? target : nullptr, b.lpTarget) << c.name;
    }
}

TEST_F(BulletFire, AimingAtATargetOnTheStartPointFiresAlongX) {
    Build("{group: 1, max_num: 4, types: [{speed: 1}]}");
    // These offsets are raw units, not whole ones. Even the widest, 171 + 171 + 169 = 511 raw, is
    // less than 0.008 in total and still counts as lying on the start point.
    for (ZQXFXVECTOR offset : {ZQXFXVECTOR{0, 0, 0}, ZQXFXVECTOR{100, -100, 300}, ZQXFXVECTOR{171, 171, 169}}) {
        DamageUnit* target = Unit(2, offset);
        const int id = Sys().FireAt(V(0, 0, 0), 0, 0, nullptr, target, kOne);
        ASSERT_GE(id, 0);
        const ZQXFXVECTOR v = Sys().lpPointStore->At(id)->iSpeed;
        // Speed 1 times the factor 1.0 along X, with nothing left of the tiny offset's own
        // direction.
        EXPECT_EQ(kOne, v.x) << offset.x;
        EXPECT_EQ(0, v.y);
        EXPECT_EQ(0, v.z);
    }
}

TEST_F(BulletFire, ScatterStaysWithinASixteenthOfTheSpeed) {
    Build("{group: 1, max_num: 4, types: [{speed: 4, flag: 16}]}");
    // The scatter is drawn anew for each fire, so the bounds are checked over many draws.
    for (int i = 0; i < 50; ++i) {
        const int id = Sys().Fire(V(0, 0, 0), 0, 0, nullptr, V(1, 0, 0));
        const ZQXSGameBullet& b = *Sys().lpPointStore->At(id);
        // (-4096 .. 4064) x 4.0 around (4, 0, 0).
        EXPECT_GE(b.iSpeed.x, 4 * kOne - 4 * 4096);
        EXPECT_LE(b.iSpeed.x, 4 * kOne + 4 * 4064);
        // The fired direction has no y or z part, so these components are scatter alone, at most
        // 4096 / 65536 x 4.0 = 0.25 to either side.
        EXPECT_GE(b.iSpeed.y, -4 * 4096);
        EXPECT_LE(b.iSpeed.z, 4 * 4064);
        EXPECT_EQ(b.iSpeed.x, b.iCruise.x) << "scattered once, velocity and cruise alike";
        Sys().Update();
    }
}

TEST_F(BulletFire, IdentifiersWithoutARecordReadZerosAndWriteNothing) {
    Build("{group: 1, max_num: 2, types: [{speed: 1}]}");
    const int id = Sys().Fire(V(1, 2, 3), 0, 7, nullptr, V(1, 0, 0));
    // The point store has records 0 and 1, so 2 is the first number past it. Mesh identifiers
    // start at 0x10000000, and the mesh store, half as large, has one record, so adding 1 is
    // already past its end.
    for (int bad : {-1, -5, INT32_MIN, 2, 0x0FFFFFFF, 0x10000000 + 1, 0x10000000 + 999, INT32_MAX}) {
        Sys().SetBltTag(bad, 99);
        Sys().SetBltPos(bad, V(9, 9, 9));
        Sys().SetBltSpeed(bad, V(9, 9, 9));
        // Filled with fives first, so the zeros checked below must have been written by GetBltPos.
        ZQXFXVECTOR p = V(5, 5, 5);
        Sys().GetBltPos(bad, p);
        EXPECT_EQ(0, p.x + p.y + p.z) << bad;
        EXPECT_EQ(0, Sys().GetBltTag(bad)) << bad;
        EXPECT_EQ(nullptr, Sys().GetBltOwner(bad));
        EXPECT_EQ(nullptr, Sys().GetBltNode(bad));
    }
    // The one real bullet still has its own tag and position, so none of the writes of 99 and 9
    // above landed on it.
    EXPECT_EQ(7, Sys().GetBltTag(id));
    ZQXFXVECTOR p;
    Sys().GetBltPos(id, p);
    EXPECT_EQ(V(1, 2, 3).y, p.y);
    EXPECT_EQ(0, Sys().GetBltTag(0x10000000)) << "mesh identifiers have no tag";
}

} // namespace bullet_fire_test
