#pragma once
// HUD items in a real 3D layer on a page: the UI harness's engine with the
// 3D hook and the HUD maker the shell installs, a layer of 200 x 100 at
// (0, 0), script evaluation with `L` set to the layer, and a recording test
// item for walks and touches.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../ui3d/Layer3DFixture.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DHudShapeItem.h"
#include "ZQX3DHudTexItem.h"
#include "ZQX3DResLib.h"
#include "../graph2d/PictureFixtures.h"
#include "ZQXGL.h"
#include "ZQXModelWriter.h"

// What test items saw, in order ("a update", "b touch 1", ...).
inline std::vector<std::string>& HudLog() {
    static std::vector<std::string> log;
    return log;
}

// A plain HUD item that logs its updates, renders and touches, runs a hook
// on each, and takes touches when take is set.
class LogItem : public ZQX3DHudItem {
public:
    std::string name;
    int take = 0;
    std::function<void()> onUpdate, onTouch;

    LogItem(ZQXUI3DLayer* layer, std::string n) : ZQX3DHudItem(layer), name(std::move(n)) { iUIEvent = 1; }
    int Update() override {
        HudLog().push_back(name + " update");
        if (onUpdate) onUpdate();
        return UpdateChildren();
    }
    int Paint() override {
        HudLog().push_back(name + " paint");
        return 0;
    }
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override {
        HudLog().push_back(name + " touch " + std::to_string(pass));
        if (onTouch) onTouch();
        if (take) return 1;
        return ZQX3DHudItem::OnTouchEvent(type, x, y, extra, pass);
    }
    void Releasei() override {
        HudLog().push_back(name + " freed");
        delete this;
    }
};

// Colours go to GL as byte << 8 (255 is 0.996): within a step or two.
inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want) {
    const bool near = std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " is not near " << want;
}

class HudFixture : public Layer3DFixture {
protected:
    ZQXUI3DLayer* layer = nullptr; // held by the page

    void SetUp() override {
        Layer3DFixture::SetUp();
        HudLog().clear();
        Start();
        ZQX3DHudItem::SetMaker(&ZQX3DHudItem::MakeItem);
        layer = ScriptLayer("var L = createItemByType('3dlayer'); L.setX(0); L.setY(0); L.setW(200); L.setH(100);"
                            "UIBody.appendChild(L);",
                            "L");
        ASSERT_NE(layer, nullptr);
        h.Step();
    }
    // A test item of layer (one reference, the caller's).
    LogItem* Log(const std::string& name) { return new LogItem(layer, name); }
    // The item made from a description given as script text (one reference).
    ZQX3DHudItem* Make(const std::string& desc) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + desc + ")", &v)) << desc;
        if (!v.isObject()) return nullptr;
        JS::RootedObject d(CX(), &v.toObject());
        return ZQX3DHudItem::MakeItem(layer, CX(), d);
    }
    // A top-level item of the layer from a description (the layer holds it).
    ZQX3DHudItem* Top(const std::string& desc) {
        JS::RootedValue v(CX());
        EXPECT_TRUE(h.Eval("(" + desc + ")", &v)) << desc;
        if (!v.isObject()) return nullptr;
        JS::RootedObject d(CX(), &v.toObject());
        return layer->AddHudItem(d);
    }
    ZQX3DHudShapeItem* Shape(const std::string& desc) { return static_cast<ZQX3DHudShapeItem*>(Make(desc)); }
    // Runs the layer's HUD pass (its paint) with GL calls recorded, not drawn.
    void PaintHud(ZQXGLRecorder& rec) {
        rec.Clear();
        ZQXPoint origin(0, 0);
        layer->Paint(nullptr, origin);
    }
    // Writes the layer's 200 x 100 drawn pixels to out/name (GL only).
    void SavePixels(const std::string& name) {
        std::vector<unsigned char> rgba;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const Rgba p = h.Pixel(x, y);
                rgba.insert(rgba.end(), {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b, 255});
            }
        std::filesystem::create_directories("out");
        zqxmodel::SaveFile("out/" + name, fixtures::EncodeRgbaPng(200, 100, rgba));
    }
    // Frames until item's texture has loaded through the layer's library.
    bool TextureLoaded(ZQX3DHudTexItem* item) {
        for (int i = 0; i < 20000 && !item->lpTexture; ++i) {
            h.Step();
            layer->lp3DEnv->lpResLib->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return item->lpTexture != nullptr;
    }
    // Evaluates script with `it` set to item's script object.
    std::string EvalOn(ZQX3DHudItem* item, const std::string& script) {
        return EvalWith(item ? item->GetJSObject(1) : nullptr, script);
    }
};
