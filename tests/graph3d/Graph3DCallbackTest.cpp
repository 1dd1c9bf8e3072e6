// Script handlers that release their caller, and 3D layers that go away
// before the objects on their update list: nothing may touch freed memory
// (the sanitizer build checks the frees).
#include "Scene3DFixture.h"
#include "ZQXJSConvert.h"

namespace {

class Graph3DCallback;
Graph3DCallback* gTest = nullptr;

class Graph3DCallback : public Scene3DFixture {
protected:
    ZQX3DNode* node = nullptr;
    std::vector<ZQX3DTMMover*> drop; // removed from node by dropMover()
    std::vector<std::string> log;

    void SetUp() override {
        Scene3DFixture::SetUp();
        gTest = this;
        node = Node(1);
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "dropMover", &DropMover, 0, 0));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "dropNode", &DropNode, 0, 0));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "note", &Note, 1, 0));
        ASSERT_TRUE(JS_DefineFunction(CX(), global, "hasNode", &HasNode, 1, 0));
    }
    void TearDown() override {
        if (node) node->Release();
        gTest = nullptr;
    }
    // Removes the movers listed in drop from node (the chain's reference).
    static bool DropMover(JSContext*, unsigned argc, JS::Value* vp) {
        zqxJSArgs(argc, vp);
        for (ZQX3DTMMover* m : gTest->drop)
            gTest->node->RemoveAdTM(m);
        gTest->drop.clear();
        return true;
    }
    // Drops the test's reference on node, often its last.
    static bool DropNode(JSContext*, unsigned argc, JS::Value* vp) {
        zqxJSArgs(argc, vp);
        ZQX3DNode* n = gTest->node;
        gTest->node = nullptr;
        if (n) n->Release();
        return true;
    }
    // Logs its argument as text.
    static bool Note(JSContext* cx, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        ZQXString text;
        JS::RootedValue v(cx, args.get(0));
        zqxJSVAL2String(cx, v, text);
        gTest->log.push_back(Utf8(text));
        return true;
    }
    // Whether its argument is a script object whose node natives reach.
    static bool HasNode(JSContext*, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        args.rval().setBoolean(zqxJSNativeOf<ZQX3DNode>(args.get(0)) != nullptr);
        return true;
    }
    ZQX3DTMMover* AddMover(const char* handler) {
        ZQX3DTMMover* m = static_cast<ZQX3DTMMover*>(node->AddAdTMLast(ZQXString("move")));
        EvalWith(m->GetJSObject(1), std::string("it.onAniDone = function () { ") + handler + " };");
        return m;
    }
};

TEST_F(Graph3DCallback, AMoverRemovedByItsOwnHandlerDuringTheLayerStep) {
    FakeLayer layer;
    ZQX3DTMMover* first = AddMover("note('first'); dropMover();");
    ZQX3DTMMover* second = AddMover("note('second');");
    first->SetUpdate(1, &layer);
    second->SetUpdate(1, &layer);
    drop = {first};
    first->StartAni(3, Vec(kOne, 0, 0), 1);
    second->StartAni(3, Vec(kOne, 0, 0), 1);
    EXPECT_EQ(2, layer.Step());
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    EXPECT_EQ(second, node->GetFirstAdTM());
    EXPECT_EQ(nullptr, second->GetNext());
    EXPECT_EQ(1, layer.list.Num()) << "the freed mover left the list";
    EXPECT_EQ(1, layer.removes);
}

TEST_F(Graph3DCallback, AnUnregisteredMoverRemovedByItsHandlerDuringTheTransform) {
    ZQX3DTMMover* m = AddMover("dropMover();");
    ZQX3DTMMover* next = AddMover("");
    drop = {m};
    m->StartAni(3, Vec(kOne, 0, 0), 1);
    next->StartAni(3, Vec(2 * kOne, 0, 0), 1);
    UIFrame();
    node->Transform(0);
    EXPECT_EQ(next, node->GetFirstAdTM());
    EXPECT_EQ(2 * kOne, next->iCurValue.x) << "the walk went on to the next adjuster";
    EXPECT_EQ(2 * kOne, node->iWorldTM.m[12]);
}

TEST_F(Graph3DCallback, AHandlerThatReleasesTheNodeDuringItsTransform) {
    ZQX3DNode* child = Add(node, Node(2));
    (void)child;
    EvalWith(node->GetJSObject(1), "it.onFree = function () { note('freed'); };");
    ZQX3DTMMover* m = AddMover("dropNode(); note('after');");
    m->StartAni(3, Vec(kOne, 0, 0), 1);
    UIFrame();
    ZQX3DNode* n = node;
    n->Transform(0); // the node goes away when the pass is done with it
    EXPECT_EQ(nullptr, node);
    EXPECT_EQ((std::vector<std::string>{"after", "freed"}), log);
}

TEST_F(Graph3DCallback, OnFreeRunsOnceAndTheScriptObjectForgetsTheNode) {
    JS::RootedObject obj(CX(), node->GetJSObject(1));
    EvalWith(obj, "it.onFree = function () { note(this === it && hasNode(this) ? 'self' : 'other'); };");
    // Freed while still held: the node stays whole through its handler.
    ++node->iRefCount;
    node->Free();
    EXPECT_EQ((std::vector<std::string>{"self"}), log);
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DNode>(obj).get());
    EXPECT_EQ(nullptr, node->GetJSObject(0));
    node->Release();
    EXPECT_EQ(1u, log.size()) << "the script object was let go: no second call";

    JS::RootedObject second(CX(), node->GetJSObject(1));
    EvalWith(second, "it.onFree = function () { note(hasNode(this) ? 'reached' : 'cut off'); };");
    EXPECT_NE(nullptr, zqxJSNativeOf<ZQX3DNode>(second).get());
    ZQX3DNode* last = node;
    node = nullptr;
    last->Release(); // the last reference: the handler reaches no half-freed node
    EXPECT_EQ((std::vector<std::string>{"self", "cut off"}), log);
    EXPECT_EQ(nullptr, zqxJSNativeOf<ZQX3DNode>(second).get());
}

TEST_F(Graph3DCallback, ALayerThatGoesFirstDetachesItsMovers) {
    ZQX3DTMMover* m = AddMover("");
    auto layer = std::make_unique<FakeLayer>();
    EXPECT_EQ(0, m->SetUpdate(1, layer.get()));
    EXPECT_EQ(1, m->GetUpdate());
    layer.reset();
    EXPECT_EQ(0, m->GetUpdate());
    EXPECT_EQ(nullptr, m->lpLayer);
    EXPECT_EQ(nullptr, m->lpUpdateLink);
    // Unregistered now, it steps from its owner's transform again.
    m->StartAni(3, Vec(kOne, 0, 0), 1);
    UIFrame();
    node->Transform(0);
    EXPECT_EQ(kOne, m->iCurValue.x);
    node->RemoveAdTM(m); // its Free hands no link back to the gone layer
}

TEST_F(Graph3DCallback, SetUpdateKeepsItsFirstLayerAndRegistersOnce) {
    FakeLayer a, b;
    ZQX3DTMMover* m = AddMover("");
    EXPECT_EQ(-1, m->SetUpdate(1, nullptr)) << "no layer yet";
    EXPECT_EQ(0, m->GetUpdate());
    EXPECT_EQ(0, m->SetUpdate(1, &a));
    EXPECT_EQ(0, m->SetUpdate(2, &a)) << "any non-zero flag is the same flag";
    EXPECT_EQ(1, a.adds);
    EXPECT_EQ(0, m->SetUpdate(0, nullptr));
    EXPECT_EQ(1, a.removes);
    EXPECT_EQ(0, m->SetUpdate(1, &b));
    EXPECT_EQ(0, b.adds) << "the first layer stays";
    EXPECT_EQ(2, a.adds);
    node->RemoveAdTM(m);
    EXPECT_EQ(2, a.removes) << "freeing a registered mover takes it off";
    EXPECT_EQ(0, a.list.Num());
}

// Plain list clients for the update list itself.
struct Client : public ZQX3DLayerUpdateable {
    std::vector<std::string>* log;
    std::string name;
    ZQX3DUpdateList* list = nullptr;
    ZQX3DUpdateLink* link = nullptr;
    ZQX3DUpdateLink** removeOnUpdate = nullptr;
    Client(std::vector<std::string>* l, const char* n) : log(l), name(n) {}
    int Update() override {
        log->push_back(name);
        if (removeOnUpdate) list->Remove(*removeOnUpdate);
        return 0;
    }
    void OnLayerDetached(ZQX3DUpdateHost*) override {
        log->push_back(name + " detached");
        link = nullptr;
    }
};

TEST(Graph3DUpdateList, StepsInOrderSurvivesRemovalsAndTellsEachClientAtTeardown) {
    std::vector<std::string> log;
    ZQX3DUpdateList list;
    Client a(&log, "a"), b(&log, "b"), c(&log, "c");
    for (Client* x : {&a, &b, &c}) {
        x->list = &list;
        x->link = list.Add(x);
    }
    a.removeOnUpdate = &b.link; // a takes b out before the walk reaches it
    EXPECT_EQ(2, list.Step());
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), log);
    EXPECT_EQ(2, list.Num());
    log.clear();
    a.removeOnUpdate = nullptr;
    c.removeOnUpdate = &c.link; // c takes itself out
    list.Step();
    EXPECT_EQ(1, list.Num());
    b.link = list.Add(&b); // a recycled link
    log.clear();
    list.DetachAll(nullptr);
    EXPECT_EQ((std::vector<std::string>{"a detached", "b detached"}), log);
    EXPECT_EQ(0, list.Num());
    EXPECT_EQ(0, list.Step());
}

} // namespace
