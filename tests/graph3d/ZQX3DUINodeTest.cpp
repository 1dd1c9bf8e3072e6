// Nodes loaded by URL through the render environment's real 3D resource
// library: files and http models, one master per URL cloned into every
// node, "onLoad", "onLoadError" and the owner's callbacks, replaced
// requests, the placeholder of configured nodes, and handlers that release
// the node.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../network/ScriptedServer.h"
#include "ResLibPump.h"
#include "Scene3DFixture.h"
#include "UITestKit.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DResLib.h"
#include "ZQX3DSkinNode.h"
#include "ZQX3DUINode.h"
#include "ZQXModelWriter.h"

namespace zqx3_dui_node_test {

// Writes or serves small models, loads them with LoadFmURL or ApplyFrom, and checks what the node,
// its owner and its script handlers receive. A test starts the load, may then install script
// handlers, and pumps until the OwnerSpy log or the node itself shows the result. This order works
// because callbacks are expected only while pumping, not inside LoadFmURL. Setting release makes
// the spy drop that node's reference from inside its own callback. The fixture's NewNode records
// nodes that TearDown releases before the environment goes.
class OwnerSpy : public ZQX3DNodeOwner {
public:
    // Entries stay in arrival order. Most tests use the log twice: as the condition that ends the
    // pump and as the result to compare.
    std::vector<std::string> log;
    ZQX3DNode* release = nullptr; // released when it has loaded
    int OnNodeLoaded(ZQX3DNode* node) override {
        log.push_back("loaded:" + std::to_string(node->iID));
        // The pointer is cleared before Release, so the spy keeps no pointer to a node that may be
        // gone, and a test can read null as proof that this branch ran.
        if (node == release) {
            release = nullptr;
            node->Release();
        }
        return 0;
    }
    int OnNodeLoadError(ZQX3DNode*) override {
        log.push_back("error");
        return 0;
    }
};

// A ship (id 1) with a wing child (id 2) carrying a mesh, a material and an
// animation.
zqxmodel::Node Ship(int id = 1) {
    zqxmodel::Node root;
    root.id = id;
    zqxmodel::Node wing;
    wing.id = 2;
    wing.position = {zqxmodel::Vec{1 << 16, 0, 0}};
    wing.mesh = zqxmodel::Mesh::Quad(1 << 16);
    wing.material = zqxmodel::Material{};
    wing.material->texture = "wing.png";
    wing.animation = zqxmodel::Animation{};
    wing.animation->keys = {zqxmodel::Key::Moved({0, 0, 0}), zqxmodel::Key::Moved({0, 0, 2 << 16})};
    // Three frames from key 0 to key 1 put the wing at z 0, 1.0 and 2.0 in 16.16 fixed point.
    wing.animation->Blend(0, 1, 3);
    root.children.push_back(wing);
    return root;
}

std::string Answer(const std::string& body) {
    // The body may hold zero bytes. Its length comes from size() and it is appended as a
    // std::string, so nothing is cut at the first zero.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class UINodeTest : public testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;
    OwnerSpy owner;
    // One reference per entry, given up in TearDown. A node that is released elsewhere must not be
    // listed here, or it would be released twice.
    std::vector<ZQX3DNode*> nodes;

    void SetUp() override {
        UIHarness::Options options;
        options.network = true;
        ASSERT_EQ(h.Start(options), "");
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
    }
    void TearDown() override {
        for (ZQX3DNode* n : nodes)
            n->Release();
        env.reset();
    }
    JSContext* CX() { return h.CX(); }
    std::string FileURL(const std::string& name, const std::string& bytes) {
        return "file://" + h.dir.Write(name, bytes);
    }
    // Pass null for a node whose loading should not reach the log.
    ZQX3DUINode* NewNode(ZQX3DNodeOwner* who) {
        ZQX3DUINode* n = ZQX3DUINode::Create(env.get(), who);
        nodes.push_back(n);
        return n;
    }
    // Callers assert on the result, so the checks after the pump run only when the condition was
    // really met.
    bool PumpUntil(const std::function<bool()>& done) { return PumpResLib(h, env.get(), done); }
    // Sets script handlers on the node's script object that count in the
    // global "calls".
    void Listen(ZQX3DNode* n) {
        // The global and the value are rooted because the engine calls below can collect garbage,
        // which may move or free objects held by bare pointers.
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue v(CX(), JS::ObjectValue(*n->GetJSObject(1)));
        ASSERT_TRUE(JS_SetProperty(CX(), global, "it", v));
        // The handlers look up the globals "it" and "calls" when they run, so only one node can be
        // listened to at a time. "onLoad:true" means the handler ran with the node's own script
        // object as "this".
        h.Eval("var calls = []; it.onLoad = function() { calls.push('onLoad:' + (this === it)); };"
               "it.onLoadError = function() { calls.push('onLoadError'); };");
    }
};

TEST_F(UINodeTest, AFileModelArrivesAsACopyOfTheSharedMaster) {
    const std::string url = FileURL("ship.j3d", zqxmodel::Write(Ship()));
    ZQX3DUINode* a = NewNode(&owner);
    ZQXFXMATRIX place = ZQX3DMath::TranslateMatrix({0, 5 << 16, 0});
    // The placement is set before the load so that the checks below show whether the arriving
    // model overwrote it.
    a->SetOffsetTM(place, 1);
    EXPECT_EQ(0, a->LoadFmURL(ZQXString(url.c_str())));
    Listen(a); // a new URL empties the node, its script object too
    EXPECT_EQ(url, Utf8(a->sName));
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    EXPECT_EQ(owner.log, std::vector<std::string>{"loaded:1"});
    // Eval hands back a string result with its quotes, so the expected text has to include them.
    EXPECT_EQ("\"onLoad:true\"", h.Eval("calls.join()"));

    // The stub still leads to the master after the load, which lets the copy be compared with its
    // source.
    ZQX3DNode* master = ZQX3DResStub::NodeOf(a->lpResStub);
    ASSERT_NE(nullptr, master);
    ZQX3DNode* wing = a->FirstChild();
    ASSERT_NE(nullptr, wing);
    EXPECT_NE(master->FirstChild(), wing); // the tree is the node's own
    EXPECT_EQ(master->FirstChild()->lpMesh, wing->lpMesh); // the parts are shared
    EXPECT_EQ(master->FirstChild()->lpMtl, wing->lpMtl);
    EXPECT_EQ(master->FirstChild()->lpAniCtrl, wing->lpAniCtrl);
    // The model names its texture just "wing.png". The expected URL is the model's URL up to its
    // last slash with that name added.
    EXPECT_EQ(std::string(url).substr(0, url.rfind('/')) + "/wing.png", Utf8(wing->lpMtl->iTexURL));
    // The local placement survived; the wing sits 1.0 along x from it.
    EXPECT_EQ(1 << 16, wing->iWorldTM.m[12]);
    EXPECT_EQ(5 << 16, wing->iWorldTM.m[13]);
    // Frames play on the copy without touching the master.
    a->SetAniFrame(2 << 16, 1);
    // Frame 2 is the last of the three blended frames, so the wing has the second key's full z
    // move of 2.0.
    EXPECT_EQ(2 << 16, wing->iWorldTM.m[14]);
    EXPECT_EQ(0, master->FirstChild()->iWorldTM.m[14]);
}

TEST_F(UINodeTest, TheSameURLMakesOneRequest) {
    ScriptedServer server;
    server.Add({ScriptedServer::Send(Answer(zqxmodel::Write(Ship(7))))});
    const std::string url = server.URL("/models/ship.j3d");
    ZQX3DUINode* a = NewNode(&owner);
    ZQX3DUINode* b = NewNode(&owner);
    a->LoadFmURL(ZQXString(url.c_str()));
    ZQXResStub* first = a->lpResStub;
    a->LoadFmURL(ZQXString(url.c_str())); // the same URL again changes nothing
    EXPECT_EQ(first, a->lpResStub);
    b->LoadFmURL(ZQXString(url.c_str()));
    // Nothing has been pumped yet, so b joins the stub before either node has heard of a load.
    EXPECT_EQ(first, b->lpResStub);
    // Both nodes report to the same owner, so the wait is for two entries rather than for the
    // first.
    ASSERT_TRUE(PumpUntil([&] { return owner.log.size() == 2; }));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"loaded:7", "loaded:7"}));
    EXPECT_EQ(1, server.Requests());
    // The texture is named in the model's folder on the server.
    EXPECT_EQ(server.URL("/models/wing.png"), Utf8(a->FirstChild()->lpMtl->iTexURL));
    EXPECT_NE(a->FirstChild(), b->FirstChild());
    EXPECT_EQ(a->FirstChild()->lpMesh, b->FirstChild()->lpMesh);
}

TEST_F(UINodeTest, AnswersToAReplacedRequestAreIgnored) {
    // The ids 3 and 4 tell the two files apart in the log.
    const std::string first = FileURL("first.j3d", zqxmodel::Write(Ship(3)));
    const std::string second = FileURL("second.j3d", zqxmodel::Write(Ship(4)));
    ZQX3DUINode* n = NewNode(&owner);
    n->LoadFmURL(ZQXString(first.c_str()));
    n->LoadFmURL(ZQXString(second.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    // Let the first file's answer arrive as well, if it is coming.
    ZQX3DUINode* other = NewNode(nullptr);
    // This node has no owner, so its own load adds nothing to the log, and a "loaded:3" entry
    // could come only from n.
    other->LoadFmURL(ZQXString(first.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return other->FirstChild() != nullptr; }));
    EXPECT_EQ(owner.log, std::vector<std::string>{"loaded:4"});
    EXPECT_EQ(4, n->iID);
}

TEST_F(UINodeTest, AMissingModelTellsTheOwnerThenTheScript) {
    ZQX3DUINode* n = NewNode(&owner);
    // The / operator binds tighter than +, so the file name joins the directory before the scheme
    // goes in front.
    n->LoadFmURL(ZQXString(("file://" + h.dir / "none.j3d").c_str()));
    Listen(n);
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    EXPECT_EQ(owner.log, std::vector<std::string>{"error"});
    EXPECT_EQ("\"onLoadError\"", h.Eval("calls.join()"));
    EXPECT_EQ(nullptr, n->FirstChild());
}

TEST_F(UINodeTest, AnEmptyURLRequestsNothing) {
    ZQX3DUINode* n = NewNode(&owner);
    n->LoadFmURL(ZQXString("file:///x.j3d"));
    EXPECT_NE(nullptr, n->lpResStub);
    // An empty URL counts as success: it returns 0, and the stub and name of the earlier request
    // are dropped.
    EXPECT_EQ(0, n->LoadFmURL(ZQXString()));
    EXPECT_EQ(nullptr, n->lpResStub);
    EXPECT_EQ(0, n->sName.Len());
    // There is no event to wait for, so a fixed number of rounds gives a callback from the dropped
    // request the chance to show up.
    for (int i = 0; i < 20; ++i) {
        h.Engine()->Update();
        env->lpResLib->Update();
    }
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(UINodeTest, AConfiguredNodeWithoutURLHearsBackThroughThePlaceholder) {
    ZQX3DUINode* n = NewNode(&owner);
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({id: 5, onLoad: function() { calls.push('placeholder'); }})", &v));
    // The handler looks up "calls" only when it runs, so the array may be created after the
    // handler but must exist before the pump.
    h.Eval("var calls = [];");
    JS::RootedObject desc(CX(), &v.toObject());
    EXPECT_EQ(0, n->ApplyFrom(CX(), desc));
    // Without a url key the node takes this placeholder as its URL, so the owner and the script
    // still hear of a load.
    EXPECT_EQ("fake://fake", Utf8(n->sName));
    EXPECT_EQ(5, n->iID);
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    // The placeholder's load leaves the configured id 5 in place, whereas a real model brings its
    // own id.
    EXPECT_EQ(owner.log, std::vector<std::string>{"loaded:5"});
    EXPECT_EQ("\"placeholder\"", h.Eval("calls.join()"));
}

TEST_F(UINodeTest, AConfiguredURLReplacesTheKeysReadBeforeItButKeepsThePlacement) {
    const std::string url = FileURL("ship.j3d", zqxmodel::Write(Ship(8)));
    ZQX3DUINode* n = NewNode(&owner);
    JS::RootedValue v(CX());
    // In this description id and flags come before url, offsetTM and items after it. The offset is
    // given in plain numbers, so the 3 in element 12 becomes 3 << 16.
    ASSERT_TRUE(h.Eval("({id: 5, flags: 4, url: '" + url + "', offsetTM: [1,0,0,0, 0,1,0,0, 0,0,1,0, 3,0,0,1]," +
                           " items: [{id: 6}]})",
                       &v));
    JS::RootedObject desc(CX(), &v.toObject());
    EXPECT_EQ(0, n->ApplyFrom(CX(), desc));
    // Neither the id 5 listed before url nor the child listed after it is on the node while the
    // model is still awaited.
    EXPECT_EQ(0, n->iID);
    EXPECT_EQ(nullptr, n->FirstChild());
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    // The id and the child now come from the model, but the x move of 3.0 still comes from the
    // description.
    EXPECT_EQ(8, n->iID);
    EXPECT_EQ(3 << 16, n->iWorldTM.m[12]);
    ASSERT_NE(nullptr, n->FirstChild());
    EXPECT_EQ(2, n->FirstChild()->iID);
}

TEST_F(UINodeTest, ItemsWithAURLBecomeLoadedChildren) {
    const std::string url = FileURL("ship.j3d", zqxmodel::Write(Ship(9)));
    ZQX3DNode* father = ZQX3DNode::Create(env.get());
    nodes.push_back(father);
    JS::RootedValue v(CX());
    ASSERT_TRUE(h.Eval("({items: [{url: '" + url + "'}, {id: 3}]})", &v));
    JS::RootedObject desc(CX(), &v.toObject());
    EXPECT_EQ(0, father->ApplyFrom(CX(), desc));
    // The cast succeeds only if the item with a url was created as a URL node, although its father
    // is a plain node.
    auto* loaded = dynamic_cast<ZQX3DUINode*>(father->FirstChild());
    ASSERT_NE(nullptr, loaded);
    // The test passes its owner to neither node, so the wait watches for the model's id instead of
    // a log entry.
    ASSERT_TRUE(PumpUntil([&] { return loaded->iID == 9; }));
    EXPECT_EQ(3, loaded->GetNextItem()->iID);
}

TEST_F(UINodeTest, AnOwnerThatReleasesTheNodeWhenToldLeavesNothingBehind) {
    const std::string url = FileURL("ship.j3d", zqxmodel::Write(Ship()));
    // Created without NewNode because the owner's callback gives up this reference. A release in
    // TearDown would be one too many.
    ZQX3DUINode* n = ZQX3DUINode::Create(env.get(), &owner);
    owner.release = n;
    n->LoadFmURL(ZQXString(url.c_str()));
    Listen(n);
    ASSERT_TRUE(PumpUntil([&] { return !owner.log.empty(); }));
    EXPECT_EQ(nullptr, owner.release);
    // The script handler is still called exactly once with the right "this", although the owner's
    // callback drops the test's reference.
    EXPECT_EQ("\"onLoad:true\"", h.Eval("calls.join()"));
}

TEST_F(UINodeTest, ASkinnedCopyFollowsItsOwnBones) {
    zqxmodel::Node model;
    model.id = 1;
    zqxmodel::Node bone, skin;
    bone.id = 2;
    skin.id = 3;
    skin.skinned = true;
    skin.mesh = zqxmodel::Mesh::Quad(1 << 16);
    // The bone names its node by id 2, while each weight names the bone by its index 0, so every
    // vertex follows that single bone.
    skin.bones = {zqxmodel::Bone(2)};
    skin.weights = {zqxmodel::Weight::First(0), zqxmodel::Weight::First(0), zqxmodel::Weight::First(0),
                    zqxmodel::Weight::First(0)};
    model.children = {bone, skin};
    const std::string url = FileURL("skin.j3d", zqxmodel::Write(model));
    ZQX3DUINode* a = NewNode(&owner);
    ZQX3DUINode* b = NewNode(&owner);
    a->LoadFmURL(ZQXString(url.c_str()));
    b->LoadFmURL(ZQXString(url.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return owner.log.size() == 2; }));
    auto* skinA = dynamic_cast<ZQX3DSkinNode*>(a->FindNode(3));
    auto* skinB = dynamic_cast<ZQX3DSkinNode*>(b->FindNode(3));
    ASSERT_NE(nullptr, skinA);
    ASSERT_NE(nullptr, skinB);
    // Each copy's bone must be bound to node 2 of its own tree. A binding left on the master or on
    // the other copy would make the skins move together.
    EXPECT_EQ(a->FindNode(2), skinA->iBones[0]->BoundNode());
    EXPECT_EQ(b->FindNode(2), skinB->iBones[0]->BoundNode());
    EXPECT_EQ(skinA->lpSkinMesh->lpSrcMesh, skinB->lpSkinMesh->lpSrcMesh); // shared bind pose
    // The skinned vertices are written per node, so each copy needs its own skin mesh over the
    // shared source.
    EXPECT_NE(skinA->lpSkinMesh, skinB->lpSkinMesh);
    ZQXFXMATRIX tm = ZQX3DMath::TranslateMatrix({0, 0, 1 << 16});
    a->FindNode(2)->SetOffsetTM(tm, 1);
    // Both skins are recomputed after only a's bone has moved by 1.0 along z, so vertex 2 has to
    // move in a and stay at 0 in b.
    skinA->UpdateSkin();
    skinB->UpdateSkin();
    EXPECT_EQ(1 << 16, skinA->lpSkinMesh->iVertices[2].z);
    EXPECT_EQ(0, skinB->lpSkinMesh->iVertices[2].z);
}

} // namespace zqx3_dui_node_test
