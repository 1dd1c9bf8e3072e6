// Reading model files into node trees: record versions, placements, names
// and level-of-detail children, materials and meshes, and damaged or
// hostile files, which end the reading but keep what was read before.
#include "Scene3DFixture.h"
#include "UITestKit.h"
#include "ZQX3DMesh.h"
#include "ZQX3DModelRead.h"
#include "ZQX3DMtl.h"
#include "ZQX3DSkinNode.h"
#include "ZQXMemBudget.h"
#include "ZQXModelWriter.h"
#include "ZQXStream.h"

namespace zqx3_d_model_read_test {

const char* kURL = "file:///models/ship.j3d";

ZQXStream* StreamOf(const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    return ZQXMemStream::Create(buf, 0);
}

zqxmodel::Node Leaf(int id) {
    zqxmodel::Node n;
    n.id = id;
    return n;
}

int Children(ZQX3DNode* n) {
    int count = 0;
    for (ZQX3DNode* c = n->FirstChild(); c; c = c->GetNextItem())
        ++count;
    return count;
}

std::string Name(ZQX3DNode* n) {
    return Utf8(n->sName);
}

// Where the has-mesh word lies in the record of leaf 9 with a material
// (before the word that ends its children).
size_t HasMeshOfMaterialLeaf() {
    zqxmodel::Node n = Leaf(9);
    n.material = zqxmodel::Material{};
    std::string head;
    zqxmodel::WriteNode(head, n);
    return head.size() - 8;
}

class ModelReadTest : public Scene3DFixture {
protected:
    int result = 0;
    int left = 0;
    std::vector<ZQX3DNode*> nodes;

    void TearDown() override {
        for (ZQX3DNode* n : nodes)
            n->Release();
    }
    ZQX3DNode* Read(const std::string& bytes, const char* name = kURL) {
        ZQX3DNode* n = ZQX3DNode::Create(env.get());
        nodes.push_back(n);
        n->sName = ZQXString(name);
        ZQXStream* s = StreamOf(bytes);
        result = n->LoadFmStream(s);
        left = s->Remaining();
        s->Close();
        return n;
    }
    ZQX3DNode* Read(const zqxmodel::Node& root) { return Read(zqxmodel::Write(root)); }
};

struct VersionCase {
    const char* name;
    int version;
    bool animated;
    bool controller; // a controller was read
    int lod;         // the LOD distance after reading
};

class ModelVersionTest : public ModelReadTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(ModelVersionTest, ReadsTheFieldsOfItsVersion) {
    const VersionCase& c = GetParam();
    zqxmodel::Node root = Leaf(7);
    root.version = c.version;
    root.flags = ZQX3DNode::RENDERABLE | ZQX3DNode::SOCKET;
    root.lodDistance = 25 * kOne;
    if (c.animated) {
        root.animation = zqxmodel::Animation{};
        root.animation->keys.resize(1);
        root.animation->Hold(0, 4);
    }
    root.material = zqxmodel::Material{};
    root.material->value = 12345;
    root.mesh = zqxmodel::Mesh::Quad(2 * kOne);
    root.children.push_back(Leaf(8));
    ZQX3DNode* n = Read(root);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, left);
    EXPECT_EQ(7, n->iID);
    EXPECT_EQ(ZQX3DNode::RENDERABLE | ZQX3DNode::SOCKET, n->iFlags);
    EXPECT_EQ(c.controller, n->lpAniCtrl != nullptr);
    if (c.controller) {
        EXPECT_EQ(4, static_cast<ZQXCmpAniCtrl*>(n->lpAniCtrl)->iFrames.Num());
    }
    EXPECT_EQ(c.lod, n->iLODDist);
    // What follows was found where it belongs.
    ASSERT_NE(nullptr, n->lpMtl);
    EXPECT_EQ(12345, n->lpMtl->iMtlValue);
    auto* mesh = dynamic_cast<ZQX3DMesh*>(n->lpMesh);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4, mesh->iVertexNum);
    ASSERT_NE(nullptr, n->FirstChild());
    EXPECT_EQ(8, n->FirstChild()->iID);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ModelVersionTest,
    testing::Values(VersionCase{"Version1HasNoAnimationRecordAndKeepsTheDefaultLOD", 1, true, false, 10 * kOne},
                    VersionCase{"Version2ReadsTheLODButNoAnimation", 2, true, false, 25 * kOne},
                    VersionCase{"Version3ReadsTheAnimation", 3, true, true, 25 * kOne},
                    VersionCase{"Version3WithoutAnimation", 3, false, false, 25 * kOne}),
    [](const testing::TestParamInfo<VersionCase>& i) { return std::string(i.param.name); });

TEST_F(ModelReadTest, AxesAreCompressedAndThePositionIsRaw) {
    zqxmodel::Node root = Leaf(1);
    root.axes = {32767, -32767, 16384, 1, 0, -16384, 0, 0, 32767};
    root.position = {3 * kOne, -5, 7};
    ZQX3DNode* n = Read(root);
    const int expected[16] = {65536, -65536, 32769, 0, 2, 0, -32769, 0, 0, 0, 65536, 0, 3 * kOne, -5, 7, kOne};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], n->iObjTM.m[i]) << i;
}

TEST_F(ModelReadTest, ChildrenAreNamedByDepthAndLowDetailChildrenBecomeTheLODNode) {
    zqxmodel::Node root = Leaf(1);
    zqxmodel::Node a = Leaf(2);
    a.position = {kOne, 0, 0};
    a.children.push_back(Leaf(3));
    zqxmodel::Node lod1 = Leaf(4), lod2 = Leaf(5);
    lod1.flags = lod2.flags = ZQX3DNode::LODNODE;
    root.children = {lod1, a, lod2};
    ZQX3DNode* n = Read(root);
    EXPECT_EQ(0, result);
    ASSERT_EQ(1, Children(n));
    ZQX3DNode* child = n->FirstChild();
    EXPECT_EQ(2, child->iID);
    EXPECT_EQ(std::string(kURL) + "#SubNode", Name(child));
    EXPECT_EQ(kOne, child->iObjTM.m[12]);
    ASSERT_EQ(1, Children(child));
    EXPECT_EQ(std::string(kURL) + "#SubNode#SubNode", Name(child->FirstChild()));
    // The later low-detail child replaced the earlier one.
    ASSERT_NE(nullptr, n->lpLODNode);
    EXPECT_EQ(5, n->lpLODNode->iID);
    EXPECT_EQ(std::string(kURL) + "#LodNode", Name(n->lpLODNode));
    EXPECT_EQ(nullptr, n->lpLODNode->GetFather());
}

TEST_F(ModelReadTest, MaterialsNameTexturesInTheModelsFolderAtEveryDepth) {
    zqxmodel::Node root = Leaf(1);
    root.material = zqxmodel::Material{};
    root.material->texture = "tex/hull.png";
    root.material->flags = 0x20000 | 0x10000;
    zqxmodel::Node child = Leaf(2);
    child.material = zqxmodel::Material{};
    child.material->texture = "wing.png";
    root.children.push_back(child);
    ZQX3DNode* n = Read(root);
    ASSERT_NE(nullptr, n->lpMtl);
    EXPECT_EQ("file:///models/tex/hull.png", Utf8(n->lpMtl->iTexURL));
    EXPECT_EQ(1, n->lpMtl->iBlend);
    EXPECT_EQ(1, n->lpMtl->iDoubleFace);
    ASSERT_NE(nullptr, n->FirstChild()->lpMtl);
    EXPECT_EQ("file:///models/wing.png", Utf8(n->FirstChild()->lpMtl->iTexURL));
}

TEST_F(ModelReadTest, MeshesArriveAsWritten) {
    zqxmodel::Node root = Leaf(1);
    root.flags = 0; // RENDERABLE comes from the flags only
    root.mesh = zqxmodel::Mesh::Quad(2 * kOne);
    root.mesh->vertices.push_back({kOne, kOne, -kOne});
    ZQX3DNode* n = Read(root);
    EXPECT_EQ(0, n->iFlags);
    auto* mesh = dynamic_cast<ZQX3DMesh*>(n->lpMesh);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(5, mesh->iVertexNum);
    EXPECT_EQ(Vec(2 * kOne, 2 * kOne, 0), mesh->iVertices[2]);
    EXPECT_EQ(Vec(kOne, kOne, -kOne), mesh->iVertices[4]);
    EXPECT_EQ(kOne, mesh->iTexUVs[2].u);
    EXPECT_EQ(2, mesh->iFaceNum);
    EXPECT_EQ(3, mesh->iIndices[5]);
}

// A model with every kind of record, to be cut and spoiled.
zqxmodel::Node FullModel() {
    zqxmodel::Node root = Leaf(1);
    root.animation = zqxmodel::Animation{};
    root.animation->keys.resize(2);
    root.animation->Hold(0, 2).Blend(0, 1, 3);
    root.material = zqxmodel::Material{};
    root.material->texture = "hull.png";
    root.mesh = zqxmodel::Mesh::Quad(kOne);
    zqxmodel::Node bone = Leaf(2);
    bone.mesh = zqxmodel::Mesh::Quad(kOne);
    zqxmodel::Node skin = Leaf(3);
    skin.skinned = true;
    skin.mesh = zqxmodel::Mesh::Quad(kOne);
    skin.bones = {zqxmodel::Bone(2), zqxmodel::Bone(1)};
    skin.weights = {zqxmodel::Weight::First(0), zqxmodel::Weight::First(1), zqxmodel::Weight::First(0),
                    zqxmodel::Weight::Factor(1, 1024), zqxmodel::Weight::First(1)};
    zqxmodel::Node lod = Leaf(4);
    lod.flags = ZQX3DNode::LODNODE;
    root.children = {bone, skin, lod, Leaf(5)};
    return root;
}

TEST_F(ModelReadTest, EveryCutOfAModelEndsTheReadingAndKeepsWhatCameBefore) {
    const std::string whole = zqxmodel::Write(FullModel());
    ZQX3DNode* full = Read(whole);
    ASSERT_EQ(0, result);
    ASSERT_EQ(3, Children(full));
    int lastChildren = 0;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        ZQX3DNode* n = Read(whole.substr(0, cut));
        EXPECT_LT(left, 4) << cut; // a word cut short is not consumed
        // The tree only grows as the cut moves on (a low-detail child counts
        // once its flags are read).
        const int children = Children(n) + (n->lpLODNode ? 1 : 0);
        EXPECT_GE(children, lastChildren) << cut;
        lastChildren = children;
        n->Release();
        nodes.pop_back();
    }
    EXPECT_EQ(4, lastChildren);
}

TEST_F(ModelReadTest, ADamagedMeshEndsTheReadingButTheNodeKeepsWhatCameBefore) {
    zqxmodel::Node root = Leaf(9);
    root.material = zqxmodel::Material{};
    root.material->value = 77;
    root.mesh = zqxmodel::Mesh::Quad(kOne);
    root.children.push_back(Leaf(10));
    std::string bytes = zqxmodel::Write(root);
    // The vertex count of the mesh record, after flags and the box.
    const size_t count = HasMeshOfMaterialLeaf() + 4 + 4 + 24; // has-mesh 1, mesh flags, box
    bytes.replace(count, 4, std::string("\xff\xff\xff\x0f", 4));
    ZQX3DNode* n = Read(bytes);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0, left);
    EXPECT_EQ(9, n->iID);
    ASSERT_NE(nullptr, n->lpMtl);
    EXPECT_EQ(77, n->lpMtl->iMtlValue);
    ASSERT_NE(nullptr, n->lpMesh);
    EXPECT_EQ(0, static_cast<ZQX3DMesh*>(n->lpMesh)->iVertexNum);
    EXPECT_EQ(0, Children(n));
}

// A mesh record with a negative flags word is refused after those four
// bytes: the node keeps an empty mesh and reads on, so later children load.
TEST_F(ModelReadTest, ARejectedMeshRecordLeavesAnEmptyMeshAndTheReadingGoesOn) {
    zqxmodel::Node root = Leaf(9);
    root.material = zqxmodel::Material{};
    root.children = {Leaf(10), Leaf(11)};
    root.children[1].mesh = zqxmodel::Mesh::Quad(kOne);
    std::string bytes = zqxmodel::Write(root);
    // has-mesh 0 becomes 1, followed by a mesh record of flags -1 only.
    bytes.replace(HasMeshOfMaterialLeaf(), 4, std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8));
    ZQX3DNode* n = Read(bytes);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, left);
    ASSERT_NE(nullptr, n->lpMesh);
    EXPECT_EQ(0, static_cast<ZQX3DMesh*>(n->lpMesh)->iVertexNum);
    ASSERT_EQ(2, Children(n));
    EXPECT_EQ(10, n->FirstChild()->iID);
    ZQX3DNode* last = n->FirstChild()->GetNextItem();
    EXPECT_EQ(11, last->iID);
    ASSERT_NE(nullptr, last->lpMesh);
    EXPECT_EQ(4, static_cast<ZQX3DMesh*>(last->lpMesh)->iVertexNum);
}

// A mesh whose blocks the memory budget refuses ends the reading as damage
// does, with its own answer (the model is then not loaded "for want of
// memory"); its arrays are never had. A file's 6 MB of vertices became
// 24 MB of arrays whatever memory was left, and a failed allocation ended
// the process.
TEST_F(ModelReadTest, AMeshTheMemoryBudgetRefusesEndsTheReading) {
    zqxmodel::Node root = Leaf(9);
    root.children = {Leaf(10), Leaf(11)};
    root.children[0].mesh = zqxmodel::Mesh{};
    root.children[0].mesh->byteForm = true;
    root.children[0].mesh->vertices.resize(2 << 20); // 6 MiB in the file, 24 MiB read
    root.children[1].mesh = zqxmodel::Mesh::Quad(kOne);
    const std::string bytes = zqxmodel::Write(root);
    const int64_t old = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() / 2); // past it
    const unsigned refusals = ZQXMemBudget::Refusals();
    ZQX3DNode* n = Read(bytes);
    ZQXMemBudget::SetLimit(old);
    EXPECT_EQ(ZQX3DNode::kNoMemory, result);
    EXPECT_EQ(0, left);
    EXPECT_GT(ZQXMemBudget::Refusals(), refusals);
    ASSERT_EQ(1, Children(n));
    ASSERT_NE(nullptr, n->FirstChild()->lpMesh);
    EXPECT_EQ(0, static_cast<ZQX3DMesh*>(n->FirstChild()->lpMesh)->iVertexNum);
    EXPECT_EQ(0, static_cast<ZQX3DMesh*>(n->FirstChild()->lpMesh)->iVertices.Num());
}

// The copy of the file the reader's worker reads from is admitted too: one
// that does not fit is answered at once as refused, nothing queued.
TEST_F(ModelReadTest, AFileWhoseCopyDoesNotFitIsRefusedUnread) {
    const std::string bytes = zqxmodel::Write(Leaf(9));
    ZQXStream* s = StreamOf(bytes);
    const int64_t old = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(1);
    const unsigned refusals = ZQXMemBudget::Refusals();
    const std::shared_ptr<ZQX3DModelRead> read = ZQX3DModelRead::Start(s, ZQXString(kURL));
    ZQXMemBudget::SetLimit(old);
    s->Close();
    EXPECT_EQ(refusals + 1, ZQXMemBudget::Refusals());
    ASSERT_TRUE(read->Done());
    EXPECT_EQ(ZQX3DNode::kNoMemory, read->Read());
    EXPECT_EQ(int64_t(bytes.size()), read->Refused());
    EXPECT_EQ(nullptr, read->Take());
}

TEST_F(ModelReadTest, NestingDeeperThanTheLimitEndsTheReading) {
    zqxmodel::Node chain = Leaf(100);
    for (int i = 0; i < ZQX3DNode::kMaxModelDepth + 10; ++i) {
        zqxmodel::Node father = Leaf(i);
        father.children.push_back(std::move(chain));
        chain = std::move(father);
    }
    ZQX3DNode* n = Read(chain);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0, left);
    int depth = 0;
    for (ZQX3DNode* c = n->FirstChild(); c; c = c->FirstChild())
        ++depth;
    EXPECT_EQ(ZQX3DNode::kMaxModelDepth, depth);
}

TEST_F(ModelReadTest, AChildTypeOtherThanTwoIsAPlainNode) {
    zqxmodel::Node root = Leaf(1);
    root.children.push_back(Leaf(2));
    std::string bytes = zqxmodel::Write(root);
    std::string head;
    zqxmodel::WriteNode(head, Leaf(1));
    bytes[head.size() - 4] = 57; // the child's type
    ZQX3DNode* n = Read(bytes);
    ASSERT_EQ(1, Children(n));
    EXPECT_EQ(nullptr, dynamic_cast<ZQX3DSkinNode*>(n->FirstChild()));
    EXPECT_EQ(2, n->FirstChild()->iID);
}

TEST_F(ModelReadTest, AnAnimatedModelPlaysItsFramesStepByStep) {
    // A child moved by 1.0 along y, animated along x: held at 0 for two
    // frames, then blended to 4.0 over five.
    zqxmodel::Node root = Leaf(1);
    zqxmodel::Node child = Leaf(2);
    child.position = {0, kOne, 0};
    child.animation = zqxmodel::Animation{};
    child.animation->keys = {zqxmodel::Key::Moved({0, 0, 0}), zqxmodel::Key::Moved({4 * kOne, 0, 0})};
    child.animation->Hold(0, 2).Blend(0, 1, 5);
    root.children.push_back(child);
    ZQX3DNode* n = Read(root);
    ZQX3DNode* c = n->FirstChild();
    ASSERT_NE(nullptr, c->lpAniCtrl);
    EXPECT_EQ(0, n->GetAniRange()); // never computed for a model's controller
    EXPECT_EQ(0, c->IsAnimated());
    const int expected[] = {0, 0, 0, kOne, 2 * kOne, 3 * kOne, 4 * kOne, 4 * kOne};
    for (int step = 0; step < 8; ++step) {
        n->SetAniFrame(step * kOne, 1); // the root hands the frame on
        EXPECT_EQ(expected[step], c->iWorldTM.m[12]) << step;
        EXPECT_EQ(kOne, c->iWorldTM.m[13]) << step;
    }
    // Half frames round up, halves of a frame before do not.
    n->SetAniFrame(3 * kOne + 0x7FFF, 1);
    EXPECT_EQ(kOne, c->iWorldTM.m[12]);
    n->SetAniFrame(3 * kOne + 0x8000, 1);
    EXPECT_EQ(2 * kOne, c->iWorldTM.m[12]);
}

TEST_F(ModelReadTest, ReadingAgainEmptiesTheNodeFirst) {
    ZQX3DNode* n = Read(zqxmodel::Write(FullModel()));
    ZQXStream* s = StreamOf(zqxmodel::Write(Leaf(42)));
    EXPECT_EQ(0, n->LoadFmStream(s));
    s->Close();
    EXPECT_EQ(42, n->iID);
    EXPECT_EQ(0, Children(n));
    EXPECT_EQ(nullptr, n->lpMtl);
    EXPECT_EQ(nullptr, n->lpAniCtrl);
    EXPECT_EQ(nullptr, n->lpLODNode);
}

} // namespace zqx3_d_model_read_test
