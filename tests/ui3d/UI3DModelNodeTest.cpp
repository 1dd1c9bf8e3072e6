// A model node made the engine's own way: from a script context, in the
// render environment of the page's UI environment (with the 3D hook the
// shell installs), "onLoad" set on its script object, the library's master
// cloned into it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "UIHarness.h"
#include "UITestKit.h"
#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQX3DUINode.h"
#include "ZQXGenUIEnv.h"
#include "ZQXModelWriter.h"
#include "ZQXUI3DLayer.h"

namespace {

TEST(UI3DModelNode, ANodeFromAScriptContextLoadsInThePagesRenderEnvironment) {
    UIHarness h;
    UIHarness::Options options;
    options.network = true;
    ASSERT_EQ(h.Start(options), "");
    h.env->Set3DHook(ZQXUI3DLayer::Hook());
    h.LoadApp("res://app/main.zml");
    ZQX3DEnv* pageEnv = h.env->Get3DEnv();
    ASSERT_NE(nullptr, pageEnv);

    zqxmodel::Node ship, wing;
    ship.id = 6;
    wing.id = 2;
    wing.mesh = zqxmodel::Mesh::Quad(1 << 16);
    ship.children.push_back(wing);
    const std::string url = "file://" + h.dir.Write("ship.j3d", zqxmodel::Write(ship));

    ZQX3DNode* n = ZQX3DNode::Create(h.CX(), ZQXString(url.c_str()));
    EXPECT_EQ(pageEnv, n->lpEnv);
    JS::RootedObject global(h.CX(), JS::CurrentGlobalOrNull(h.CX()));
    JS::RootedValue v(h.CX(), JS::ObjectValue(*n->GetJSObject(1)));
    ASSERT_TRUE(JS_SetProperty(h.CX(), global, "it", v));
    h.Eval("var calls = []; it.onLoad = function() { calls.push('onLoad:' + (this === it)); };");
    for (int i = 0; i < 5000 && n->iID != 6; ++i) {
        h.Engine()->Update();
        h.env->Update(); // steps the page's 3D resource library
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(6, n->iID);
    EXPECT_EQ("\"onLoad:true\"", h.Eval("calls.join()"));
    auto* uiNode = dynamic_cast<ZQX3DUINode*>(n);
    ASSERT_NE(nullptr, uiNode);
    ZQX3DNode* master = ZQX3DResStub::NodeOf(uiNode->lpResStub);
    ASSERT_NE(nullptr, master);
    ASSERT_NE(nullptr, n->FirstChild());
    EXPECT_NE(master->FirstChild(), n->FirstChild());
    EXPECT_EQ(master->FirstChild()->lpMesh, n->FirstChild()->lpMesh);

    // Configured from a description: the same environment and master.
    JS::RootedValue desc(h.CX());
    ASSERT_TRUE(h.Eval("({url: '" + url + "'})", &desc));
    ZQX3DNode* other = ZQX3DNode::CreateByCSS(h.CX(), &desc.toObject());
    EXPECT_EQ(pageEnv, other->lpEnv);
    EXPECT_EQ(uiNode->lpResStub, dynamic_cast<ZQX3DUINode*>(other)->lpResStub);
    other->Release();
    n->Release();
}

// The class functions: scripts make model nodes by URL or description, own
// their creation reference and drop it with "release"; anything else gives
// null.
TEST(UI3DModelNode, ScriptsCreateModelNodesAndReleaseTheirReference) {
    UIHarness h;
    UIHarness::Options options;
    options.network = true;
    ASSERT_EQ(h.Start(options), "");
    h.env->Set3DHook(ZQXUI3DLayer::Hook());
    h.LoadApp("res://app/main.zml");
    ASSERT_NE(nullptr, h.env->Get3DEnv());

    zqxmodel::Node ship;
    ship.id = 9;
    ship.mesh = zqxmodel::Mesh::Quad(1 << 16);
    const std::string url = "file://" + h.dir.Write("ship.j3d", zqxmodel::Write(ship));
    h.Eval("var loaded = 0; var a = ZQX3DNode.create('" + url + "');"
           "a.onLoad = function() { ++loaded; };"
           "var b = ZQX3DNode.createByCSS({url: '" + url + "'});");
    for (int i = 0; i < 5000 && h.Eval("loaded") != "1"; ++i) {
        h.Engine()->Update();
        h.env->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ("1", h.Eval("loaded"));
    JS::RootedValue a(h.CX());
    ASSERT_TRUE(h.Eval("a", &a));
    ZQX3DNode* node = zqxJSNativeOf<ZQX3DNode>(a).get();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(9, node->iID);
    EXPECT_EQ(1, node->iScriptRefs);
    EXPECT_EQ("true", h.Eval("b instanceof Object && b !== a"));

    // A second "release" finds no reference of the script's left to drop.
    ++node->iRefCount; // the test's own, so the node outlives the releases
    EXPECT_EQ(2, node->iRefCount);
    h.Eval("a.release(); a.release();");
    EXPECT_EQ(1, node->iRefCount);
    node->Release();
    h.Eval("b.release();");

    for (const char* call : {"ZQX3DNode.create()", "ZQX3DNode.create(5)", "ZQX3DNode.createByCSS('x')",
                             "ZQX3DNode.createByCSS()"})
        EXPECT_EQ("null", h.Eval(call)) << call;
}

} // namespace
