#pragma once
// A running UI environment (script context, engine) with the render
// environment grounds are made for, description objects from script text,
// and script evaluation with a native's script object as `it`.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FixedOne.h"
#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQXGenUIEnv.h"

class GameFixture : public testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;

    // The harness's options; tests that load files ask for the real
    // resource library.
    virtual UIHarness::Options HarnessOptions() { return UIHarness::Options(); }

    void SetUp() override {
        ASSERT_EQ("", h.Start(HarnessOptions()));
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
    }
    void TearDown() override { env.reset(); }
    JSContext* CX() { return h.CX(); }

    // The object script text evaluates to (null when it is none).
    JSObject* Obj(const std::string& script) {
        JS::RootedValue v(CX());
        if (!h.Eval("(" + script + ")", &v) || !v.isObject()) return nullptr;
        return &v.toObject();
    }
    // Sets the global `name` to obj.
    void Global(const char* name, JSObject* obj) {
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue v(CX(), JS::ObjectOrNullValue(obj));
        ASSERT_TRUE(JS_SetProperty(CX(), global, name, v));
    }
    // Evaluates script with obj as the global `it`.
    std::string EvalWith(JSObject* it, const std::string& script) {
        Global("it", it);
        return h.Eval(script);
    }
    ZQX3DNode* Node(const ZQXFXVECTOR& pos) {
        ZQX3DNode* n = ZQX3DNode::Create(env.get());
        n->SetObjPos(pos, 0);
        n->Transform(1);
        return n;
    }
};
