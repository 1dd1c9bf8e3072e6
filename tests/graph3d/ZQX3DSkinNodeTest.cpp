// Skinned nodes read from model files: bones bound by node id, vertices
// moved by one bone or blended over two, recomputation only when a bone's
// node moved, weight lists that do not fit the mesh or the bones, bones
// that follow a father of the skinned node, and drawing of the deformed
// mesh.
#include "HostLayer.h"
#include "Scene3DFixture.h"
#include "ZQX3DMtl.h"
#include "ZQX3DSkinNode.h"
#include "ZQXGL.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"

namespace {

using zqxmodel::Weight;

// A root (id 1) with two bone nodes (ids 2 and 3) and a skinned node (id 4)
// whose three vertices follow bone 2, bone 3, and both halfway.
zqxmodel::Node SkinModel() {
    zqxmodel::Node root;
    root.id = 1;
    zqxmodel::Node a, b, skin;
    a.id = 2;
    b.id = 3;
    skin.id = 4;
    skin.skinned = true;
    zqxmodel::Mesh mesh;
    // One vertex on each axis, one unit out, so a result shows at once which bone moved it and how
    // far.
    mesh.vertices = {{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}};
    mesh.boxMin = zqxmodel::Vec{-kOne, -kOne, -kOne};
    mesh.boxMax = zqxmodel::Vec{kOne, kOne, kOne};
    mesh.normals = {{0, 0, kOne}, {0, 0, kOne}, {0, 0, kOne}};
    mesh.uvs = {{0, 0}, {kOne, 0}, {0, kOne}};
    mesh.faces = {{0, 1, 2}};
    skin.mesh = mesh;
    // Weights name bones by their place in this list, not by node id: index 0 is node 2 and index
    // 1 is node 3.
    skin.bones = {zqxmodel::Bone(2), zqxmodel::Bone(3)};
    // The list is flat. First opens the group of the next vertex and Factor adds a second bone to
    // the group that is open, so these four entries make three groups, one for each vertex.
    skin.weights = {Weight::First(0), Weight::First(1), Weight::First(0), Weight::Factor(1, 1024)};
    // The nodes are copied here, so they must be complete by now. The tests reach the skinned node
    // as children[2], which makes this order part of the fixture.
    root.children = {a, b, skin};
    return root;
}

class SkinNodeTest : public Scene3DFixture {
protected:
    ZQX3DNode* root = nullptr;
    // Points into root's tree and holds no reference of its own; it is null when node 4 is absent
    // or is not a skinned node.
    ZQX3DSkinNode* skin = nullptr;
    int result = 0;

    void TearDown() override {
        // Released before the base fixture goes, because the nodes were created for its env. Tests
        // that never call Load leave root null.
        if (root) root->Release();
        Scene3DFixture::TearDown();
    }
    // Writes the model to bytes and reads them back, so each test goes through the real reader.
    // The reader's answer is only stored, not asserted, because some tests load damaged models on
    // purpose.
    void Load(const zqxmodel::Node& model) {
        ZQXDataBuf buf;
        const std::string bytes = zqxmodel::Write(model);
        buf.PackData(bytes.data(), int(bytes.size()));
        ZQXStream* s = ZQXMemStream::Create(buf, 0);
        root = ZQX3DNode::Create(env.get());
        root->sName = ZQXString("file:///m/skin.j3d");
        result = root->LoadFmStream(s);
        s->Close();
        root->Transform(1);
        skin = dynamic_cast<ZQX3DSkinNode*>(root->FindNode(4));
    }
    void MoveNode(int id, int x, int y, int z) {
        ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix({x, y, z});
        // The node is used unchecked, so id must be one that the loaded model contains.
        root->FindNode(id)->SetOffsetTM(tm, 1);
    }
    // Reads the deformed copy, not the source mesh. Both skin and its lpSkinMesh must exist.
    ZQXFXVECTOR V(int i) { return skin->lpSkinMesh->iVertices[i]; }
};

TEST_F(SkinNodeTest, BonesBindByIdAndVerticesFollowThem) {
    Load(SkinModel());
    ASSERT_EQ(0, result);
    ASSERT_NE(nullptr, skin);
    ASSERT_EQ(2, skin->iBones.Num());
    EXPECT_EQ(root->FindNode(2), skin->iBones[0]->BoundNode());
    EXPECT_EQ(root->FindNode(3), skin->iBones[1]->BoundNode());
    ASSERT_NE(nullptr, skin->lpSkinMesh);
    EXPECT_EQ(1, skin->lpSkinMesh->iWeightsValid);
    // The skin mesh refers to the node's own mesh as its source instead of holding a second one.
    EXPECT_EQ(skin->GetMesh(0), skin->lpSkinMesh->lpSrcMesh);

    skin->UpdateSkin(); // bones at rest: the bind pose
    EXPECT_EQ(Vec(kOne, 0, 0), V(0));
    EXPECT_EQ(Vec(0, 0, kOne), V(2));

    MoveNode(2, 2 * kOne, 0, 0);
    MoveNode(3, 0, 4 * kOne, 0);
    skin->UpdateSkin();
    // In units of kOne, bone 2 takes vertex 0 from (1,0,0) to (3,0,0), and bone 3 takes vertex 1
    // from (0,1,0) to (0,5,0). Vertex 2 at (0,0,1) goes to (2,0,1) by one bone and to (0,4,1) by
    // the other; halfway between them is (1,2,1).
    EXPECT_EQ(Vec(3 * kOne, 0, 0), V(0));            // one bone: its transform exactly
    EXPECT_EQ(Vec(0, 5 * kOne, 0), V(1));
    EXPECT_EQ(Vec(kOne, 2 * kOne, kOne), V(2));      // a = 1024: halfway between both results
    // Normals are the source's, copied once.
    EXPECT_EQ(Vec(0, 0, kOne), skin->lpSkinMesh->iNormals[1]);
}

TEST_F(SkinNodeTest, AFrameWithoutMovedBonesLeavesTheVerticesAlone) {
    Load(SkinModel());
    skin->UpdateSkin();
    const int updates = skin->iLastMeshUpdate;
    // A marker that no bone could produce here: any recomputation would overwrite it, so finding
    // it again proves that the update was skipped.
    skin->lpSkinMesh->iVertices[0] = Vec(7, 7, 7);
    MoveNode(4, kOne, 0, 0); // the skinned node itself is no bone
    skin->UpdateSkin();
    EXPECT_EQ(updates, skin->iLastMeshUpdate);
    EXPECT_EQ(Vec(7, 7, 7), V(0));
    MoveNode(3, kOne, 0, 0);
    skin->UpdateSkin();
    // Vertex 0 follows bone 2, yet moving bone 3 restores it: one moved bone recomputes all
    // vertices, not just its own.
    EXPECT_EQ(Vec(kOne, 0, 0), V(0));
}

TEST_F(SkinNodeTest, TheOffsetMatrixAppliesBeforeTheNode) {
    zqxmodel::Node model = SkinModel();
    model.children[2].bones[0].position = {0, 0, -kOne};
    // A quarter turn about z: x goes to y.
    model.children[2].bones[0].axes = {0, 32767, 0, -32767, 0, 0, 0, 0, 32767};
    Load(model);
    MoveNode(2, 2 * kOne, 0, 0);
    skin->UpdateSkin();
    // Traced for vertex 0 in units of kOne: the turn takes (1,0,0) to (0,1,0), the offset position
    // makes it (0,1,-1), and the node's move gives (2,1,-1). With the node first it would be
    // (0,3,-1). The exact result also means that an axis entry of 32767 counts as one.
    EXPECT_EQ(Vec(2 * kOne, kOne, -kOne), V(0));
}

TEST_F(SkinNodeTest, BonesWithoutANodeUseTheirOffsetAlone) {
    zqxmodel::Node model = SkinModel();
    model.children[2].bones[0].nodeID = 0; // the reader refuses it but keeps it
    model.children[2].bones[0].position = {0, kOne, 0};
    model.children[2].bones[1].nodeID = 99;
    Load(model);
    // Bones that find no node stay in the list. Dropping one would shift the indices that the
    // weights use.
    ASSERT_EQ(2, skin->iBones.Num());
    EXPECT_EQ(nullptr, skin->iBones[0]->BoundNode());
    EXPECT_EQ(nullptr, skin->iBones[1]->BoundNode());
    skin->UpdateSkin();
    // Only bone 0 has an offset, one unit up y, so vertex 0 goes from (1,0,0) to (1,1,0) while
    // vertex 1 stays where it was.
    EXPECT_EQ(Vec(kOne, kOne, 0), V(0));
    EXPECT_EQ(Vec(0, kOne, 0), V(1));
}

struct WeightCase {
    const char* name;
    std::vector<Weight> weights;
};

class SkinWeightTest : public SkinNodeTest, public testing::WithParamInterface<WeightCase> {};

TEST_P(SkinWeightTest, WeightsThatDoNotFitLeaveTheBindPose) {
    zqxmodel::Node model = SkinModel();
    model.children[2].weights = GetParam().weights;
    Load(model);
    ASSERT_NE(nullptr, skin);
    EXPECT_EQ(0, skin->lpSkinMesh->iWeightsValid);
    // Both bones move, so any weight still in use would show. Several cases have a valid group for
    // vertex 0, and it must stay put as well: a bad list is refused as a whole.
    MoveNode(2, 2 * kOne, 0, 0);
    MoveNode(3, 0, 2 * kOne, 0);
    skin->UpdateSkin();
    EXPECT_EQ(Vec(kOne, 0, 0), V(0));
    EXPECT_EQ(Vec(0, kOne, 0), V(1));
    EXPECT_EQ(Vec(0, 0, kOne), V(2));
}

// The skin has bones 0 and 1 and three vertices, so index 2 is the first one out of range. The
// last case has four entries, as many as the valid list, but they open four groups: it is groups,
// not entries, that must match the vertices.
INSTANTIATE_TEST_SUITE_P(
    Damaged, SkinWeightTest,
    testing::Values(WeightCase{"NoWeights", {}},
                    WeightCase{"BoneIndexPastTheBones", {Weight::First(0), Weight::First(2), Weight::First(1)}},
                    WeightCase{"BlendedBonePastTheBones",
                               {Weight::First(0), Weight::First(1), Weight::First(0), Weight::Factor(5, 512)}},
                    WeightCase{"NegativeBoneIndex", {Weight::First(0), {-1, 0}, Weight::First(1)}},
                    WeightCase{"OneGroupShort", {Weight::First(0), Weight::First(1)}},
                    WeightCase{"OneGroupTooMany",
                               {Weight::First(0), Weight::First(1), Weight::First(0), Weight::First(1)}}),
    [](const testing::TestParamInfo<WeightCase>& i) { return std::string(i.param.name); });

TEST_F(SkinNodeTest, ABoneThatFollowsAFatherDoesNotKeepTheModelAlive) {
    zqxmodel::Node model = SkinModel();
    model.children[2].bones[1].nodeID = 1; // the root
    Load(model);
    // The tree holds the skinned node, so a counted reference from its bone back to the root would
    // form a cycle and the root would never be freed. The count therefore stays at the test's own
    // single reference.
    EXPECT_EQ(1, root->iRefCount);
    EXPECT_EQ(root, skin->iBones[1]->BoundNode());
    ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix({0, 0, 3 * kOne});
    root->SetOffsetTM(tm, 1);
    skin->UpdateSkin();
    EXPECT_EQ(Vec(0, kOne, 3 * kOne), V(1));
    // Taken out of the tree, the skinned node no longer follows the root.
    ++skin->iRefCount;
    // The extra reference taken just before keeps the node alive after the tree lets go of it, so
    // its bones can still be examined.
    root->RemoveChild(skin);
    EXPECT_EQ(nullptr, skin->iBones[1]->BoundNode());
    EXPECT_NE(nullptr, skin->iBones[0]->BoundNode()); // a held sibling stays
    // Gives back that extra reference; skin must not be used after this.
    skin->Release();
}

TEST_F(SkinNodeTest, ATruncatedSkinPartKeepsTheNodeInTheBindPose) {
    const std::string whole = zqxmodel::Write(SkinModel());
    // Three lengths, so that the data ends at different places; each failure message prints the
    // length used.
    for (size_t cut : {whole.size() - 10, whole.size() - 40, whole.size() - 90}) {
        ZQXDataBuf buf;
        buf.PackData(whole.data(), int(cut));
        ZQXStream* s = ZQXMemStream::Create(buf, 0);
        ZQX3DNode* n = ZQX3DNode::Create(env.get());
        // The result is ignored on purpose: whatever the reader reports, the node must exist and
        // be usable.
        n->LoadFmStream(s);
        s->Close();
        auto* sk = dynamic_cast<ZQX3DSkinNode*>(n->FindNode(4));
        ASSERT_NE(nullptr, sk) << cut;
        ASSERT_NE(nullptr, sk->lpSkinMesh) << cut;
        EXPECT_EQ(0, sk->lpSkinMesh->iWeightsValid) << cut;
        sk->UpdateSkin();
        EXPECT_EQ(Vec(kOne, 0, 0), sk->lpSkinMesh->iVertices[0]) << cut;
        n->Release();
    }
}

TEST_F(SkinNodeTest, ASkinnedNodeWithoutMeshIsNeitherUpdatedNorDrawn) {
    zqxmodel::Node model = SkinModel();
    model.children[2].mesh.reset();
    Load(model);
    // The skin mesh object exists even without a source mesh, so updating and rendering must both
    // cope with a null lpSrcMesh.
    ASSERT_NE(nullptr, skin->lpSkinMesh);
    EXPECT_EQ(nullptr, skin->lpSkinMesh->lpSrcMesh);
    MoveNode(2, kOne, 0, 0);
    skin->UpdateSkin();
    EXPECT_EQ(0, skin->lpSkinMesh->iVertices.Num());
    ZQXGLRecorder rec(false);
    skin->lpSkinMesh->Render(nullptr);
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
}

TEST_F(SkinNodeTest, TheDeformedMeshDrawsItsOwnVerticesWithTheSourcesTriangles) {
    Load(SkinModel());
    skin->UpdateSkin();
    ZQXGLRecorder rec(false);
    skin->lpSkinMesh->Render(nullptr);
    const auto* src = skin->lpSkinMesh->lpSrcMesh;
    // The recorder keeps call arguments as integers, so addresses are converted the same way
    // before they are compared.
    const auto pointer = [](const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); };
    // Only the positions come from the deformed copy. Texture coordinates and indices are read
    // straight from the source mesh, which must therefore stay alive as long as the skin mesh
    // draws. The 3 in glDrawElements is the index count of the single triangle.
    EXPECT_EQ(rec.Named("glVertexPointer"),
              (std::vector<ZQXGLCall>{{"glVertexPointer",
                                       {3, GL_FIXED, 0, pointer(skin->lpSkinMesh->iVertices.Data())}}}));
    EXPECT_EQ(rec.Named("glTexCoordPointer"),
              (std::vector<ZQXGLCall>{{"glTexCoordPointer", {2, GL_FIXED, 0, pointer(src->iTexUVs.Data())}}}));
    EXPECT_EQ(rec.Named("glDrawElements"),
              (std::vector<ZQXGLCall>{
                  {"glDrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, pointer(src->iIndices.Data())}}}));

    // Environment mapping also feeds the normals to texture unit 1.
    ZQXGLRecorder env(false);
    skin->lpSkinMesh->RenderEnv(nullptr);
    // Takes the last call, since the ordinary texture coordinates may be set before it. Normals
    // have three components, hence 3 instead of 2. Within this test, env is the recorder and hides
    // the fixture's environment.
    EXPECT_EQ(env.Named("glTexCoordPointer").back(),
              (ZQXGLCall{"glTexCoordPointer", {3, GL_FIXED, 0, pointer(skin->lpSkinMesh->iNormals.Data())}}));
    EXPECT_EQ(1u, env.Named("glDrawElements").size());
}

class SkinDrawTest : public SkinNodeTest {
protected:
    std::unique_ptr<HostLayer> layer;

    void SetUp() override {
        SkinNodeTest::SetUp();
        layer.reset(new HostLayer(env.get()));
        // The environment holds a plain pointer to the layer, so TearDown clears it before
        // destroying the layer and only then lets the base fixture release the nodes and env.
        env->lpCurLayer = layer.get();
        // At the origin looking down -z: view space is world space.
        layer->camera->PlaceAtAndViewAt(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
    }
    void TearDown() override {
        env->lpCurLayer = nullptr;
        layer.reset();
        SkinNodeTest::TearDown();
    }
};

const auto kPointer = [](const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); };

TEST_F(SkinDrawTest, TheTreeDrawsTheDeformedMeshInWorldSpace) {
    zqxmodel::Node model = SkinModel();
    model.children[2].position = {0, 0, -3 * kOne}; // its own placement plays no part
    Load(model);
    MoveNode(2, 2 * kOne, 0, 0);
    ZQXGLRecorder rec(false);
    // No UpdateSkin call comes first: Render itself has to bring the vertices up to date.
    root->Render(layer.get());
    EXPECT_EQ(Vec(3 * kOne, 0, 0), V(0)); // refreshed before the draw
    // The root and both bone nodes place themselves; the skinned node not.
    EXPECT_EQ(3u, rec.Named("glMultMatrixx").size());
    // The deformed vertices are already in world space. Multiplying by the skinned node's matrix
    // as well would move them by its -3 along z.
    EXPECT_EQ(rec.Named("glVertexPointer"),
              (std::vector<ZQXGLCall>{
                  {"glVertexPointer", {3, GL_FIXED, 0, kPointer(skin->lpSkinMesh->iVertices.Data())}}}));
    EXPECT_EQ(1u, rec.Named("glDrawElements").size());

    // Hidden, it neither draws nor follows its bones.
    skin->iDisplay = 0;
    MoveNode(2, 0, 0, 0);
    rec.Clear();
    root->Render(layer.get());
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
    // Bone 2 was given a new offset since, but the vertex keeps its value from the last visible
    // frame.
    EXPECT_EQ(Vec(3 * kOne, 0, 0), V(0));
}

TEST_F(SkinDrawTest, ABlendedSkinIsDrawnLaterInItsBindPose) {
    zqxmodel::Node model = SkinModel();
    model.children[2].material = zqxmodel::Material{};
    model.children[2].material->flags = 0x20000;
    model.children[2].position = {0, 0, -3 * kOne};
    Load(model);
    // Makes sure that the flag set above really turns blending on; otherwise the mesh would be
    // drawn at once and the checks below would test the wrong path.
    ASSERT_EQ(1, skin->lpMtl->GetBlend());
    MoveNode(2, 2 * kOne, 0, 0);
    ZQXGLRecorder rec(false);
    root->Render(layer.get());
    EXPECT_TRUE(rec.Named("glDrawElements").empty());
    // Render only queued the draw in the layer's list; the GL calls are made here.
    layer->renderList.RenderNodes();
    // The node's own mesh, placed by the node's world matrix.
    ZQX3DMesh* bindPose = skin->lpSkinMesh->lpSrcMesh;
    EXPECT_EQ(rec.Named("glVertexPointer").back(),
              (ZQXGLCall{"glVertexPointer", {3, GL_FIXED, 0, kPointer(bindPose->iVertices.Data())}}));
    EXPECT_EQ(1u, rec.Named("glDrawElements").size());
    // Element 14 of a column-major matrix is its z translation. It holds the node's own -3, and
    // bone 2's move plays no part because the bind pose is drawn.
    EXPECT_EQ(-3 * kOne, rec.Named("glMultMatrixx").back().iArgs[14]);
}

TEST_F(SkinDrawTest, ACloneFollowsItsOwnBones) {
    Load(SkinModel());
    ZQX3DNode* copy = root->Clone(0);
    auto* skinCopy = dynamic_cast<ZQX3DSkinNode*>(copy->FindNode(4));
    ASSERT_NE(nullptr, skinCopy);
    // The copy's bones must be bound again to nodes of the copied tree; still bound to the
    // originals, they would follow the wrong model.
    EXPECT_EQ(copy->FindNode(2), skinCopy->iBones[0]->BoundNode());
    EXPECT_EQ(copy->FindNode(3), skinCopy->iBones[1]->BoundNode());
    // The undeformed mesh is shared, while each skin has its own deformed vertices.
    EXPECT_EQ(skin->lpSkinMesh->lpSrcMesh, skinCopy->lpSkinMesh->lpSrcMesh);
    EXPECT_EQ(1, skinCopy->lpSkinMesh->iWeightsValid);
    ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix({0, 0, 2 * kOne});
    copy->FindNode(2)->SetOffsetTM(tm, 1);
    skin->UpdateSkin();
    skinCopy->UpdateSkin();
    // Only the copy's bone moved, by two units along z, so the copy's vertex 0 is at (1,0,2) and
    // the original's is still at (1,0,0).
    EXPECT_EQ(Vec(kOne, 0, 2 * kOne), skinCopy->lpSkinMesh->iVertices[0]);
    EXPECT_EQ(Vec(kOne, 0, 0), V(0));
    copy->Release();
}

} // namespace
