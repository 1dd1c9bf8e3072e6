// Transform adjusters: kinds, the chain's order and links, how the owner
// combines them, and adjusters that leave the chain during the walk.
#include "Scene3DFixture.h"

namespace graph3_d_adjuster_test {

// Checks how a 3D node keeps and walks its doubly linked chain of transform adjusters. NewAdTM
// hands the caller an unlinked adjuster, while the Add and Insert calls also link it and leave its
// reference to the chain until RemoveAdTM. Transform visits the chain from the head and recomputes
// iWorldTM when its argument forces it, when a Render returns 1 or when an iVersion has moved on.
// Move and TurnZ supply matrices whose order of combination shows in the result.
ZQXFXMATRIX Move(int x, int y, int z) {
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}
// A quarter turn about Z: X goes to Y.
ZQXFXMATRIX TurnZ() {
    ZQXFXMATRIX m = ZQX3DMath::IdentityMatrix();
    // Points multiply as rows, with the translation in m[12] to m[14]: (1, 0, 0) picks up m[1] and
    // lands on (0, 1, 0), while (0, 1, 0) picks up m[4] and lands on (-1, 0, 0).
    m.m[0] = 0;
    m.m[1] = kOne;
    m.m[4] = -kOne;
    m.m[5] = 0;
    return m;
}

// An adjuster that counts its visits and, when told, takes an adjuster
// (itself or another) out of its owner's chain while it is visited.
class ProbeAdjuster : public ZQX3DTMAdjuster {
public:
    static ProbeAdjuster* Make(ZQX3DNode* owner, std::vector<std::string>* log, const char* name) {
        ProbeAdjuster* a = new ProbeAdjuster(owner, log, name);
        return a;
    }
    ZQX3DNode* owner;
    std::vector<std::string>* log;
    std::string name;
    ZQX3DTMAdjuster* removeOnVisit = nullptr;
    // Returned by Render; 1 makes the owner recompute even though iVersion has not changed.
    int result = 0;
    int Render() override {
        // Logged before the removal, so an adjuster that takes itself out still leaves a trace of
        // its visit.
        log->push_back(name);
        if (removeOnVisit) owner->RemoveAdTM(removeOnVisit);
        return result;
    }

private:
    ProbeAdjuster(ZQX3DNode* o, std::vector<std::string>* l, const char* n)
        : ZQX3DTMAdjuster(o->lpEnv), owner(o), log(l), name(n) {}
};

class Graph3DAdjuster : public Scene3DFixture {
protected:
    ZQX3DNode* node = nullptr;
    std::vector<std::string> visits;
    void SetUp() override {
        Scene3DFixture::SetUp();
        node = Node(1);
    }
    void TearDown() override { node->Release(); }
    // Links a probe last, the chain keeping the creation reference.
    ProbeAdjuster* Probe(const char* name) {
        ProbeAdjuster* p = ProbeAdjuster::Make(node, &visits, name);
        // Linked by hand, because AddAdTMLast takes a kind name and cannot make a probe. The back
        // link must be read before lpLastAdTM moves to p; in an empty chain it is null and p
        // becomes the first as well.
        p->lpPre = node->lpLastAdTM;
        if (node->lpLastAdTM)
            node->lpLastAdTM->lpNext = p;
        else
            node->lpFirstAdTM = p;
        node->lpLastAdTM = p;
        return p;
    }
    // Collects the chain going forward and checks every back link on the way, so comparing the
    // result tests both directions. For an empty chain pre stays null, and lpLastAdTM must then be
    // null too.
    std::vector<ZQX3DTMAdjuster*> Chain() {
        std::vector<ZQX3DTMAdjuster*> chain;
        ZQX3DTMAdjuster* pre = nullptr;
        for (ZQX3DTMAdjuster* a = node->GetFirstAdTM(); a; a = a->GetNext()) {
            EXPECT_EQ(pre, a->GetPre());
            chain.push_back(a);
            pre = a;
        }
        EXPECT_EQ(pre, node->lpLastAdTM);
        return chain;
    }
};

struct KindCase {
    const char* kind;
    int mover; // -1 none, 0 plain adjuster, 1 mover
    // Expected iKind, compared only for movers: 0 move, 1 rotate, 2 scale.
    int moverKind;
};

const KindCase kKinds[] = {
    {"tm", 0, 0},    {"TM", 0, 0},       {"move", 1, 0}, {"Move", 1, 0},
    {"ROTATE", 1, 1}, {"scale", 1, 2},   {"spin", -1, 0}, {"", -1, 0},
};

TEST_F(Graph3DAdjuster, NewAdTMKindsInLowerCase) {
    for (const KindCase& c : kKinds) {
        ZQX3DTMAdjuster* a = node->NewAdTM(ZQXString(c.kind));
        if (c.mover < 0) {
            EXPECT_EQ(nullptr, a) << c.kind;
            continue;
        }
        ASSERT_NE(nullptr, a) << c.kind;
        ZQX3DTMMover* m = dynamic_cast<ZQX3DTMMover*>(a);
        EXPECT_EQ(c.mover == 1, m != nullptr) << c.kind;
        if (m) {
            EXPECT_EQ(c.moverKind, m->iKind) << c.kind;
        }
        EXPECT_EQ(ZQX3DMath::IdentityMatrix(), a->iTM);
        EXPECT_EQ(nullptr, a->GetPre());
        EXPECT_EQ(nullptr, node->GetFirstAdTM()) << "not linked";
        // The chain never took this adjuster, so the creation reference is still the test's to
        // drop.
        a->Release();
    }
    ZQX3DTMMover* scale = static_cast<ZQX3DTMMover*>(node->NewAdTM(ZQXString("scale")));
    // A scale starts at one on each axis, the value that leaves the node's size unchanged.
    EXPECT_EQ(Vec(kOne, kOne, kOne), scale->iCurValue);
    scale->Release();
}

TEST_F(Graph3DAdjuster, AddAndInsertPlaceAdjustersInTheChain) {
    ZQX3DTMAdjuster* a = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* b = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* c = node->AddAdTMFirst(ZQXString("tm"));
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{c, a, b}), Chain());
    ZQX3DTMAdjuster* d = node->InsertAdTM(ZQXString("tm"), a); // a has a previous: behind a
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{c, a, d, b}), Chain());
    ZQX3DTMAdjuster* e = node->InsertAdTM(ZQXString("tm"), b); // behind the last: the new last
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{c, a, d, b, e}), Chain());
    ZQX3DTMAdjuster* f = node->InsertAdTM(ZQXString("tm"), c); // c is first: at the front
    // With no anchor the new adjuster goes to the front, just as it does when the anchor is the
    // first one.
    ZQX3DTMAdjuster* g = node->InsertAdTM(ZQXString("tm"), nullptr);
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{g, f, c, a, d, b, e}), Chain());
    EXPECT_EQ(nullptr, node->InsertAdTM(ZQXString("spin"), a));
    EXPECT_EQ(nullptr, node->AddAdTMFirst(ZQXString("spin")));
    EXPECT_EQ(nullptr, node->AddAdTMLast(ZQXString("spin")));
    // Seven for a to g: the three refused "spin" calls linked nothing.
    EXPECT_EQ(7u, Chain().size());
    EXPECT_EQ(1, a->iRefCount) << "the chain holds the creation reference";
}

TEST_F(Graph3DAdjuster, RemoveAdTMUnlinksReleasesAndRefusesForeignAdjusters) {
    ZQX3DTMAdjuster* a = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* b = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* c = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DNode* other = Node(2);
    ZQX3DTMAdjuster* x = other->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* y = other->AddAdTMLast(ZQXString("tm"));
    // y has a previous adjuster, so unlinking it without checking the owner would change x's next
    // link; the line below shows that it did not.
    EXPECT_EQ(-1, node->RemoveAdTM(y));
    EXPECT_EQ(y, x->GetNext());
    EXPECT_EQ(0, node->RemoveAdTM(nullptr));
    // Middle, then last, then the only one left, so that each way of mending the links is used,
    // down to an empty chain.
    EXPECT_EQ(0, node->RemoveAdTM(b));
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{a, c}), Chain());
    EXPECT_EQ(0, node->RemoveAdTM(c));
    EXPECT_EQ(0, node->RemoveAdTM(a));
    EXPECT_EQ(nullptr, node->GetFirstAdTM());
    EXPECT_EQ(nullptr, node->lpLastAdTM);
    // A foreign adjuster is no anchor for an insertion either.
    ZQX3DTMAdjuster* front = node->AddAdTMLast(ZQXString("tm"));
    // An anchor from another node counts as none: z goes to the front here, and y's own chain
    // keeps its links.
    ZQX3DTMAdjuster* z = node->InsertAdTM(ZQXString("tm"), y);
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{z, front}), Chain());
    EXPECT_EQ(nullptr, y->GetNext());
    other->Release();
}

TEST_F(Graph3DAdjuster, TheHeadActsFirstThenTheRestThenTheNodesOwnTM) {
    node->SetObjTM(Move(0, 0, 5 * kOne));
    node->Transform(1);
    ZQX3DTMAdjuster* a = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* b = node->AddAdTMLast(ZQXString("tm"));
    node->Transform(1);
    EXPECT_EQ(Move(0, 0, 5 * kOne), node->iWorldTM) << "new adjusters change nothing";
    a->SetTM(Move(kOne, 0, 0));
    b->SetTM(TurnZ());
    // SetTM leaves the version alone, which is why the unforced pass below still yields the old
    // matrix.
    EXPECT_EQ(0, a->iVersion);
    node->Transform(0);
    EXPECT_EQ(Move(0, 0, 5 * kOne), node->iWorldTM) << "SetTM alone is not a change";
    node->Transform(1);
    // (0, 0, 0) -> a: (1, 0, 0) -> b: (0, 1, 0) -> node: (0, 1, 5).
    ZQXFXMATRIX expected = TurnZ();
    // Only b turns, so the rotation part is TurnZ's own. Had b acted before a, the unit would sit
    // in m[12] instead of m[13].
    expected.m[13] = kOne;
    expected.m[14] = 5 * kOne;
    EXPECT_EQ(expected, node->iWorldTM);
}

TEST_F(Graph3DAdjuster, ARenderResultOrANewVersionMakesTheOwnerRecompute) {
    ProbeAdjuster* p = Probe("p");
    node->Transform(0);
    p->SetTM(Move(kOne, 0, 0));
    node->Transform(0);
    EXPECT_EQ(0, node->iWorldTM.m[12]);
    p->result = 1;
    node->Transform(0);
    EXPECT_EQ(kOne, node->iWorldTM.m[12]);
    // Cleared so that the next recompute can come only from the raised iVersion.
    p->result = 0;
    p->SetTM(Move(2 * kOne, 0, 0));
    ++p->iVersion;
    node->Transform(0);
    EXPECT_EQ(2 * kOne, node->iWorldTM.m[12]);
    // The pass records the version it used, so the same number does not count as a change again.
    EXPECT_EQ(p->iVersion, p->iSeenVersion);
    node->Transform(0);
    // One visit for each of the five Transform(0) calls, including those that recompute nothing.
    EXPECT_EQ(5u, visits.size()) << "every pass visits the chain";
}

TEST_F(Graph3DAdjuster, AnAdjusterRemovingItselfOrItsNextDuringTheWalk) {
    ProbeAdjuster* a = Probe("a");
    ProbeAdjuster* b = Probe("b");
    ProbeAdjuster* c = Probe("c");
    (void)c;
    // The walk has to fetch the next adjuster before calling Render; otherwise b and c would be
    // lost once a unlinks itself.
    a->removeOnVisit = a;
    node->Transform(0);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), visits);
    visits.clear();
    b->removeOnVisit = c; // the cursor already points at c: it moves on
    node->Transform(0);
    // a left in the first pass and c is unlinked before its turn, so b alone is logged.
    EXPECT_EQ((std::vector<std::string>{"b"}), visits);
    EXPECT_EQ((std::vector<ZQX3DTMAdjuster*>{b}), Chain());
}

TEST_F(Graph3DAdjuster, ScriptObjectsAreMadeOnceAndForgetTheirAdjuster) {
    ZQX3DTMAdjuster* a = node->AddAdTMLast(ZQXString("tm"));
    ZQX3DTMAdjuster* m = node->AddAdTMLast(ZQXString("move"));
    // Argument 0 only asks for an existing script object; 1 makes it on first use and returns the
    // same one afterwards.
    EXPECT_EQ(nullptr, a->GetJSObject(0));
    // Rooted, because later script calls may run a garbage collection that moves or frees an
    // unrooted object.
    JS::RootedObject aObj(CX(), a->GetJSObject(1));
    ASSERT_NE(nullptr, aObj);
    EXPECT_EQ(aObj, a->GetJSObject(1));
    JS::RootedObject mObj(CX(), m->GetJSObject(1));
    ASSERT_NE(nullptr, mObj);
    EXPECT_EQ(a, zqxJSNativeOf<ZQX3DTMAdjuster>(aObj).get());
    EXPECT_EQ(m, zqxJSNativeOf<ZQX3DTMAdjuster>(mObj).get()) << "movers carry adjuster natives";
    EXPECT_EQ("true", EvalWith(aObj, "Object.getPrototypeOf(it) === ZQXTMAdjuster"));
    EXPECT_EQ("true", EvalWith(mObj, "Object.getPrototypeOf(it) === ZQXTMMover"));
    JS::RootedObject nodeObj(CX(), node->GetJSObject(1));
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DTMAdjuster>(nodeObj).get()) << "another class is no adjuster";
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DNode>(aObj).get());
    EXPECT_EQ(node, zqxJSNativeOf<ZQX3DNode>(nodeObj).get());
    node->RemoveAdTM(a);
    node->RemoveAdTM(m);
    // Removal dropped the chain's reference, but the rooted script objects live on; their native
    // lookup must now give null and not a dangling pointer.
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DTMAdjuster>(aObj).get());
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DTMAdjuster>(mObj).get());
}

} // namespace graph3_d_adjuster_test
