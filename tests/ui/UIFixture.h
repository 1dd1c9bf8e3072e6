#pragma once
// A running UI environment with a TestPage as the root of a fresh
// application, drawing on a RecordingCanvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIHarness.h"
#include "ZQXDebug.h"
#include "ZQXUIDiv.h"
#include "ZQXLogCapture.h"

class UIFixture : public ::testing::Test {
protected:
    UIHarness h;
    TestPage* root = nullptr;
    std::vector<std::string> painted;

    void SetUp() override { Begin(UIHarness::Options()); }
    void Begin(const UIHarness::Options& options) {
        const std::string error = h.Start(options);
        ASSERT_EQ("", error);
        root = new TestPage(h.env);
        root->name = "root";
        root->log = &painted;
        root->base = ZQXString("res://app");
        h.LoadApp("res://app/main.zml", root);
        root->SetSize(options.width, options.height);
        TestItem::log = &painted;
    }
    // Begin on the headless OpenGL ES canvas of that size, for pixel tests.
    void BeginGL(int width, int height) {
        UIHarness::Options o;
        o.gl = true;
        o.width = width;
        o.height = height;
        Begin(o);
    }
    void TearDown() override { TestItem::log = nullptr; }

    ZQXGenUIEnv* Env() { return h.env; }
    JSContext* CX() { return h.CX(); }

    // A new item with one reference, which the caller hands on or releases.
    TestItem* Item(const std::string& name, int x = 0, int y = 0, int w = 10, int h_ = 10) {
        TestItem* it = new TestItem(h.env, name);
        it->iAutoX = it->iAutoY = 0;
        it->SetPos(x, y);
        it->SetSize(w, h_);
        return it;
    }
    // Appends child to father and drops the creation reference.
    template <class T> T* Add(ZQXUIItem* father, T* child) {
        EXPECT_EQ(0, father->AppendChild(child));
        child->Release();
        return child;
    }
    ZQXUIDiv* Div() { return ZQXUIDiv::Create(h.env); }
    // A plain script object from literal text.
    JSObject* Obj(const std::string& literal) {
        JS::RootedValue v(CX());
        if (!h.Eval("(" + literal + ")", &v) || !v.isObject()) return nullptr;
        return &v.toObject();
    }
};
