// The camera: defaults, projection, easing, following nodes, lock boxes,
// screen mapping and the description reader.
#include <gtest/gtest.h>

#include "Scene3DFixture.h"

namespace {

// The projection rows of a perspective camera: (f, 0, 0, 0),
// (0, f * aspect, 0, 0), (0, 0, m, -1.0), (0, 0, m * near - near, 0).
ZQXFXMATRIX Projection(int f, int fy, int m, int m14) {
    ZQXFXMATRIX r{};
    r.m[0] = f;
    r.m[5] = fy;
    r.m[10] = m;
    r.m[11] = -kOne;
    r.m[14] = m14;
    return r;
}

// The node at pos whose world X axis is x and Y axis y.
ZQX3DNode* PlacedNode(ZQXFXVECTOR pos, ZQXFXVECTOR x = Vec(kOne, 0, 0), ZQXFXVECTOR y = Vec(0, kOne, 0)) {
    ZQX3DNode* n = ZQX3DNode::Create(nullptr);
    ZQX3DObject::SetRow(n->iObjTM, 0, x);
    ZQX3DObject::SetRow(n->iObjTM, 1, y);
    ZQX3DObject::SetRow(n->iObjTM, 3, pos);
    n->Transform(1);
    return n;
}

TEST(ZQX3DCameraBasics, ANewCameraHasTheDefaults) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    EXPECT_EQ(cam->iRefCount, 1);
    EXPECT_EQ(cam->iPrjMode, 0);
    EXPECT_EQ(cam->iViewAngle, 61734);
    EXPECT_EQ(cam->iTgtViewAngle, 61734);
    EXPECT_EQ(cam->iNear, 6553);
    EXPECT_EQ(cam->iFar, 6553600);
    EXPECT_EQ(cam->iViewTM, ZQX3DMath::IdentityMatrix());
    EXPECT_EQ(cam->iPrjTM, ZQX3DMath::IdentityMatrix());
    EXPECT_EQ(cam->iUp, Vec(0, kOne, 0));
    EXPECT_EQ(cam->iDit, Vec(0, 0, kOne));
    // Without a layer the values are stored and nothing is projected.
    EXPECT_EQ(cam->SetPerspective(kOne, kOne, 10 * kOne), 0);
    EXPECT_EQ(cam->iViewAngle, kOne);
    EXPECT_EQ(cam->iPrjTM, ZQX3DMath::IdentityMatrix());
    ZQXFXVECTOR v = Vec(1, 2, 3);
    EXPECT_EQ(cam->Space2Screen(v), 0);
    EXPECT_EQ(v, Vec(1, 2, 3));
    cam->Release();
}

// f = (cos(a/2) << 16) / sin(a/2) from the 16.16 tables: for a = 61734,
// cos 58400 and sin 29734 give f = 128718; 480 x 320 gives aspect 1.5
// (98304) and f * aspect = 193077. m = -(100.0 + 0.1) / (100.0 - 0.1) =
// -65667, m * near - near = -13120.
TEST(ZQX3DCameraProjection, PerspectiveOnALayerMatchesTheHandComputedMatrix) {
    HostLayer layer(nullptr);
    ZQX3DCamera* cam = layer.camera;
    EXPECT_EQ(cam->SetPerspective(61734, 6553, 6553600), 0);
    EXPECT_EQ(cam->iPrjTM, Projection(128718, 193077, -65667, -13120));

    // Parallel mode keeps the matrix and stores its values.
    EXPECT_EQ(cam->SetParallel(2 * kOne, 6553, 100 * kOne), 0);
    EXPECT_EQ(cam->iPrjMode, 1);
    EXPECT_EQ(cam->iViewAngle, 2 * kOne);
    EXPECT_EQ(cam->iFar, 100 * kOne);
    EXPECT_EQ(cam->iPrjTM, Projection(128718, 193077, -65667, -13120));
}

// Values that would divide by zero keep the matrix built last.
struct DegenerateCase {
    const char* name;
    int height, fov, zNear, zFar;
};

class ZQX3DCameraDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(ZQX3DCameraDegenerate, KeepsThePreviousProjection) {
    const DegenerateCase& c = GetParam();
    HostLayer layer(nullptr);
    layer.camera->SetPerspective(61734, 6553, 6553600);
    const ZQXFXMATRIX before = layer.camera->iPrjTM;
    layer.h = c.height;
    EXPECT_EQ(layer.camera->SetPerspective(c.fov, c.zNear, c.zFar), 0);
    EXPECT_EQ(layer.camera->iPrjTM, before);
    EXPECT_EQ(layer.camera->iViewAngle, c.fov);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZQX3DCameraDegenerate,
                         ::testing::Values(DegenerateCase{"LayerWithoutHeight", 0, kOne, kOne, 2 * kOne},
                                           DegenerateCase{"NegativeHeight", -5, kOne, kOne, 2 * kOne},
                                           DegenerateCase{"ZeroViewAngle", 320, 0, kOne, 2 * kOne},
                                           DegenerateCase{"NearEqualsFar", 320, kOne, kOne, kOne}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZQX3DCameraEasing, TheViewAngleJumpsOrHalvesTheDistanceEachUpdate) {
    HostLayer layer(nullptr);
    ZQX3DCamera* cam = layer.camera;
    cam->SetViewAngle(kOne, 0, 0);
    EXPECT_EQ(cam->iViewAngle, 61734);
    cam->Update(0);
    EXPECT_EQ(cam->iViewAngle, kOne);

    cam->SetViewScale(kOne + 7, kOne / 2, 0); // the same fields
    cam->Update(0);
    EXPECT_EQ(cam->iViewAngle, kOne + 3); // 7 / 2 truncated
    cam->Update(0);
    EXPECT_EQ(cam->iViewAngle, kOne + 5);
    // The rebuilt projection follows the eased angle.
    EXPECT_EQ(cam->iPrjTM.m[0], ZQX3DMath::ProjectMatrixGL(kOne + 5, 98304, 6553, 6553600).m[0]);

    cam->SetViewAngle(2 * kOne, kOne / 2, 1);
    EXPECT_EQ(cam->iViewAngle, 2 * kOne);
}

TEST(ZQX3DCameraPlace, PlaceAtAndViewAtStoresTheLookAtPointAndTheUnitDirection) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    const ZQXFXVECTOR pos = Vec(kOne, 2 * kOne, 3 * kOne), at = Vec(kOne, 2 * kOne, -7 * kOne);
    const ZQXFXVECTOR up = Vec(0, 5 * kOne, 0);
    EXPECT_EQ(cam->PlaceAtAndViewAt(pos, at, up), 0);
    EXPECT_EQ(cam->iPos, pos);
    EXPECT_EQ(cam->iAt, at);
    EXPECT_EQ(cam->iDit, Vec(0, 0, -kOne));
    EXPECT_EQ(cam->iUp, Vec(0, kOne, 0));
    EXPECT_EQ(cam->iViewTM, ZQX3DMath::ViewMatrixGL(pos, Vec(0, 0, -10 * kOne), up));

    // A zero direction or up vector keeps the previous ones.
    cam->PlaceAtAndViewTo(Vec(0, 0, 0), Vec(0, 0, 0), Vec(0, 0, 0));
    EXPECT_EQ(cam->iDit, Vec(0, 0, -kOne));
    EXPECT_EQ(cam->iUp, Vec(0, kOne, 0));
    EXPECT_EQ(cam->iViewTM, ZQX3DMath::ViewMatrixGL(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0)));
    cam->Release();
}

TEST(ZQX3DCameraFollow, WithoutNodesUpdateLeavesTheViewMatrix) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    cam->iViewTM.m[3] = 77;
    cam->Update(1);
    EXPECT_EQ(cam->iViewTM.m[3], 77);
    cam->Release();
}

TEST(ZQX3DCameraFollow, AnAttachedCameraLooksAlongTheNodesXAxis) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    ZQX3DNode* node = PlacedNode(Vec(kOne, 0, 4 * kOne), Vec(0, 0, -kOne), Vec(kOne, 0, 0));
    cam->SetLocalAttachNodePos(Vec(0, 2 * kOne, 0)); // 2.0 along the node's Y axis: world +x
    cam->SetWorldAttachNodePos(Vec(0, kOne, 0));
    EXPECT_EQ(cam->AttachTo(node, kOne / 2, 1), 0);
    EXPECT_EQ(cam->iPos, Vec(3 * kOne, kOne, 4 * kOne));
    EXPECT_EQ(cam->iDit, Vec(0, 0, -kOne));
    EXPECT_EQ(cam->iUp, Vec(kOne, 0, 0));
    EXPECT_EQ(cam->iViewTM, ZQX3DMath::ViewMatrixGL(cam->iPos, cam->iDit, cam->iUp));

    // Eased: half the way per update; a locked up vector wins.
    ZQX3DObject::SetRow(node->iObjTM, 3, Vec(kOne + 4, 0, 4 * kOne));
    node->Transform(1);
    cam->iLockUp = 1;
    cam->iLockUpVec = Vec(0, 0, kOne);
    cam->Update(0);
    EXPECT_EQ(cam->iPos, Vec(3 * kOne + 2, kOne, 4 * kOne));
    EXPECT_EQ(cam->iUp, Vec(0, 0, kOne));
    node->Release();
    cam->Release();
}

TEST(ZQX3DCameraFollow, ATargetOnlyCameraStaysAndTurns) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    cam->PlaceAtAndViewTo(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
    ZQX3DNode* target = PlacedNode(Vec(5 * kOne, 0, 0));
    cam->SetTargetNode(target, 0, 0);
    cam->Update(0);
    EXPECT_EQ(cam->iPos, Vec(0, 0, 0));
    EXPECT_EQ(cam->iUp, Vec(0, kOne, 0));
    EXPECT_EQ(cam->iAt, Vec(5 * kOne, 0, 0));
    EXPECT_EQ(cam->iDit, Vec(kOne, 0, 0));

    // The target on the eye: the direction stays.
    ZQX3DObject::SetRow(target->iObjTM, 3, Vec(0, 0, 0));
    target->Transform(1);
    cam->Update(1);
    EXPECT_EQ(cam->iDit, Vec(kOne, 0, 0));
    target->Release();
    cam->Release();
}

// Flags 5 clamp x and z, not y; a value equal to the minimum stays it.
TEST(ZQX3DCameraFollow, TheLockBoxClampsTheFlaggedAxes) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    cam->SetCamLockPos(5, Vec(0, 0, 2 * kOne), Vec(kOne, kOne, 3 * kOne));
    cam->SetTgtLockPos(2, Vec(0, 0, 0), Vec(0, kOne, 0));
    ZQXFXVECTOR min, max;
    EXPECT_EQ(cam->GetCamLockPos(min, max), 5);
    EXPECT_EQ(max, Vec(kOne, kOne, 3 * kOne));
    EXPECT_EQ(cam->GetTgtLockPos(min, max), 2);

    ZQX3DNode* eye = PlacedNode(Vec(9 * kOne, 9 * kOne, 2 * kOne));
    ZQX3DNode* target = PlacedNode(Vec(9 * kOne, 9 * kOne, 9 * kOne));
    cam->AttachTo(eye, 0, 0);
    cam->SetTargetNode(target, 0, 1);
    EXPECT_EQ(cam->iPos, Vec(kOne, 9 * kOne, 2 * kOne));
    EXPECT_EQ(cam->iAt, Vec(9 * kOne, kOne, 9 * kOne));
    eye->Release();
    target->Release();
    cam->Release();
}

// Attaching the node the camera already holds, when the camera holds its
// last reference, must not free it.
TEST(ZQX3DCameraFollow, AttachingTheHeldNodeAgainKeepsItAlive) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(nullptr, nullptr);
    ZQX3DNode* node = PlacedNode(Vec(kOne, 0, 0));
    cam->AttachTo(node, 0, 0);
    cam->SetTargetNode(node, 0, 0);
    node->Release();
    cam->AttachTo(node, 0, 0);
    cam->SetTargetNode(node, 0, 0);
    EXPECT_EQ(node->iRefCount, 2);
    EXPECT_EQ(cam->lpAttachNode, node);
    cam->Update(1);
    EXPECT_EQ(cam->iPos, Vec(kOne, 0, 0));
    // Placing lets both go.
    cam->PlaceAtAndViewAt(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
    EXPECT_EQ(cam->lpAttachNode, nullptr);
    EXPECT_EQ(cam->lpTargetNode, nullptr);
    cam->Release();
}

TEST(ZQX3DCameraScreen, ThePointOnTheViewAxisMapsToTheLayersCentre) {
    HostLayer layer(nullptr);
    ZQX3DCamera* cam = layer.camera;
    cam->SetPerspective(61734, 6553, 6553600);
    cam->PlaceAtAndViewAt(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
    ZQXFXVECTOR v = Vec(0, 0, -10 * kOne);
    EXPECT_EQ(cam->Space2Screen(v), 6553); // 1 / 10.0
    EXPECT_EQ(v.x, 240 * kOne);
    EXPECT_EQ(v.y, 160 * kOne);

    // Up and right in the world are up and right on the screen (y down).
    v = Vec(kOne, kOne, -10 * kOne);
    cam->Space2Screen(v);
    EXPECT_GT(v.x, 240 * kOne);
    EXPECT_LT(v.y, 160 * kOne);

    ZQXFXVECTOR view = Vec(kOne, 2 * kOne, -3 * kOne);
    cam->Space2View(view);
    EXPECT_EQ(view, Vec(kOne, 2 * kOne, -3 * kOne));
}

// A point in the camera plane has clip w 0: the answer is 0 and the point
// stays as given.
TEST(ZQX3DCameraScreen, APointInTheCameraPlaneIsNotProjectable) {
    HostLayer layer(nullptr);
    ZQX3DCamera* cam = layer.camera;
    cam->SetPerspective(61734, 6553, 6553600);
    cam->PlaceAtAndViewAt(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
    for (ZQXFXVECTOR v : {Vec(0, 0, 0), Vec(5 * kOne, -3 * kOne, 0)}) {
        const ZQXFXVECTOR given = v;
        EXPECT_EQ(cam->Space2Screen(v), 0);
        EXPECT_EQ(v, given);
    }
}

// ---- Description objects, the script object, Free ----

class ZQX3DCameraScript : public Scene3DFixture {
protected:
    JSObject* Desc(const std::string& text) {
        JS::RootedValue v(CX());
        if (!h.Eval("(" + text + ")", &v) || !v.isObject()) return nullptr;
        return &v.toObject();
    }
};

// "fov" 90 degrees: 90 * 205887 / 180 = 102943; near and far default to
// 1.0 and 50.0: m = -51 / 49 = -68210, m * near - near = -133746; cos and
// sin of 51471 are 46345 and 46336, f = 65548, f * 1.5 = 98322.
TEST_F(ZQX3DCameraScript, FovInDegreesWithTheDescriptionsOwnNearAndFar) {
    HostLayer layer(env.get());
    JS::RootedObject desc(CX(), Desc("{fov: 90, pos: [0, 0, 5], at: [0, 0, 0], up: [0, 1, 0]}"));
    ASSERT_TRUE(desc);
    layer.camera->ApplyFrom(CX(), desc);
    EXPECT_EQ(layer.camera->iViewAngle, 102943);
    EXPECT_EQ(layer.camera->iNear, kOne);
    EXPECT_EQ(layer.camera->iFar, 50 * kOne);
    EXPECT_EQ(layer.camera->iPrjTM, Projection(65548, 98322, -68210, -133746));
    EXPECT_EQ(layer.camera->iPos, Vec(0, 0, 5 * kOne));
    EXPECT_EQ(layer.camera->iAt, Vec(0, 0, 0));
    EXPECT_EQ(layer.camera->iDit, Vec(0, 0, -kOne));
}

TEST_F(ZQX3DCameraScript, ScaleSelectsParallelAndNoKeysStoreNothing) {
    HostLayer layer(env.get());
    JS::RootedObject desc(CX(), Desc("{scale: 2.5, far: 20, pos: [1, 0, 0], dit: [0, 0, -2], up: [0, 1, 0]}"));
    ASSERT_TRUE(desc);
    layer.camera->ApplyFrom(CX(), desc);
    EXPECT_EQ(layer.camera->iPrjMode, 1);
    EXPECT_EQ(layer.camera->iViewAngle, 163840);
    EXPECT_EQ(layer.camera->iNear, kOne);
    EXPECT_EQ(layer.camera->iFar, 20 * kOne);
    EXPECT_EQ(layer.camera->iAt, Vec(kOne, 0, -2 * kOne));
    EXPECT_EQ(layer.camera->iPrjTM, ZQX3DMath::IdentityMatrix());

    JS::RootedObject bare(CX(), Desc("{near: 3, pos: [1, 2, 3]}"));
    layer.camera->ApplyFrom(CX(), bare);
    EXPECT_EQ(layer.camera->iNear, kOne);
    EXPECT_EQ(layer.camera->iPos, Vec(kOne, 0, 0));
}

TEST_F(ZQX3DCameraScript, FreeLetsTheNodesAndTheScriptObjectGo) {
    ZQX3DCamera* cam = ZQX3DCamera::Create(env.get(), nullptr);
    EXPECT_EQ(cam->GetJSObject(0), nullptr);
    JSObject* obj = cam->GetJSObject(1);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(cam->GetJSObject(1), obj);
    EXPECT_EQ(zqxJSNativeOf<ZQX3DCamera>(obj).get(), cam);
    EXPECT_EQ(EvalWith(obj, "Object.getPrototypeOf(it) === ZQX3DCamera"), "true");
    ZQX3DNode* node = Node();
    cam->AttachTo(node, 0, 0);
    EXPECT_EQ(node->iRefCount, 2);
    cam->Release();
    EXPECT_EQ(node->iRefCount, 1);
    node->Release();
}

} // namespace
