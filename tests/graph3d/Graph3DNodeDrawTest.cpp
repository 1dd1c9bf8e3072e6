// Drawing the node tree: display, blink, level of detail, billboards,
// deferred blended drawing, update and cloning.
#include <gtest/gtest.h>

#include "GLCalls.h"
#include "Scene3DFixture.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"

namespace {

// A geometry object that counts what is asked of it.
class CountingMesh : public ZQXGeomObj {
public:
    int renders = 0, updates = 0;
    int Render(void*) override { return ++renders, 0; }
    int Update(int) override { return ++updates, 0; }
    void Free() override {}
    void Releasei() override { delete this; }
};

class NodeDrawTest : public Scene3DFixture {
protected:
    std::unique_ptr<HostLayer> layer;
    std::unique_ptr<ZQXGLRecorder> rec;

    void SetUp() override {
        Scene3DFixture::SetUp();
        layer.reset(new HostLayer(env.get()));
        env->lpCurLayer = layer.get();
        // At the origin looking down -z: view space is world space.
        layer->camera->PlaceAtAndViewAt(Vec(0, 0, 0), Vec(0, 0, -kOne), Vec(0, kOne, 0));
        rec.reset(new ZQXGLRecorder());
    }
    void TearDown() override {
        rec.reset();
        env->lpCurLayer = nullptr;
        layer.reset();
    }
    // A renderable node at pos drawing a fresh counting mesh.
    ZQX3DNode* MeshNode(ZQXFXVECTOR pos, CountingMesh** mesh = nullptr) {
        ZQX3DNode* n = Node();
        auto* m = new CountingMesh();
        n->SetMesh(m);
        m->Release();
        n->iFlags |= ZQX3DNode::RENDERABLE;
        ZQX3DObject::SetRow(n->iObjTM, 3, pos);
        n->Transform(1);
        if (mesh) *mesh = m;
        return n;
    }
    void Frame(int counter) { h.env->iFrameCount = counter; }
    bool Blinked() {
        for (const ZQXGLCall& c : rec->Named("glColor4x"))
            if (c == C("glColor4x", {0xFF00, 0x8000, 0, 0xFF00})) return true;
        return false;
    }
};

TEST_F(NodeDrawTest, DisplayZeroHidesTheSubtreeAndKeepsTheBlinkCount) {
    CountingMesh *own, *childs;
    ZQX3DNode* root = MeshNode(Vec(0, 0, -kOne), &own);
    Add(root, MeshNode(Vec(0, 0, 0), &childs));
    const int rgba[4] = {255, 128, 0, 255};
    root->SetBlink(3, rgba);
    root->iDisplay = 0;
    EXPECT_EQ(root->Render(layer.get()), 0);
    EXPECT_EQ(own->renders + childs->renders, 0);
    EXPECT_EQ(root->iBlink, 3);
    EXPECT_TRUE(rec->Calls().empty());

    root->iDisplay = 1;
    root->Render(layer.get());
    EXPECT_EQ(own->renders, 1);
    EXPECT_EQ(childs->renders, 1);
    // Pushed, placed by the world TM, drawn and popped.
    EXPECT_EQ(rec->Named("glPushMatrix").size(), 2u);
    EXPECT_EQ(rec->Named("glPopMatrix").size(), 2u);
    EXPECT_EQ(rec->Named("glMultMatrixx")[0].iArgs[14], -kOne);
    root->Release();
}

// Six frames: the blink colour on the odd ones, the material skipped
// then; afterwards normal drawing. The parity is the UI frame counter's.
TEST_F(NodeDrawTest, ABlinkShowsOnOddFramesUntilItRunsOut) {
    CountingMesh* mesh;
    ZQX3DNode* node = MeshNode(Vec(0, 0, -kOne), &mesh);
    ZQX3DMtl* mtl = ZQX3DMtl::Create(env.get());
    node->SetMtl(mtl);
    mtl->Release();
    const int rgba[4] = {255, 128, 0, 255};
    node->SetBlink(6, rgba);
    std::string seen;
    for (int frame = 1; frame <= 8; ++frame) {
        Frame(frame);
        rec->Clear();
        env->iRenderStyle = -1; // so an active material shows as a style change
        node->Render(layer.get());
        const bool styled = !rec->Named("glDepthMask").empty();
        seen += Blinked() ? (styled ? "?" : "B") : (styled ? "m" : "-");
    }
    EXPECT_EQ(seen, "BmBmBmmm");
    EXPECT_EQ(node->iBlink, 0);
    EXPECT_EQ(mesh->renders, 8);

    // A negative count blinks until set to 0; the texture state is
    // restored afterwards.
    node->SetBlink(-1, rgba);
    for (int frame = 1; frame <= 5; ++frame) {
        Frame(frame);
        node->Render(layer.get());
    }
    EXPECT_EQ(node->iBlink, -1);
    rec->Clear();
    node->Render(layer.get());
    EXPECT_TRUE(Blinked());
    EXPECT_EQ(rec->Calls().back(), C("glColor4x", {kOne, kOne, kOne, kOne}));
    EXPECT_EQ(rec->Named("glEnable").back(), C("glEnable", {GL_TEXTURE_2D}));
    EXPECT_EQ(env->iCurTexture, ZQX3DEnv::kTextureUnknown);
    node->SetBlink(0, rgba);
    rec->Clear();
    node->Render(layer.get());
    EXPECT_FALSE(Blinked());
    node->Release();
}

// The LOD node takes over only beyond its distance, and draws only when it
// is renderable itself.
struct LODCase {
    const char* name;
    int depth;
    bool lodRenderable;
    int fullDraws, lodDraws;
};

class NodeLOD : public NodeDrawTest, public ::testing::WithParamInterface<LODCase> {};

TEST_P(NodeLOD, SwitchesBeyondTheDistance) {
    const LODCase& c = GetParam();
    CountingMesh *full, *low;
    ZQX3DNode* node = MeshNode(Vec(0, 0, -c.depth), &full);
    ZQX3DNode* lod = MeshNode(Vec(0, 0, 0), &low);
    lod->iLODDist = 10 * kOne;
    if (!c.lodRenderable) lod->iFlags &= ~ZQX3DNode::RENDERABLE;
    node->SetLODNode(lod);
    lod->Release();
    node->Render(layer.get());
    EXPECT_EQ(full->renders, c.fullDraws);
    EXPECT_EQ(low->renders, c.lodDraws);
    node->Release();
}

INSTANTIATE_TEST_SUITE_P(Depths, NodeLOD,
                         ::testing::Values(LODCase{"AtTheDistance", 10 * kOne, true, 1, 0},
                                           LODCase{"Beyond", 10 * kOne + kOne / 2, true, 0, 1},
                                           LODCase{"BeyondNotRenderable", 10 * kOne + kOne / 2, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A LOD chain that loops back does not hang the frame.
TEST_F(NodeDrawTest, ALoopingLODChainEnds) {
    ZQX3DNode* node = MeshNode(Vec(0, 0, -50 * kOne));
    ZQX3DNode* lod = MeshNode(Vec(0, 0, 0));
    lod->iLODDist = kOne;
    node->SetLODNode(lod);
    lod->SetLODNode(lod);
    node->Render(layer.get());
    lod->SetLODNode(nullptr);
    lod->Release();
    node->Release();
}

TEST_F(NodeDrawTest, ABillboardAtTheEyeDrawsNothingElsewhereItFacesTheEye) {
    CountingMesh* mesh;
    ZQX3DNode* node = MeshNode(Vec(0, 0, 0), &mesh);
    node->iFlags |= ZQX3DNode::BIILLBOARD;
    node->Render(layer.get());
    EXPECT_EQ(mesh->renders, 0);
    EXPECT_EQ(rec->Named("glPushMatrix").size(), rec->Named("glPopMatrix").size());

    ZQX3DObject::SetRow(node->iObjTM, 3, Vec(0, 0, -4 * kOne));
    node->Transform(1);
    rec->Clear();
    node->Render(layer.get());
    EXPECT_EQ(mesh->renders, 1);
    const std::vector<int64_t> m = rec->Named("glMultMatrixx").at(0).iArgs;
    // X at the eye (0, 0, 1.0), Y (-y, x, 0), Z (-xz, -yz, x² + y²).
    EXPECT_EQ(std::vector<int64_t>(m.begin(), m.begin() + 12),
              (std::vector<int64_t>{0, 0, kOne, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m[14], -4 * kOne);

    // Far away (a squared length beyond 32 bits) the axis is still a unit.
    ZQX3DObject::SetRow(node->iObjTM, 3, Vec(0, 0, -200 * kOne));
    node->Transform(1);
    rec->Clear();
    node->Render(layer.get());
    const std::vector<int64_t> far = rec->Named("glMultMatrixx").at(0).iArgs;
    EXPECT_EQ(std::vector<int64_t>(far.begin(), far.begin() + 3), (std::vector<int64_t>{0, 0, kOne}));
    node->Release();
}

TEST_F(NodeDrawTest, AZBillboardTurnsAboutZOnly) {
    CountingMesh* mesh;
    ZQX3DNode* node = MeshNode(Vec(5 * kOne, 0, 0), &mesh);
    node->iFlags |= ZQX3DNode::ZBIILLBOARD;
    node->Render(layer.get()); // looking down -z: no turn about z faces the view
    EXPECT_EQ(mesh->renders, 0);

    layer->camera->PlaceAtAndViewTo(Vec(0, 0, 0), Vec(kOne, 0, 0), Vec(0, kOne, 0));
    rec->Clear();
    node->Render(layer.get());
    EXPECT_EQ(mesh->renders, 1);
    const std::vector<int64_t> m = rec->Named("glMultMatrixx").at(0).iArgs;
    EXPECT_EQ(std::vector<int64_t>(m.begin(), m.begin() + 13),
              (std::vector<int64_t>{-kOne, 0, 0, 0, 0, -kOne, 0, 0, 0, 0, kOne, 0, 5 * kOne}));
    node->Release();
}

// Blended nodes wait for the render list and are drawn after the opaque
// scene; one nearer than about 0.3 is not drawn at all.
TEST_F(NodeDrawTest, BlendedNodesAreDrawnFromTheRenderList) {
    ZQX3DMtl* blend = ZQX3DMtl::Create(env.get());
    blend->SetBlend(1);
    CountingMesh *far, *near, *opaque;
    ZQX3DNode* root = MeshNode(Vec(0, 0, -5 * kOne), &far);
    root->SetMtl(blend);
    ZQX3DNode* nearNode = Add(root, MeshNode(Vec(0, 0, 0), &near));
    nearNode->SetMtl(blend);
    ZQX3DObject::SetRow(nearNode->iObjTM, 3, Vec(0, 0, 4 * kOne + 8 * kOne / 10)); // world z -0.2
    Add(root, MeshNode(Vec(0, 0, 0), &opaque));
    blend->Release();
    root->Transform(1);
    root->Render(layer.get());
    EXPECT_EQ(far->renders, 0);
    EXPECT_EQ(opaque->renders, 1); // children of a deferred node draw at once
    EXPECT_EQ(near->renders, 0);
    layer->renderList.RenderNodes();
    EXPECT_EQ(far->renders, 1);
    EXPECT_EQ(near->renders, 0);

    // A mesh that asks for deferred drawing goes the same way.
    ZQX3DNode* sprite = Node();
    ZQX3DMesh* m = static_cast<ZQX3DMesh*>(sprite->GetMesh(1));
    m->iDeferDraw = 1;
    ZQX3DObject::SetRow(sprite->iObjTM, 3, Vec(0, 0, -2 * kOne));
    sprite->Transform(1);
    rec->Clear();
    sprite->Render(layer.get());
    EXPECT_TRUE(rec->Named("glPushMatrix").empty());
    layer->renderList.RenderNodes();
    EXPECT_EQ(rec->Named("glPushMatrix").size(), 1u);
    sprite->Release();
    root->Release();
}

TEST_F(NodeDrawTest, UpdateReachesMeshesAndChildrenOnlyWithTheUpdateFlag) {
    CountingMesh *own, *childs;
    ZQX3DNode* root = MeshNode(Vec(0, 0, 0), &own);
    ZQX3DNode* child = Add(root, MeshNode(Vec(0, 0, 0), &childs));
    child->iFlags |= ZQX3DNode::UPDATE;
    EXPECT_EQ(root->Update(0), 0);
    EXPECT_EQ(own->updates + childs->updates, 0);
    root->iFlags |= ZQX3DNode::UPDATE;
    root->Update(0);
    EXPECT_EQ(own->updates, 1);
    EXPECT_EQ(childs->updates, 1);
    root->Release();
}

// The clone sits at the source's world placement without a father, its
// child keeps its offset, and the parts are shared.
TEST_F(NodeDrawTest, CloneCopiesTheTreeAndSharesTheParts) {
    ZQX3DNode* father = Node(1);
    ZQX3DObject::SetRow(father->iObjTM, 3, Vec(0, kOne, 0));
    CountingMesh* mesh;
    ZQX3DNode* src = Add(father, MeshNode(Vec(2 * kOne, 0, 0), &mesh));
    src->sName = ZQXString("ship");
    src->iID = 7;
    src->iLODDist = 3 * kOne;
    src->iUserVec1 = Vec(1, 2, 3);
    ZQX3DNode* gun = Add(src, MeshNode(Vec(0, 0, 5 * kOne)));
    gun->iID = 8;
    father->Transform(1);
    src->Transform(1);
    gun->Transform(1);

    ZQX3DNode* copy = src->Clone(1);
    EXPECT_EQ(copy->iRefCount, 1);
    EXPECT_EQ(copy->GetFather(), nullptr);
    EXPECT_EQ(copy->sName, ZQXString("ship"));
    EXPECT_EQ(copy->iID, 7);
    EXPECT_EQ(copy->iUserVec1, Vec(1, 2, 3));
    EXPECT_EQ(copy->iLODDist, env->iDefLODDist);
    EXPECT_EQ(copy->iWorldTM, src->iWorldTM);
    EXPECT_EQ(copy->iObjTM, src->iWorldTM);
    EXPECT_EQ(copy->lpMesh, mesh);
    EXPECT_EQ(mesh->iRefCount, 2);
    ZQX3DNode* gunCopy = copy->FirstChild();
    ASSERT_NE(gunCopy, nullptr);
    EXPECT_NE(gunCopy, gun);
    EXPECT_EQ(gunCopy->iID, 8);
    EXPECT_EQ(gunCopy->iObjTM, gun->iObjTM);
    EXPECT_EQ(ZQX3DObject::Row(gunCopy->iWorldTM, 3), Vec(2 * kOne, kOne, 5 * kOne));
    copy->Release();
    EXPECT_EQ(mesh->iRefCount, 1);
    father->Release();
}

} // namespace
