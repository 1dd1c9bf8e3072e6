#pragma once
// A running UI environment (script context, frame counter) with the render
// environment nodes and adjusters are made for, and helpers for 16.16 values.
#include <gtest/gtest.h>

#include <memory>

#include "UIHarness.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXGenUIEnv.h"
#include "ZQXTMAniCtrl.h"

const int kOne = 65536;

inline ZQXFXVECTOR Vec(int x, int y, int z) {
    return {x, y, z};
}
inline bool operator==(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline std::ostream& operator<<(std::ostream& os, const ZQXFXVECTOR& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline bool operator==(const ZQXFXMATRIX& a, const ZQXFXMATRIX& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}
inline std::ostream& operator<<(std::ostream& os, const ZQXFXMATRIX& m) {
    os << "[";
    for (int i = 0; i < 16; ++i)
        os << m.m[i] << (i == 15 ? "]" : i % 4 == 3 ? " | " : " ");
    return os;
}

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

// A 3D layer's update list as the scene graph sees it; going away, it tells
// every object still listed that it is detached.
class FakeLayer : public ZQX3DUpdateHost {
public:
    ZQX3DUpdateList list;
    int adds = 0, removes = 0;

    ~FakeLayer() { list.DetachAll(this); }
    ZQX3DUpdateLink* AddUpdate(ZQX3DLayerUpdateable* item) override {
        ++adds;
        return list.Add(item);
    }
    void RemoveUpdate(ZQX3DUpdateLink* link) override {
        ++removes;
        list.Remove(link);
    }
    int Step() { return list.Step(); }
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

// A 3D layer as the camera and node drawing see it: a size, a camera made
// with the layer, a render list and the lighting switch. Environment-map
// switches are counted.
class HostLayer : public ZQX3DLayerHost {
public:
    int w, h;
    ZQX3DCamera* camera;
    ZQX3DRenderList renderList{this};
    int lightOn = 0, envMapOn = 0, envMapOff = 0;

    HostLayer(ZQX3DEnv* env, int width = 480, int height = 320)
        : w(width), h(height), camera(ZQX3DCamera::Create(env, this)) {
        renderList.SetupBuffer(100);
    }
    ~HostLayer() { camera->Release(); }
    HostLayer(const HostLayer&) = delete;
    HostLayer& operator=(const HostLayer&) = delete;

    void Space2View(ZQXFXVECTOR& v) override { camera->Space2View(v); }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return lightOn; }
    int SetLightOn(int on) override { return lightOn = on ? 1 : 0, 0; }
    void GetLayerSize(int& width, int& height) override { width = w, height = h; }
    ZQX3DCamera* GetCamera() override { return camera; }
    ZQX3DRenderList* GetRenderList() override { return &renderList; }
    int ActiveEnvMap() override { return ++envMapOn, 0; }
    int DeactiveEnvMap() override { return ++envMapOff, 0; }
};
