#pragma once
// A running UI environment with the 3D hook the shell installs, a 3D layer
// made the way pages make it, and recording doubles of the HUD items, the
// game world and the objects of a layer's update list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FixedOne.h"
#include "UIHarness.h"
#include "ZQXJSHelper.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DUpdateList.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXJSUIItem.h"
#include "ZQXSGameEnv.h"
#include "ZQXUI3DLayer.h"

// What the doubles saw, in order ("hud a update", "game step", ...).
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// A HUD item of the description's "id"; "take" true takes every touch;
// touches reach it unless "ui_event" is 0.
class FakeHud : public ZQX3DHudItem {
public:
    static constexpr JSClass kClass = ZQXJS_CLASS("FakeHud");
    std::string id;
    int take = 0;
    int updates = 0;
    std::vector<std::vector<int>> touches; // phase, x, y, extra, order
    std::function<void()> onUpdate;
    std::function<void()> onRender;
    ZQXJSRoot iJSObj;
    JSContext* lpCX = nullptr;
    FakeHud* child = nullptr; // one reference

    explicit FakeHud(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) { iUIEvent = 1; }

    static ZQX3DHudItem* Make(ZQXUI3DLayer*, JSContext* cx, JS::HandleObject desc);
    ZQX3DHudItem* GetItemById(const ZQXString& want) override;
    int OnTouchEvent(int phase, int x, int y, int extra, int order) override {
        touches.push_back({phase, x, y, extra, order});
        Trace().push_back("hud " + id + " touch " + std::to_string(order));
        return take;
    }
    int Update() override {
        ++updates;
        Trace().push_back("hud " + id + " update");
        if (onUpdate) onUpdate();
        return 0;
    }
    int Render() override {
        Trace().push_back("hud " + id + " render");
        if (onRender) onRender();
        return 0;
    }
    JSObject* GetJSObject(int create) override;
    void Free() override {
        if (child) child->Release();
        child = nullptr;
        iJSObj.Reset();
    }
    void Releasei() override { delete this; }
};

// A game world that records its steps and paints.
class FakeGame : public ZQXSGameEnv {
public:
    static ZQXSGameEnv* Make(ZQXUI3DLayer*) {
        Trace().push_back("game made");
        return new FakeGame();
    }
    int ApplyFrom(JSContext*, JS::HandleObject) override { return 0; }
    int Update(int) override {
        Trace().push_back("game step");
        return 0;
    }
    int Render(void*) override {
        Trace().push_back("game render");
        return 0;
    }
    JSObject* GetJSObject(int) override { return nullptr; }
    int EndGroundScene() override {
        Trace().push_back("game ground end");
        return 0;
    }
    void Free() override {}
    void Releasei() override {
        Trace().push_back("game freed");
        delete this;
    }
};

// An object of a layer's update list (a mover or spark stub stands here).
class FakeMover : public ZQX3DLayerUpdateable {
public:
    std::string name;
    ZQX3DUpdateHost* layer = nullptr;
    ZQX3DUpdateLink* link = nullptr;
    std::function<void()> onUpdate;
    int steps = 0;

    explicit FakeMover(std::string n) : name(std::move(n)) {}
    ~FakeMover() override { Leave(); }
    void Join(ZQX3DUpdateHost* l) {
        layer = l;
        link = l->AddUpdate(this);
    }
    void Leave() {
        if (layer && link) layer->RemoveUpdate(link);
        layer = nullptr;
        link = nullptr;
    }
    int Update() override {
        ++steps;
        Trace().push_back(name + " step");
        if (onUpdate) onUpdate();
        return 0;
    }
    void OnLayerDetached(ZQX3DUpdateHost* l) override {
        if (l != layer) return;
        layer = nullptr;
        link = nullptr;
    }
};

inline ZQX3DHudItem* FakeHud::Make(ZQXUI3DLayer* layer, JSContext* cx, JS::HandleObject desc) {
    ZQXString type, id;
    if (zqxGetStringProperty(cx, desc, ZQXString("type"), type) != 0 || type != ZQXString("fake")) return nullptr;
    auto* item = new FakeHud(layer);
    item->lpCX = cx;
    zqxGetStringProperty(cx, desc, ZQXString("id"), id);
    item->id = Utf8(id);
    int n = 0;
    if (zqxGetInt32Property(cx, desc, ZQXString("take"), n) == 0) item->take = n;
    if (zqxGetInt32Property(cx, desc, ZQXString("ui_event"), n) == 0) item->iUIEvent = n;
    ZQXString childId;
    if (zqxGetStringProperty(cx, desc, ZQXString("child"), childId) == 0) {
        item->child = new FakeHud(layer);
        item->child->id = Utf8(childId);
        item->child->lpCX = cx;
    }
    return item;
}

inline ZQX3DHudItem* FakeHud::GetItemById(const ZQXString& want) {
    if (Utf8(want) == id) return this;
    return child ? child->GetItemById(want) : nullptr;
}

inline JSObject* FakeHud::GetJSObject(int create) {
    if (!iJSObj.Get() && create && lpCX) {
        JSContext* cx = lpCX;
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!zqxJSGetProto(cx, kClass)) zqxJSInitClass(cx, global, kClass, nullptr, nullptr);
        ZQX3DHudItem::RegisterClass(&kClass);
        if (JSObject* obj = zqxJSNewObject(cx, kClass, static_cast<ZQX3DHudItem*>(this))) iJSObj.Set(cx, obj);
    }
    return iJSObj.Get();
}

class Layer3DFixture : public ::testing::Test {
protected:
    UIHarness h;
    bool gl = false;
    int width = 320, height = 480;
    bool realResLib = false;                                // the engine's real resource library
    std::function<ZQXAudioDevice*(ZQXEngine*)> makeAudio; // the engine's audio device, or none

    void SetUp() override { Trace().clear(); }
    // Starts the engine (with GL when asked) and an empty application.
    void Start() {
        UIHarness::Options o;
        o.gl = gl;
        o.width = width;
        o.height = height;
        o.network = true;
        o.realResLib = realResLib;
        o.makeAudio = makeAudio;
        o.makeEnv = [](ZQXEngine* e) {
            auto* env = new ZQXGenUIEnv(e);
            env->Set3DHook(ZQXUI3DLayer::Hook());
            return env;
        };
        ASSERT_EQ("", h.Start(o));
        mkdir((h.dir / "res/app").c_str(), 0700);
        std::ofstream((h.dir / "res/app/main.zml").c_str()) << "var pageRan = 1;\n";
        h.LoadApp("res://app/main.zml");
    }
    void TearDown() override {
        ZQX3DHudItem::SetMaker(nullptr);
        ZQXSGameEnv::SetMaker(nullptr);
    }
    JSContext* CX() { return h.CX(); }
    // A layer made through the environment, as pages make it (one reference).
    ZQXUI3DLayer* NewLayer() {
        ZQXUIItem* item = h.env->CreateItemByType(ZQXString("3dlayer"));
        return dynamic_cast<ZQXUI3DLayer*>(item);
    }
    // Runs script, then answers the layer its variable var holds (null when
    // the script failed or var holds no layer).
    ZQXUI3DLayer* ScriptLayer(const std::string& script, const char* var) {
        JS::RootedValue v(CX());
        if (!h.Eval(script, &v) || !h.Eval(var, &v) || !v.isObject()) return nullptr;
        return dynamic_cast<ZQXUI3DLayer*>(zqxJSNativeOf<ZQXUIItem>(&v.toObject()).get());
    }
    // A HUD item of layer from a description given as script text.
    FakeHud* AddHud(ZQXUI3DLayer* layer, const std::string& desc) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + desc + ")", &v));
        JS::RootedObject d(CX(), &v.toObject());
        return static_cast<FakeHud*>(layer->AddHudItem(d));
    }
    // Applies a description given as script text.
    void Apply(ZQXUI3DLayer* layer, const std::string& desc) {
        JS::RootedValue v(CX());
        ASSERT_TRUE(h.Eval("(" + desc + ")", &v)) << desc;
        JS::RootedObject obj(CX(), &v.toObject());
        layer->ApplyFrom(obj);
    }
    // Evaluates script with `it` set to obj.
    std::string EvalWith(JSObject* it, const std::string& script) {
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        JS::RootedValue v(CX(), JS::ObjectOrNullValue(it));
        if (!JS_SetProperty(CX(), global, "it", v)) return "<set failed>";
        return h.Eval(script);
    }
};
