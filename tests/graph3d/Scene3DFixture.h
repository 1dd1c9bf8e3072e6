#pragma once
// A running UI environment (script context, frame counter) with the render
// environment nodes and adjusters are made for, and helpers for 16.16 values.
#include <gtest/gtest.h>

#include <memory>

#include "FakeLayer.h"
#include "Fixed3D.h"
#include "HostLayer.h"
#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXGenUIEnv.h"
#include "ZQXTMAniCtrl.h"

class Scene3DFixture : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;

    void SetUp() override {
        ASSERT_EQ("", h.Start());
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
    }
    JSContext* CX() { return h.CX(); }
    ZQX3DNode* Node(int id = 0) {
        ZQX3DNode* n = ZQX3DNode::Create(env.get());
        n->iID = id;
        return n;
    }
    // Appends child under father and drops the creation reference.
    ZQX3DNode* Add(ZQX3DNode* father, ZQX3DNode* child) {
        EXPECT_EQ(0, father->AppendChild(child, child->iObjTM));
        child->Release();
        return child;
    }
    // Evaluates script with the script object of a native as `it`.
    std::string EvalWith(JSObject* it, const std::string& script) {
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue v(CX(), JS::ObjectOrNullValue(it));
        if (!JS_SetProperty(CX(), global, "it", v)) return "<set failed>";
        return h.Eval(script);
    }
    // One UI frame: the frame counter movers step by.
    void UIFrame() { h.env->Update(); }
};

// A controller that counts the frames multiplied in and moves the point by
// (frame, 0, 0).
class CountingAniCtrl : public ZQXTMAniCtrlBase {
public:
    int calls = 0;
    int range = 10;
    int GetAniRange() override { return range; }
    int MultFrameTM(int frame, ZQXFXMATRIX& tm) override {
        ++calls;
        tm.m[12] += frame;
        return 0;
    }
    void Free() override {}
    void Releasei() override { delete this; }
};

