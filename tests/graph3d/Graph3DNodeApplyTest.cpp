// Configuring a node from a description object.
#include "Scene3DFixture.h"
#include "ZQXJSHelper.h"

namespace {

// Applies script object literals to a fresh node and checks the fields, the children and what
// remains of the description. Apply() evaluates the literal, roots it in desc and hands it to
// ApplyFrom, which deletes the keys it consumes; Left() then lists the others. Script numbers are
// whole units, while node fields hold 16.16.
class Graph3DNodeApply : public Scene3DFixture {
protected:
    ZQX3DNode* node = nullptr;
    JS::PersistentRootedObject desc;
    void SetUp() override {
        Scene3DFixture::SetUp();
        node = Node();
    }
    void TearDown() override {
        desc.reset();
        node->Release();
    }
    // Applies the description written as a script literal; it stays in desc.
    int Apply(const std::string& literal) {
        JS::RootedValue v(CX());
        // The parentheses make the braces parse as an object literal; bare, they would open a
        // block.
        EXPECT_TRUE(h.Eval("(" + literal + ")", &v));
        if (!desc.initialized()) desc.init(CX());
        desc = &v.toObject();
        return node->ApplyFrom(CX(), desc);
    }
    std::string Left() {
        return EvalWith(desc, "Object.keys(it).join()");
    }
};

TEST_F(Graph3DNodeApply, ReadsIdFlagsAndOffsetAndMergesTheRestOntoTheScriptObject) {
    EXPECT_EQ(0, Apply("{id: 5, flags: 256, offsetTM: [1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 2.5, 0, -1, 1],"
                       " extra: 'x', onFree: null}"));
    EXPECT_EQ(5, node->iID);
    EXPECT_EQ(ZQX3DNode::OFFSETPOSONLY, node->iFlags);
    EXPECT_EQ(2 * kOne, node->iObjTM.m[5]);
    EXPECT_EQ(163840, node->iObjTM.m[12]);
    EXPECT_EQ(-kOne, node->iObjTM.m[14]);
    EXPECT_EQ("\"extra,onFree\"", Left()) << "consumed keys are deleted";
    ASSERT_NE(nullptr, node->GetJSObject(0));
    EXPECT_EQ("\"x\"", EvalWith(node->GetJSObject(0), "it.extra"));
}

TEST_F(Graph3DNodeApply, OffsetTakesAtMostSixteenWordsAndKeepsTheRest) {
    // SetObjPos takes raw 16.16 units, so word 12 is 1, not 65536. The one-entry array then writes
    // word 0 alone, and in the longer array the two trailing 9s are ignored.
    node->SetObjPos(Vec(1, 2, 3), 0);
    Apply("{offsetTM: [3]}");
    EXPECT_EQ(3 * kOne, node->iObjTM.m[0]);
    EXPECT_EQ(1, node->iObjTM.m[12]);
    Apply("{offsetTM: [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1, 9, 9]}");
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), node->iObjTM);
    EXPECT_EQ(nullptr, node->GetJSObject(0)) << "nothing left over: no script object made";
}

TEST_F(Graph3DNodeApply, ItemsBecomeChildrenInOrder) {
    // The 7 is not an object and yields no child, so node 4 directly follows node 2. A css value
    // may be a single object as well as an array.
    Apply("{items: [{id: 2, offsetTM: [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,4,0,1], items: [{id: 3}]}, 7,"
          " {id: 4, css: {flags: 2}}]}");
    ZQX3DNode* a = node->FirstChild();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(2, a->iID);
    EXPECT_EQ(4 * kOne, a->iObjTM.m[13]) << "appended with its own local TM";
    ASSERT_NE(nullptr, a->FirstChild());
    EXPECT_EQ(3, a->FirstChild()->iID);
    ZQX3DNode* b = a->GetNextItem();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(4, b->iID);
    EXPECT_EQ(ZQX3DNode::NOOFFSETTM, b->iFlags) << "styles apply to children too";
    EXPECT_EQ(nullptr, b->GetNextItem());
    EXPECT_EQ(1, a->iRefCount);
    EXPECT_EQ("\"\"", Left());
}

TEST_F(Graph3DNodeApply, StylesComeFirstAndTheNodesOwnKeysWin) {
    // The style's id of 1 is overwritten by 9 although id is written before css: the order of keys
    // in the literal does not matter.
    Apply("{id: 9, css: [{id: 1, flags: 4}, {flags: 8}]}");
    EXPECT_EQ(9, node->iID);
    EXPECT_EQ(ZQX3DNode::SOCKET, node->iFlags);
}

TEST_F(Graph3DNodeApply, ValuesOfTheWrongKindLeaveTheFieldsAlone) {
    // A preset of 3 shows that 'many' is skipped rather than converted to 0.
    node->iID = 3;
    Apply("{id: 'many', flags: {}, offsetTM: 5}");
    EXPECT_EQ(3, node->iID);
    EXPECT_EQ(0, node->iFlags);
    EXPECT_EQ(ZQX3DMath::IdentityMatrix(), node->iObjTM);
    EXPECT_EQ(-1, node->ApplyFrom(CX(), nullptr));
}

} // namespace
