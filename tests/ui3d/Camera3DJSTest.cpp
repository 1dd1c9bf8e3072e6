// The script classes "ZQX3DCamera", "ZQX3DLight" and "ZQX3DMesh" as pages
// get them from a layer and a node.
#include "Layer3DFixture.h"
#include "ScriptCase.h"
#include "ZQX3DCamera.h"
#include "ZQX3DMesh.h"
#include "ZQX3DNode.h"

namespace camera3_djs_test {

// Runs page scripts against the camera, light and mesh objects of a live 3D layer and checks
// either the text a script answers or the native fields behind the object. SetUp publishes the
// globals `it`, `cam`, `l`, `n` and `me` with two small helpers, and the scripts of the tests
// build on those names. Table rows go through the parameterised suite, while the later tests read
// native state through `layer` and `node`. Googletest makes a new fixture object for each test, so
// a row must do its own preparation and cannot lean on an earlier one.
class Camera3DJS : public Layer3DFixture {
protected:
    // Borrowed from the script variable `it`: the fixture takes no reference of its own, and
    // TearDown does not release it.
    ZQXUI3DLayer* layer = nullptr;
    // Holds the one reference that Create hands out, which TearDown gives back. It stays null when
    // SetUp stops before the node is made.
    ZQX3DNode* node = nullptr;

    void SetUp() override {
        Layer3DFixture::SetUp();
        Start();
        // The variables are declared with `var` at the top level, so later Eval calls still see
        // them. The size matters to the projection row: a point on the viewing axis lands in the
        // middle of 240 by 160, which is [120, 80].
        layer = ScriptLayer("var it = createItemByType('3dlayer'); it.setW(240); it.setH(160);"
                            "UIBody.appendChild(it); var cam = it.getCamera(), l = it.getLight(2);",
                            "it");
        // A fatal assertion returns from SetUp alone. Googletest then skips the test body but
        // still calls TearDown.
        ASSERT_NE(layer, nullptr);
        node = ZQX3DNode::Create(layer->lp3DEnv);
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        // The 1 asks for the script object to be created if there is none yet. The value is rooted
        // because setting a property can start a collection.
        JS::RootedValue v(CX(), JS::ObjectOrNullValue(node->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "n", v));
        // `got` starts from nines, so a getter that leaves the array alone shows up as [9, 9, 9]
        // and cannot pass for a zero vector. `r3` rounds to three decimals, which hides 16.16
        // steps of about 0.000015. `me` comes from getMesh(1), so the node already has a mesh in
        // each test here.
        h.Eval("function got(f) { var a = [9, 9, 9]; cam[f](a); return a; }"
               "function r3(v) { return v.map(function (c) { return Math.round(c * 1000) / 1000; }); }"
               "var me = n.getMesh(1);");
    }
    void TearDown() override {
        // The check covers a SetUp that failed before Create. The node goes back before the base
        // class tears down its part.
        if (node) node->Release();
        Layer3DFixture::TearDown();
    }
};

// A row holds a name, a script and the expected text of its last expression. A camera at [0, 0,
// 10] aimed at the origin looks along [0, 0, -1], so the origin becomes [0, 0, -10] in view space.
// A placement lacking its third vector still answers 0 but leaves the old position. Mesh indices
// run from 0 to count - 1: after setVertexNum(3), both 3 and -1 answer -1. A refused negative
// count keeps the previous one.
const ScriptCase kCases[] = {
    {"Perspective",
     "[cam.setPerspective(1, 0.5, 100), cam.getPrjMode(), cam.getViewAngle(), cam.getViewScale(),"
     " cam.getNearPLN(), cam.getFarPLN()]",
     "[0, 0, 1, 1, 0.5, 100]"},
    {"Parallel", "[cam.setParallel(20, 1, 50), cam.getPrjMode(), cam.getViewScale() === cam.getViewAngle()]",
     "[0, 1, true]"},
    {"PlaceAtAndViewAt",
     "[cam.placeAtAndViewAt([0, 0, 10], [0, 0, 0], [0, 1, 0]), got('getPos'), r3(got('getDit')), r3(got('getUp'))]",
     "[0, [0, 0, 10], [0, 0, -1], [0, 1, 0]]"},
    {"PlaceAtAndViewTo", "[cam.placeAtAndViewTo([1, 2, 3], [1, 0, 0], [0, 1, 0]), got('getPos'), r3(got('getDit'))]",
     "[0, [1, 2, 3], [1, 0, 0]]"},
    {"PlacementNeedsThreeVectors", "cam.placeAtAndViewAt([0, 0, 10], [0, 0, 0], [0, 1, 0]);"
                                   "[cam.placeAtAndViewAt([5, 5, 5], [0, 0, 0]), got('getPos')]",
     "[0, [0, 0, 10]]"},
    {"NodePositions",
     "cam.setLocalAttachNodePos([1, 2, 3]); cam.setLocalTargetNodePos([0.5, 0, 0]);"
     "cam.setWorldAttachNodePos([0, 0, -1]); cam.setWorldTargetNodePos([4, 4, 4]);"
     "[got('getLocalAttachNodePos'), got('getLocalTargetNodePos'), got('getWorldAttachNodePos'),"
     " got('getWorldTargetNodePos'), cam.setLocalAttachNodePos([0, 0, 0])]",
     "[[1, 2, 3], [0.5, 0, 0], [0, 0, -1], [4, 4, 4], undefined]"},
    {"LockBoxes",
     "cam.setCamLockPos(3, [-1, -2, -3], [1, 2, 3]); cam.setTgtLockPos(4, [0, 0, 0], [5, 5, 5]);"
     "var a = [], b = [], c = [], d = []; [cam.getCamLockPos(a, b), a, b, cam.getTgtLockPos(c, d), c, d]",
     "[3, [-1, -2, -3], [1, 2, 3], 4, [0, 0, 0], [5, 5, 5]]"},
    {"ViewAngleAndScale",
     "cam.setPerspective(1, 1, 50); [cam.setViewAngle(0.5, 0, 1), cam.getViewAngle(), cam.setViewScale(2, 0, 1),"
     " cam.getViewScale()]",
     "[0, 0.5, 0, 2]"},
    {"AttachAndTargetTakeNodesOnly",
     "[cam.attachTo(n, 0, 1), cam.setTargetNode(n, 0, 1), cam.attachTo(it, 0, 1), cam.setTargetNode({}, 0, 1),"
     " cam.attachTo(null, 0, 1)]",
     "[0, 0, 0, 0, 0]"},
    {"Space2ScreenRewritesTheArray",
     "cam.setPerspective(1, 1, 50); cam.placeAtAndViewAt([0, 0, 10], [0, 0, 0], [0, 1, 0]); var p = [0, 0, 0];"
     "var w = cam.space2Screen(p); [typeof w, w > 0, r3(p.slice(0, 2)), cam.space2Screen()]",
     "[\"number\", true, [120, 80], 0]"},
    {"Space2View", "cam.placeAtAndViewAt([0, 0, 10], [0, 0, 0], [0, 1, 0]); var p = [0, 0, 0]; cam.space2View(p); r3(p)",
     "[0, 0, -10]"},
    {"LockUpAndModes", "[cam.lockUp(1, [0, 0, 1]), cam.getCamMode()]", "[undefined, 0]"},
    {"LightsAreOneObjectEach", "[typeof l.setPostion, l === it.getLight(2), l === it.getLight(3), it.getLight(7)]",
     "[\"function\", true, false, null]"},
    {"LightMethodsAnswerNothing",
     "[l.setAmbient(1, 0, 0, 1), l.setDiffuse(0, 1, 0, 1), l.setSpecular(0, 0, 1, 1), l.setEnable(1),"
     " l.setDircetion([0, -1, 0]), l.setPostion([0, 10, 0], 0.5)]",
     "[undefined, undefined, undefined, undefined, undefined, undefined]"},
    {"MeshCounts",
     "[me.setVertexNum(4), me.setFaceNum(2), me.setTexNum(4), me.setNormalNum(4), me.setColorNum(4),"
     " me.getVertexNum(), me.getFaceNum()]",
     "[0, 0, 0, 0, 0, 4, 2]"},
    {"MeshRefusesNegativeAndHugeCounts",
     "me.setVertexNum(3); [me.setVertexNum(-1), me.setFaceNum(2000000000), me.setTexNum(-5), me.getVertexNum(),"
     " me.getFaceNum()]",
     "[-1, -1, -1, 3, 0]"},
    {"MeshElementsInsideTheCounts",
     "me.setVertexNum(3); me.setFaceNum(1); me.setTexNum(3); me.setNormalNum(3); me.setColorNum(3);"
     "[me.setVertex(0, [1, 2, 3]), me.setVertex(3, [1, 1, 1]), me.setVertex(-1, [1, 1, 1]), me.setVertex(1),"
     " me.setNormal(2, [0, 0, 1]), me.setNormal(3, [0, 0, 1]), me.setTexUV(0, 0.5, 1), me.setTexUV(3, 0, 0),"
     " me.setColor(1, 255, 0, 0, 255), me.setColor(5, 1, 1, 1, 1), me.setFace(0, 0, 1, 2), me.setFace(1, 0, 1, 2)]",
     "[0, -1, -1, -1, 0, -1, 0, -1, 0, -1, 0, -1]"},
    {"OtherThisObjectsReachNothing",
     "[ZQX3DCamera.getPrjMode.call(l), ZQX3DCamera.getPrjMode(), ZQX3DLight.setEnable.call(cam, 1),"
     " ZQX3DMesh.getVertexNum.call(n), cam.getPrjMode.call(it)]",
     "[undefined, undefined, undefined, undefined, undefined]"},
};

// TEST_P needs a fixture with a parameter, and the TEST_F tests below have none, so the table gets
// a suite of its own.
class Camera3DJSMethods : public Camera3DJS, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(Camera3DJSMethods, Answer) {
    // Statements before the last expression serve as preparation. What is compared is the value of
    // that last expression, written out as text.
    EXPECT_EQ(h.Eval(GetParam().script), GetParam().result);
}

// Turns each row into a separate test, so one failing script does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Methods, Camera3DJSMethods, ::testing::ValuesIn(kCases), ScriptCaseName);

TEST_F(Camera3DJS, LightMethodsReachTheLight) {
    h.Eval("l.setAmbient(1, 0.5, 0, 1); l.setEnable(1); l.setDircetion([0, -1, 0])");
    // Index 2 matches the getLight(2) that SetUp stored in `l`.
    const ZQX3DLight& l = layer->iLights[2];
    // Script numbers arrive as 16.16 fixed point, so 0.5 becomes 32768, half of kOne.
    EXPECT_EQ(std::vector<int>(l.iAmbient, l.iAmbient + 4), (std::vector<int>{kOne, kOne / 2, 0, kOne}));
    EXPECT_EQ(l.iEnable, 1);
    // The fourth component tells the two kinds of light apart, as in OpenGL: 0 makes the vector a
    // direction, and kOne, after setPostion below, makes it a place.
    EXPECT_EQ(std::vector<int>(l.iPosition, l.iPosition + 4), (std::vector<int>{0, -kOne, 0, 0}));
    EXPECT_EQ(l.iUseAttenuation, 0);
    h.Eval("l.setPostion([0, 10, 0], 0.5)");
    EXPECT_EQ(std::vector<int>(l.iPosition, l.iPosition + 4), (std::vector<int>{0, 10 * kOne, 0, kOne}));
    // Attenuation was off while the light had just a direction. Giving it a position together with
    // a factor switches it on.
    EXPECT_EQ(l.iUseAttenuation, 1);
    EXPECT_EQ(l.iAttenuation, kOne / 2);
}

TEST_F(Camera3DJS, AttachToHoldsTheNode) {
    // The script answers cannot show whether an argument was accepted, since the table expects 0
    // for nodes and other objects alike. The native pointers do: `it` is a layer, so the target
    // stays null.
    h.Eval("cam.attachTo(n, 0, 1); cam.setTargetNode(it, 0, 1)");
    EXPECT_EQ(layer->lpCamera->lpAttachNode, node);
    EXPECT_EQ(layer->lpCamera->lpTargetNode, nullptr);
    // Null is the way to detach. The node itself lives on through the fixture's reference.
    h.Eval("cam.attachTo(null, 0, 1)");
    EXPECT_EQ(layer->lpCamera->lpAttachNode, nullptr);
}

TEST_F(Camera3DJS, MeshValuesReachTheMesh) {
    // Counts come first, because an element outside the current count is refused with -1. The
    // first argument of each element setter is the index, so setFace(0, 1, 0, 1) gives face 0 the
    // corners 1, 0 and 1.
    h.Eval("me.setVertexNum(2); me.setTexNum(1); me.setColorNum(1); me.setFaceNum(1); me.setVertex(1, [0.5, -1, 2]);"
           "me.setTexUV(0, 0.5, 1); me.setColor(0, 1, 2, 3, 4); me.setFace(0, 1, 0, 1)");
    // The 0 asks for the existing mesh without making one. SetUp's getMesh(1) has already created
    // it.
    auto* mesh = dynamic_cast<ZQX3DMesh*>(node->GetMesh(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->iVertices[1].x, kOne / 2);
    EXPECT_EQ(mesh->iVertices[1].y, -kOne);
    EXPECT_EQ(mesh->iTexUVs[0].u, kOne / 2);
    EXPECT_EQ(mesh->iTexUVs[0].v, kOne);
    // Reading the colour as bytes checks the order in memory, red first and alpha last, whatever
    // the byte order of the machine.
    const unsigned char* c = reinterpret_cast<const unsigned char*>(&mesh->iColors[0]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(mesh->iIndices[0], 1);
    // The largest of the corners 1, 0 and 1 is 1, which is also the last valid index for two
    // vertices.
    EXPECT_EQ(mesh->MaxIndex(), 1);
}

// A camera or light that is gone leaves its script object reaching nothing.
TEST_F(Camera3DJS, ObjectsOfGoneNativesAnswerUndefined) {
    // Both natives are made here and not taken from the layer, so the test decides when they die.
    ZQX3DCamera* cam = ZQX3DCamera::Create(layer->lp3DEnv, nullptr);
    auto* light = new ZQX3DLight();
    light->Init(layer->lp3DEnv, GL_LIGHT1);
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    JS::RootedValue v(CX(), JS::ObjectOrNullValue(cam->GetJSObject(1)));
    ASSERT_TRUE(JS_SetProperty(CX(), global, "gc", v));
    v.setObjectOrNull(light->GetJSObject(1));
    ASSERT_TRUE(JS_SetProperty(CX(), global, "gl", v));
    // Shows that the camera's object works while its native lives. The undefined answers further
    // down therefore come from the native going away, not from a broken object.
    EXPECT_EQ(h.Eval("[gc.setPerspective(1, 1, 50), gc.getPrjMode()]"), "[0, 0]");
    // The camera is reference counted and Create's reference is the last one, while the light was
    // made with plain `new` and is deleted directly. The globals `gc` and `gl` keep both script
    // objects alive past this point.
    cam->Release();
    delete light;
    EXPECT_EQ(h.Eval("[gc.setPerspective(1, 1, 50), gc.getPrjMode(), gc.getViewScale(), gl.setEnable(1),"
                     " gl.setPostion([0, 0, 0], 1)]"),
              "[undefined, undefined, undefined, undefined, undefined]");
}

} // namespace camera3_djs_test
