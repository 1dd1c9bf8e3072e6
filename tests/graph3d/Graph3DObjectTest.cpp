// Plain 3D objects: the object frame is the world frame.
#include "Scene3DFixture.h"

namespace {

class PlainObject : public ZQX3DObject {
public:
    void Free() override {}
    void Releasei() override { delete this; }
};

TEST(Graph3DObject, NewObjectIsAtTheOriginWithUnitAxesInBothForms) {
    PlainObject o;
    ZQXFXVECTOR v;
    const ZQXFXVECTOR expected[4] = {Vec(kOne, 0, 0), Vec(0, kOne, 0), Vec(0, 0, kOne), Vec(0, 0, 0)};
    int (ZQX3DObject::*obj[4])(ZQXFXVECTOR&) = {&ZQX3DObject::GetObjXAxis, &ZQX3DObject::GetObjYAxis,
                                                 &ZQX3DObject::GetObjZAxis, &ZQX3DObject::GetObjPos};
    int (ZQX3DObject::*world[4])(ZQXFXVECTOR&) = {&ZQX3DObject::GetWorldXAxis, &ZQX3DObject::GetWorldYAxis,
                                                   &ZQX3DObject::GetWorldZAxis, &ZQX3DObject::GetWorldPos};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0, (o.*obj[i])(v));
        EXPECT_EQ(expected[i], v) << "object form " << i;
        EXPECT_EQ(0, (o.*world[i])(v));
        EXPECT_EQ(expected[i], v) << "world form " << i;
    }
}

TEST(Graph3DObject, SettersCopyThreeWordsAndLeaveTheRestAlone) {
    PlainObject o;
    EXPECT_EQ(0, o.SetObjXAxis(Vec(2 * kOne, 0, 0), 1));
    ZQXFXVECTOR v;
    o.GetWorldXAxis(v);
    EXPECT_EQ(Vec(2 * kOne, 0, 0), v); // not normalised
    EXPECT_EQ(0, o.SetWorldPos(Vec(1, 2, 3), 0));
    o.GetObjPos(v);
    EXPECT_EQ(Vec(1, 2, 3), v);
    ZQXFXMATRIX m;
    o.GetObjTM(m);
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
    EXPECT_EQ(-1, ctrl.GetFrameTM(0, m));
    EXPECT_EQ(0, ctrl.IsKeyAnimated());
    EXPECT_EQ(nullptr, ctrl.Clone());
}

using Graph3DNodeWorldForms = Scene3DFixture;

TEST_F(Graph3DNodeWorldForms, WorldSettersOnANodeRefuseAndMoveNothing) {
    ZQX3DNode* n = Node();
    const ZQXFXVECTOR p = Vec(kOne, kOne, kOne);
    EXPECT_EQ(-1, n->SetWorldPos(p, 1));
    EXPECT_EQ(-1, n->SetWorldXAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldYAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldZAxis(p, 1));
    EXPECT_EQ(-1, n->SetWorldTM(ZQX3DMath::ScaleMatrix(2, 2, 2), 1));
    n->Transform(1);
    ZQXFXVECTOR v;
    n->GetWorldPos(v);
    EXPECT_EQ(Vec(0, 0, 0), v);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), n->iWorldTM);
    n->Release();
}

} // namespace
