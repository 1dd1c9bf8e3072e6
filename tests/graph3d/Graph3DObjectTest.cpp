// Plain 3D objects: the object frame is the world frame.
#include "Scene3DFixture.h"

namespace {

// The least that makes ZQX3DObject usable by itself. Releasei deletes the object, so the instances
// the tests put on the stack must never reach it.
class PlainObject : public ZQX3DObject {
public:
    void Free() override {}
    void Releasei() override { delete this; }
};

TEST(Graph3DObject, NewObjectIsAtTheOriginWithUnitAxesInBothForms) {
    PlainObject o;
    const ZQXFXVECTOR expected[4] = {Vec(kOne, 0, 0), Vec(0, kOne, 0), Vec(0, 0, kOne), Vec(0, 0, 0)};
    ZQXFXVECTOR obj[4], world[4];
    // The return codes are combined with or, so the result is 0 only when each call returned 0.
    EXPECT_EQ(0, o.GetObjXAxis(obj[0]) | o.GetObjYAxis(obj[1]) | o.GetObjZAxis(obj[2]) | o.GetObjPos(obj[3]));
    EXPECT_EQ(0, o.GetWorldXAxis(world[0]) | o.GetWorldYAxis(world[1]) | o.GetWorldZAxis(world[2]) |
                     o.GetWorldPos(world[3]));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i], obj[i]) << "object form " << i;
        EXPECT_EQ(expected[i], world[i]) << "world form " << i;
    }
}

TEST(Graph3DObject, SettersCopyThreeWordsAndLeaveTheRestAlone) {
    PlainObject o;
    EXPECT_EQ(0, o.SetObjXAxis(Vec(2 * kOne, 0, 0), 1));
    ZQXFXVECTOR v;
    // Set in object form and read in world form: both reach the same matrix, with no Transform in
    // between.
    o.GetWorldXAxis(v);
    EXPECT_EQ(Vec(2 * kOne, 0, 0), v); // not normalised
    EXPECT_EQ(0, o.SetWorldPos(Vec(1, 2, 3), 0));
    o.GetObjPos(v);
    EXPECT_EQ(Vec(1, 2, 3), v);
    ZQXFXMATRIX m;
    o.GetObjTM(m);
    // The axis and position setters must leave the fourth column at 0, 0, 0, 1.0, and the Y axis,
    // which was not set, at its default.
    EXPECT_EQ(0, m.m[3]);
    EXPECT_EQ(kOne, m.m[5]);
    EXPECT_EQ(kOne, m.m[15]);
}

TEST(Graph3DObject, GeometryDefaultsDoNothing) {
    PlainObject o;
    EXPECT_EQ(0, o.Render(nullptr));
    EXPECT_EQ(0, o.RenderShadow(nullptr));
    EXPECT_EQ(0, o.Update(1));
    EXPECT_EQ(0, o.ColideTest(nullptr));
}

TEST(Graph3DAniCtrlBase, AControllerWithoutFramesLeavesTheMatrixAlone) {
    class Bare : public ZQXTMAniCtrlBase {
    public:
        void Free() override {}
        void Releasei() override { delete this; }
    } ctrl;
    ZQXFXMATRIX m = ZQX3DMath::ScaleMatrix(2, 3, 4);
    EXPECT_EQ(0, ctrl.GetAniRange());
    EXPECT_EQ(0, ctrl.MultFrameTM(5 << 16, m));
    EXPECT_EQ(ZQX3DMath::ScaleMatrix(2, 3, 4), m);
    // MultFrameTM succeeds as a no-op, while GetFrameTM reports -1 because there is no frame to
    // hand out.
    EXPECT_EQ(-1, ctrl.GetFrameTM(0, m));
    EXPECT_EQ(0, ctrl.IsKeyAnimated());
    EXPECT_EQ(nullptr, ctrl.Clone());
}

using Graph3DNodeWorldForms = Scene3DFixture;

TEST_F(Graph3DNodeWorldForms, WorldSettersOnANodeRefuseAndMoveNothing) {
    ZQX3DNode* n = Node();
    const ZQXFXVECTOR p = Vec(kOne, kOne, kOne);
    // A node's world placement is derived from its local TM and its father, so these setters
    // answer -1 where a plain object accepts them.
    EXPECT_EQ(-1, n->SetWorldPos(p, 1));
    EXPECT_EQ(-1, n->SetWorldXAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldYAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldZAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldTM(ZQX3DMath::ScaleMatrix(2, 2, 2), 1));
    // The forced pass rebuilds the world TM from the local one, so a refused value that had
    // slipped into the local TM would show here.
    n->Transform(1);
    ZQXFXVECTOR v;
    n->GetWorldPos(v);
    EXPECT_EQ(Vec(0, 0, 0), v);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), n->iWorldTM);
    n->Release();
}

} // namespace
