// World transforms of small trees against hand-computed 16.16 values, the
// skip logic of Transform, and the offset, adjust and inverse TMs.
#include "Scene3DFixture.h"

namespace graph3_d_node_transform_test {

// Rows: X axis, Y axis, Z axis, position (points are row vectors).
ZQXFXMATRIX TM(ZQXFXVECTOR x, ZQXFXVECTOR y, ZQXFXVECTOR z, ZQXFXVECTOR p) {
    return {{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, kOne}};
}
// The arguments are raw 16.16 units: Move(1, 2, 3) shifts by 1/65536, 2/65536 and 3/65536, while
// Move(kOne, 0, 0) shifts by 1.0.
ZQXFXMATRIX Move(int x, int y, int z) {
    return TM(Vec(kOne, 0, 0), Vec(0, kOne, 0), Vec(0, 0, kOne), Vec(x, y, z));
}
// A quarter turn about Z: X goes to Y, Y to -X.
ZQXFXMATRIX TurnZ(int x, int y, int z) {
    return TM(Vec(0, kOne, 0), Vec(-kOne, 0, 0), Vec(0, 0, kOne), Vec(x, y, z));
}
// The factor s goes into the axes alone. The position is stored as given, so Scale(2 * kOne, kOne,
// 0, 0) still sits at x = 1.0.
ZQXFXMATRIX Scale(int s, int x, int y, int z) {
    return TM(Vec(s, 0, 0), Vec(0, s, 0), Vec(0, 0, s), Vec(x, y, z));
}

// One father and child pair with the matrix the child must end up with. The name becomes part of
// the test's name, so it has to be unique in the table and made of letters, digits or underscores.
struct TreeCase {
    const char* name;
    ZQXFXMATRIX father;
    ZQXFXMATRIX child;
    int childFlags;
    ZQXFXMATRIX expected; // the child's world TM
};

// A child's world TM is its local TM followed by its father's world TM. Under TurnZ(5.0, 0, 0) a
// child at (1.0, 0, 0) first turns to (0, 1.0, 0) and then moves to (5.0, 1.0, 0). In the scale
// case -1 * 98304 >> 16 is -2, where a division would give -1, and 3 * 98304 >> 16 is 4. With
// OFFSETPOSONLY the position takes that same path, but the axes keep the child's own scale of 2.0.
const TreeCase kTrees[] = {
    {"TranslationsAdd", Move(0, 2 * kOne, 0), Move(kOne, 0, 0), 0, Move(kOne, 2 * kOne, 0)},
    {"FatherTurnCarriesChild", TurnZ(5 * kOne, 0, 0), Move(kOne, 0, 0), 0, TurnZ(5 * kOne, kOne, 0)},
    // 1.5 times -1 and 3 raw units: products shift right arithmetically.
    {"FatherScaleTruncatesDownward", Scale(98304, 0, 0, 0), Move(-1, 3, 0), 0, Scale(98304, -2, 4, 0)},
    {"NoOffsetTakesFathersWorld", TurnZ(5 * kOne, 0, 0), Scale(2 * kOne, kOne, 0, 0), ZQX3DNode::NOOFFSETTM,
     TurnZ(5 * kOne, 0, 0)},
    {"OffsetPosOnlyTurnsPositionNotAxes", TurnZ(5 * kOne, 0, 0), Scale(2 * kOne, kOne, 0, 0),
     ZQX3DNode::OFFSETPOSONLY, Scale(2 * kOne, 5 * kOne, kOne, 0)},
    {"ChildTurnUnderMovedFather", Move(0, 0, 3 * kOne), TurnZ(kOne, 0, 0), 0, TurnZ(kOne, 0, 3 * kOne)},
};

// Scene3DFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Graph3DTreeWorld : public Scene3DFixture, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(Graph3DTreeWorld, ChildWorldTM) {
    const TreeCase& c = GetParam();
    ZQX3DNode* father = Node(1);
    father->SetObjTM(c.father);
    ZQX3DNode* child = Node(2);
    child->iFlags = c.childFlags;
    ASSERT_EQ(0, father->AppendChild(child, c.child));
    // From here the father's reference alone keeps the child alive, so its world TM must be read
    // before the father is released.
    child->Release();
    EXPECT_EQ(0, father->Transform(1));
    EXPECT_EQ(c.father, father->iWorldTM);
    EXPECT_EQ(c.expected, child->iWorldTM);
    father->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, Graph3DTreeWorld, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// A father at (0, 1.0, 0) and a child at (1.0, 0, 0), each with a counting controller. Transform
// calls the controller when it recomputes a node, so the call counts show which nodes were
// skipped. At frame 0 the controllers add nothing to the matrices.
class Graph3DTransform : public Scene3DFixture {
protected:
    ZQX3DNode* root = nullptr;
    ZQX3DNode* child = nullptr;
    // The fixture keeps the creation reference of both controllers until TearDown. The counters
    // therefore stay readable, and a test may take a controller off its node without destroying
    // it.
    CountingAniCtrl* rootCtrl = new CountingAniCtrl();
    CountingAniCtrl* childCtrl = new CountingAniCtrl();
    void SetUp() override {
        Scene3DFixture::SetUp();
        root = Node(1);
        root->SetObjTM(Move(0, kOne, 0));
        child = Add(root, Node(2));
        child->SetObjTM(Move(kOne, 0, 0));
        root->SetAniCtrl(rootCtrl);
        child->SetAniCtrl(childCtrl);
    }
    void TearDown() override {
        root->Release();
        rootCtrl->Release();
        childCtrl->Release();
    }
};

TEST_F(Graph3DTransform, ASecondTransformWithNoChangeRecomputesNothing) {
    root->Transform(0); // the first pass: every counter differs
    EXPECT_EQ(1, rootCtrl->calls);
    EXPECT_EQ(1, childCtrl->calls);
    // These are copies, so the second pass is compared with the values of the first and not with
    // itself.
    const ZQXFXMATRIX rootWorld = root->iWorldTM, childWorld = child->iWorldTM;
    root->Transform(0);
    EXPECT_EQ(1, rootCtrl->calls);
    EXPECT_EQ(1, childCtrl->calls);
    EXPECT_EQ(rootWorld, root->iWorldTM);
    EXPECT_EQ(childWorld, child->iWorldTM);
    EXPECT_EQ(Move(kOne, kOne, 0), childWorld);
}

TEST_F(Graph3DTransform, AChangedChildRecomputesAloneAChangedFatherRecomputesBoth) {
    root->Transform(0);
    // This marks the child as changed but not its father, so the next Transform(0) passes over the
    // root and still reaches the child.
    child->SetAdjustTM(Scale(2 * kOne, 0, 0, 0), 0);
    root->Transform(0);
    EXPECT_EQ(1, rootCtrl->calls);
    EXPECT_EQ(2, childCtrl->calls);
    // The adjust scale acts before the local move, so it doubles the axes and leaves the position
    // at (1.0, 1.0, 0). Applied after the move it would give x = 2.0.
    EXPECT_EQ(Scale(2 * kOne, kOne, kOne, 0), child->iWorldTM);
    root->Transform(1);
    EXPECT_EQ(2, rootCtrl->calls);
    EXPECT_EQ(3, childCtrl->calls);
}

TEST_F(Graph3DTransform, LocalSettersWaitForAChangedTransform) {
    root->Transform(1);
    // SetObjPos writes the local TM without marking the node as changed. Transform(0) therefore
    // keeps the old world TM until a call with 1 forces the work.
    root->SetObjPos(Vec(0, 9 * kOne, 0), 1); // the argument is ignored
    root->Transform(0);
    EXPECT_EQ(Move(0, kOne, 0), root->iWorldTM);
    root->Transform(1);
    EXPECT_EQ(Move(0, 9 * kOne, 0), root->iWorldTM);
    EXPECT_EQ(Move(kOne, 9 * kOne, 0), child->iWorldTM);
}

TEST_F(Graph3DTransform, AnimationFramesFoldIntoTheWorldTMAndSkipSockets) {
    ZQX3DNode* socket = Add(child, Node(3));
    socket->iFlags = ZQX3DNode::SOCKET;
    CountingAniCtrl* socketCtrl = new CountingAniCtrl();
    socket->SetAniCtrl(socketCtrl);
    socketCtrl->Release();
    EXPECT_EQ(1, root->IsAnimated());
    EXPECT_EQ(10, root->GetAniRange());
    // The frame is 7 raw units, not 7.0. The second argument brings the world TMs up to date at
    // once, which is why they are checked below without a Transform.
    root->SetAniFrame(7, 1);
    EXPECT_EQ(7, root->GetAniFrame());
    EXPECT_EQ(7, child->GetAniFrame());
    // The socket has a controller of its own, yet its frame stays 0 because the walk passes over
    // nodes flagged SOCKET.
    EXPECT_EQ(0, socket->GetAniFrame());
    EXPECT_EQ(Move(7, kOne, 0), root->iWorldTM);
    // The child's frame moves it after its local TM and its father's world.
    EXPECT_EQ(Move(kOne + 7 + 7, kOne, 0), child->iWorldTM);

    ZQX3DNode* plain = Node(4);
    plain->SetAniFrame(5, 0);
    EXPECT_EQ(0, plain->GetAniFrame()) << "no controller: the frame is not kept";
    EXPECT_EQ(0, plain->IsAnimated());
    EXPECT_EQ(0, plain->GetAniRange());
    // The child still has a controller with range 10, so the answer depends on the root's own
    // range and not on its children.
    rootCtrl->range = 0;
    EXPECT_EQ(0, root->IsAnimated());
    plain->Release();
}

TEST_F(Graph3DTransform, PreAdjustOffsetMovesTheChildrenButNotTheNodesOwnWorldTM) {
    root->SetAniCtrl(nullptr);
    child->SetAniCtrl(nullptr);
    root->Transform(1);
    ZQXFXMATRIX offset = Move(0, 0, 4 * kOne);
    // The offset goes into the local TM at once and the root counts as transformed, so its world
    // TM lags behind until a forced Transform. Both matrices are pure moves, so the order of the
    // product does not show here.
    root->PreAdjustOffset(offset, 0);
    EXPECT_EQ(Move(0, kOne, 4 * kOne), root->iObjTM);
    EXPECT_EQ(Move(0, kOne, 0), root->iWorldTM);
    EXPECT_EQ(Move(kOne, kOne, 0), child->iWorldTM) << "recomputed from the unchanged world TM";
    root->Transform(0);
    EXPECT_EQ(Move(0, kOne, 0), root->iWorldTM) << "counted as transformed";
    root->Transform(1);
    EXPECT_EQ(Move(0, kOne, 4 * kOne), root->iWorldTM);
    EXPECT_EQ(Move(kOne, kOne, 4 * kOne), child->iWorldTM);
}

TEST_F(Graph3DTransform, PreTransformMultipliesTheWorldTMAndCarriesTheChildren) {
    root->SetAniCtrl(nullptr);
    child->SetAniCtrl(nullptr);
    root->Transform(1);
    ZQXFXMATRIX turn = TurnZ(0, 0, 0);
    // The turn acts before the world TM: the axes turn and the position stays at (0, 1.0, 0),
    // where the other order would carry it to (-1.0, 0, 0). The child's (1.0, 0, 0) becomes (0,
    // 1.0, 0) and, moved by the root, (0, 2.0, 0).
    root->PreTransform(turn, 0);
    EXPECT_EQ(TurnZ(0, kOne, 0), root->iWorldTM);
    EXPECT_EQ(TurnZ(0, 2 * kOne, 0), child->iWorldTM);
    EXPECT_EQ(Move(0, kOne, 0), root->iObjTM);
}

TEST_F(Graph3DTransform, AdjustTMActsFirstAndDiscardingItRestores) {
    root->SetAniCtrl(nullptr);
    child->SetAniCtrl(nullptr);
    ZQXFXMATRIX out;
    root->GetAdjustTM(out);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), out);
    // The adjust TM puts the origin at (1.0, 0, 0) and the local TM then moves it to (1.0, 1.0,
    // 0). In the reverse order the two would cancel to (0, 0, 0).
    root->SetAdjustTM(TurnZ(kOne, 0, 0), 1);
    root->GetAdjustTM(out);
    EXPECT_EQ(TurnZ(kOne, 0, 0), out);
    EXPECT_EQ(TurnZ(kOne, kOne, 0), root->iWorldTM);
    EXPECT_EQ(TurnZ(kOne, 2 * kOne, 0), child->iWorldTM);
    root->DiscardAdjustTM(1);
    EXPECT_EQ(Move(0, kOne, 0), root->iWorldTM);
    root->GetAdjustTM(out);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), out);
}

TEST_F(Graph3DTransform, InverseIsComputedOncePerChange) {
    root->SetAniCtrl(nullptr);
    root->SetObjTM(TurnZ(2 * kOne, 0, 0));
    root->Transform(1);
    // The world TM has to be current first, since the inverse is taken from it. Here -2.0 times
    // the inverse's X axis (0, -1.0, 0) gives the position (0, 2.0, 0).
    root->UpdateInvTM();
    // Transposed rotation; the translation taken back through it.
    EXPECT_EQ(TM(Vec(0, -kOne, 0), Vec(kOne, 0, 0), Vec(0, 0, kOne), Vec(0, 2 * kOne, 0)), root->iInvTM);
    const ZQXFXMATRIX inv = root->iInvTM;
    root->iWorldTM = Move(1, 2, 3); // not a change the counters know of
    root->UpdateInvTM();
    EXPECT_EQ(inv, root->iInvTM);
    root->SetObjTM(Move(3 * kOne, 0, 0));
    root->Transform(1);
    root->UpdateInvTM();
    EXPECT_EQ(Move(-3 * kOne, 0, 0), root->iInvTM);
}

TEST_F(Graph3DTransform, GetLocalPosMapsANodePointToTheWorld) {
    root->SetAniCtrl(nullptr);
    child->SetAniCtrl(nullptr);
    root->SetObjTM(TurnZ(0, kOne, 0));
    root->Transform(1);
    ZQXFXVECTOR p = Vec(2 * kOne, 0, kOne);
    // The point is overwritten in place. (2.0, 0, 1.0) moves to (3.0, 0, 1.0), turns to (0, 3.0,
    // 1.0), and the root's position adds 1.0 to y.
    child->GetLocalPos(p);
    // (2, 0, 1) in the child's frame: moved by (1, 0, 0), then turned.
    EXPECT_EQ(Vec(0, 4 * kOne, kOne), p);
}

} // namespace graph3_d_node_transform_test
