// The scene node's tree: appending, inserting, removing, detaching, search,
// and the refusals that keep it a tree.
#include "Scene3DFixture.h"
#include "ZQX3DMtl.h"

namespace {

// Each test builds its tree under root. Nodes passed through Add have given up their creation
// reference and are held by their father, so a test releases by hand just the nodes it made and
// did not hand over.
class Graph3DNodeTree : public Scene3DFixture {
protected:
    ZQX3DNode* root = nullptr;
    void SetUp() override {
        Scene3DFixture::SetUp();
        root = Node(1);
    }
    void TearDown() override {
        if (root) root->Release();
    }
    // Ids of father's children, in order, checked against the back links.
    std::vector<int> Ids(ZQX3DNode* father) {
        std::vector<int> ids;
        // Starting from null also checks that the first child has no predecessor. A failed check
        // does not stop the walk, so the ids are still returned for comparison.
        ZQX3DNode* pre = nullptr;
        for (ZQX3DNode* c = father->FirstChild(); c; c = c->GetNextItem()) {
            EXPECT_EQ(pre, c->GetPreItem());
            EXPECT_EQ(father, c->GetFather());
            ids.push_back(c->iID);
            pre = c;
        }
        return ids;
    }
};

TEST_F(Graph3DNodeTree, AppendChildLinksLastSetsTheLocalTMAndHoldsAReference) {
    ZQX3DNode* a = Add(root, Node(2));
    ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix(Vec(kOne, 0, 0));
    ZQX3DNode* b = Node(3);
    EXPECT_EQ(0, root->AppendChild(b, tm));
    // One reference is the test's from creation, the other is the one root took.
    EXPECT_EQ(2, b->iRefCount);
    b->Release();
    EXPECT_EQ((std::vector<int>{2, 3}), Ids(root));
    EXPECT_EQ(tm, b->iObjTM);
    EXPECT_EQ(1, a->iRefCount);
}

TEST_F(Graph3DNodeTree, AppendRefusesNodesInATreeAndCyclesChangingNothing) {
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* b = Add(a, Node(3));
    ZQX3DNode* other = Node(9);
    // The factors are 2 raw units, far from identity, so a refused call that still stored its
    // matrix would show up in iObjTM.
    const ZQXFXMATRIX moved = ZQX3DMath::ScaleMatrix(2, 2, 2);
    EXPECT_EQ(-1, other->AppendChild(b, moved)) << "already has a father";
    EXPECT_EQ(-1, b->AppendChild(root, moved)) << "root under its own grandchild";
    EXPECT_EQ(-1, a->AppendChild(a, moved)) << "itself";
    EXPECT_EQ(-1, root->AppendChild(nullptr, moved));
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), b->iObjTM);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), root->iObjTM);
    EXPECT_EQ(nullptr, other->FirstChild());
    EXPECT_EQ(nullptr, root->GetFather());
    EXPECT_EQ((std::vector<int>{3}), Ids(a));
    // Root was passed as a child above; the refused call must not have taken a reference to it.
    EXPECT_EQ(1, root->iRefCount);
    other->Release();
}

TEST_F(Graph3DNodeTree, InsertBeforeCodesAndPlacement) {
    const ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
    ZQX3DNode* child = Node(7);
    // The codes follow the order of the checks: a father without children answers -1 before the
    // other arguments matter, and so does a null before. A before with another father gives -2,
    // and one missing from the list gives -3.
    EXPECT_EQ(-1, root->InsertBefore(nullptr, child, tm)) << "no children";
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* b = Add(root, Node(3));
    EXPECT_EQ(-1, root->InsertBefore(nullptr, child, tm)) << "before is null";
    ZQX3DNode* stranger = Node(8);
    ZQX3DNode* foreign = Add(stranger, Node(9));
    EXPECT_EQ(-2, root->InsertBefore(foreign, child, tm)) << "before has another father";
    // A node whose father link says root but which is not in root's list
    // can only come from a corrupted tree; forge one to reach the code.
    ZQX3DNode* forged = Node(10);
    // Only the back link is written: root's list does not know the node and root holds no
    // reference to it.
    forged->lpFather = root;
    EXPECT_EQ(-3, root->InsertBefore(forged, child, tm));
    // The link is cleared before the release so that the node goes away as one without a father.
    forged->lpFather = nullptr;
    forged->Release();

    // The child was refused four times above and can still be inserted, so the refusals left it
    // without a father.
    EXPECT_EQ(0, root->InsertBefore(b, child, tm));
    EXPECT_EQ((std::vector<int>{2, 7, 3}), Ids(root));
    ZQX3DNode* first = Node(6);
    // Inserting before the first child also has to move the head of the list, which Ids reads
    // through FirstChild.
    EXPECT_EQ(0, root->InsertBefore(a, first, tm));
    EXPECT_EQ((std::vector<int>{6, 2, 7, 3}), Ids(root));
    EXPECT_EQ(2, first->iRefCount);
    first->Release();
    child->Release();
    stranger->Release();
}

TEST_F(Graph3DNodeTree, InsertBeforeRefusesAChildInAnotherListOrACycleWithMinusFour) {
    const ZQXFXMATRIX tm = ZQX3DMath::ScaleMatrix(3, 3, 3);
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* b = Add(root, Node(3));
    ZQX3DNode* grand = Add(a, Node(4));
    ZQX3DNode* other = Node(9);
    ZQX3DNode* inOther = Add(other, Node(10));
    EXPECT_EQ(-4, root->InsertBefore(b, inOther, tm)) << "child of another node";
    // InsertBefore does not reorder. To move a child within its list it must be removed first,
    // with a reference held by the caller because RemoveChild drops the father's.
    EXPECT_EQ(-4, root->InsertBefore(b, a, tm)) << "already root's own child";
    EXPECT_EQ(-4, a->InsertBefore(grand, root, tm)) << "an ancestor";
    EXPECT_EQ(-4, root->InsertBefore(b, root, tm)) << "itself";
    // The before node is valid in each of these calls, so the -4 comes from the child alone, a
    // null one included.
    EXPECT_EQ(-4, root->InsertBefore(b, nullptr, tm));
    EXPECT_EQ((std::vector<int>{2, 3}), Ids(root));
    EXPECT_EQ((std::vector<int>{10}), Ids(other));
    EXPECT_EQ((std::vector<int>{4}), Ids(a));
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), inOther->iObjTM);
    other->Release();
}

TEST_F(Graph3DNodeTree, RemoveChildCodesAndRelease) {
    ZQX3DNode* lone = Node(5);
    // The missing children are noticed first; with children present, a node that is not among them
    // gives -2, as does null.
    EXPECT_EQ(-1, lone->RemoveChild(root)) << "no children";
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* b = Add(root, Node(3));
    ZQX3DNode* c = Add(root, Node(4));
    EXPECT_EQ(-2, root->RemoveChild(lone));
    EXPECT_EQ(-2, root->RemoveChild(nullptr));
    // Without this extra reference RemoveChild would drop the last one, and the links checked
    // below could not be read.
    ++b->iRefCount; // keep it to look at it
    // Taking the middle child makes both neighbours relink: Ids then has to find 2 directly before
    // 4 in both directions.
    EXPECT_EQ(0, root->RemoveChild(b));
    EXPECT_EQ((std::vector<int>{2, 4}), Ids(root));
    EXPECT_EQ(nullptr, b->GetFather());
    EXPECT_EQ(nullptr, b->GetNextItem());
    EXPECT_EQ(nullptr, b->GetPreItem());
    EXPECT_EQ(1, b->iRefCount);
    b->Release();
    EXPECT_EQ(0, root->RemoveChild(a));
    EXPECT_EQ(0, root->RemoveChild(c));
    EXPECT_EQ(nullptr, root->FirstChild());
    lone->Release();
}

TEST_F(Graph3DNodeTree, HasChildWalksTheFatherLinks) {
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* b = Add(a, Node(3));
    EXPECT_EQ(1, root->HasChild(a));
    // Any depth counts, because the walk goes up from the given node until it meets this one. It
    // starts at the father, so a node is not its own child.
    EXPECT_EQ(1, root->HasChild(b));
    EXPECT_EQ(0, a->HasChild(root));
    EXPECT_EQ(0, b->HasChild(b));
    EXPECT_EQ(0, root->HasChild(nullptr));
}

TEST_F(Graph3DNodeTree, DetachChildKeepsTheWorldPlacementAndHandsAReference) {
    root->SetObjPos(Vec(0, 2 * kOne, 0), 0);
    ZQX3DNode* a = Add(root, Node(2));
    a->SetObjPos(Vec(kOne, 0, 0), 0);
    a->SetAdjustTM(ZQX3DMath::ScaleMatrix(2 * kOne, 2 * kOne, 2 * kOne), 0);
    // DetachChild takes the placement from the world TM, so that must be current. Here it holds
    // axes of 2.0 and the position (1.0, 2.0, 0).
    root->Transform(1);
    const ZQXFXMATRIX world = a->iWorldTM;
    // The world TM, with the adjust scale already in it, becomes the local TM. The adjust TM is
    // dropped along with this; kept, it would scale the node a second time.
    EXPECT_EQ(0, root->DetachChild(a));
    EXPECT_EQ(nullptr, a->GetFather());
    // Unlike RemoveChild, this leaves the caller with a reference that it must release.
    EXPECT_EQ(1, a->iRefCount);
    EXPECT_EQ(world, a->iObjTM);
    EXPECT_EQ(0, a->iAdjusted);
    EXPECT_EQ(-1, root->DetachChild(a)) << "root has no children left";
    Node(3)->Release();
    EXPECT_EQ(1, a->iRefCount);
    a->Release();
}

TEST_F(Graph3DNodeTree, FindNodeSearchesDepthFirstInOrder) {
    ZQX3DNode* a = Add(root, Node(2));
    ZQX3DNode* deep = Add(a, Node(5));
    ZQX3DNode* b = Add(root, Node(5));
    (void)b;
    EXPECT_EQ(root, root->FindNode(1));
    // Two nodes have id 5. The search finishes the subtree of node 2 before it goes on to its
    // sibling, so the deeper node wins; a search by levels would find b.
    EXPECT_EQ(deep, root->FindNode(5)) << "the first match depth first";
    EXPECT_EQ(nullptr, root->FindNode(42));
}

TEST_F(Graph3DNodeTree, FreeEmptiesChildrenAdjustersAndPartsButKeepsPlacementAndDisplay) {
    Add(root, Node(2));
    Add(root, Node(3));
    // Two adjusters make the first and last pointers differ, so the checks below show that Free
    // clears both.
    root->AddAdTMLast(ZQXString("tm"));
    root->AddAdTMLast(ZQXString("move"));
    root->iFlags = ZQX3DNode::UPDATE;
    root->iDisplay = 0;
    root->SetObjPos(Vec(kOne, 0, 0), 0);
    root->SetLODNode(Node(4));
    // This drops the creation reference, so the LOD node is held by root alone when Free lets it
    // go.
    root->lpLODNode->Release();
    root->Free();
    EXPECT_EQ(nullptr, root->FirstChild());
    EXPECT_EQ(nullptr, root->GetFirstAdTM());
    EXPECT_EQ(nullptr, root->lpLastAdTM);
    EXPECT_EQ(nullptr, root->lpLODNode);
    EXPECT_EQ(0, root->iID);
    EXPECT_EQ(0, root->iFlags);
    EXPECT_EQ(0, root->iChangeCount);
    // The value stays 0 and does not go back to 1, the default of a new node.
    EXPECT_EQ(0, root->iDisplay);
    ZQXFXVECTOR p;
    root->GetObjPos(p);
    EXPECT_EQ(Vec(kOne, 0, 0), p);
}

// Each setter is given the part it already holds after the caller has
// dropped its own reference: the node's is then the last one.
TEST_F(Graph3DNodeTree, SettersGivenTheHeldPartAgainKeepItAlive) {
    ZQX3DNode* lod = Node(2);
    root->SetLODNode(lod);
    lod->Release();
    // The setter has to take the new reference before it drops the old one. In the other order the
    // count would reach 0 and root would store a freed node. The count must end at 1, one taken
    // and one given back.
    EXPECT_EQ(0, root->SetLODNode(lod));
    EXPECT_EQ(lod, root->lpLODNode);
    EXPECT_EQ(1, lod->iRefCount);

    CountingAniCtrl* ctrl = new CountingAniCtrl();
    root->SetAniCtrl(ctrl);
    ctrl->Release();
    root->SetAniCtrl(ctrl);
    EXPECT_EQ(1, ctrl->iRefCount);

    ZQX3DNode* mesh = Node(3); // any drawable stands for a mesh here
    root->SetMesh(mesh);
    mesh->Release();
    root->SetMesh(mesh);
    EXPECT_EQ(1, mesh->iRefCount);

    ZQX3DMtl* mtl = ZQX3DMtl::Create(env.get());
    root->SetMtl(mtl);
    mtl->Release();
    root->SetMtl(mtl);
    EXPECT_EQ(1, mtl->iRefCount);

    // Null drops root's reference, here the last one to each part, so the local pointers must not
    // be used afterwards.
    root->SetLODNode(nullptr);
    root->SetAniCtrl(nullptr);
    root->SetMesh(nullptr);
    root->SetMtl(nullptr);
    EXPECT_EQ(nullptr, root->lpLODNode);
}

TEST_F(Graph3DNodeTree, ANewNodeCopiesTheEnvironmentsLODDistance) {
    // The distance must be set before the node is made, since it is copied at creation.
    env->iDefLODDist = 3 * kOne;
    ZQX3DNode* n = Node();
    EXPECT_EQ(3 * kOne, n->iLODDist);
    EXPECT_EQ(1, n->iDisplay);
    EXPECT_EQ(-1, n->iTransformed);
    EXPECT_EQ(0xFFFFFFFFu, n->iBlinkColor);
    n->Release();
}

} // namespace
