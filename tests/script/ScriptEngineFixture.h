#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ScriptTestContext.h"
#include "TempDir.h"
#include "ZQXGenScriptHost.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSHelper.h"

// One script and the literal text of its result.
struct Case {
    const char* script;
    const char* result;
};

// The headless application, recording what scripts asked of it.
class RecordingApp : public ZQXHeadlessApp {
public:
    std::vector<std::string> iOpened;
    void ShellExec(const ZQXString& url) override {
        iOpened.push_back(ScriptTestContext::Utf8(url));
        ZQXHeadlessApp::ShellExec(url);
    }
};

// An engine with its services and a script runtime, over folders in a
// temporary directory; Run evaluates script text and gives the result as
// the engine's literal text ("undefined" for undefined).
class ScriptEngineFixture : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    ZQXScriptServiceFactory factory;
    RecordingApp app;
    std::unique_ptr<ZQXHeadlessEngine> engine;
    JSContext* cx = nullptr;

    std::string Root() { return dir.Path(); }
    std::string Res() { return dir / "res"; }
    std::string Widgets() { return dir / "res/uwp"; }

    void SetUp() override {
        for (const char* sub : {"res", "save", "cache", "temp", "Plugin"})
            mkdir((dir / sub).c_str(), 0700);
        BeforeEngine();
        engine.reset(new ZQXHeadlessEngine(&factory, &app));
        ASSERT_EQ(0, engine->InitEngine(ZQXString(Root().c_str()), ZQXString(Res().c_str()),
                                        ZQXString((dir / "save").c_str()), ZQXString((dir / "cache").c_str()),
                                        ZQXString((dir / "temp").c_str()), ZQXString()));
        Restart();
    }
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
    }
    // Files a test needs before the engine starts.
    virtual void BeforeEngine() {}

    void Restart() {
        ASSERT_EQ(0, engine->InitJSEngine(4194304));
        cx = engine->GetJSCX();
        ASSERT_NE(nullptr, cx);
    }

    // Sets an engine property (a limit) and starts a runtime that reads it.
    void SetPropertyAndRestart(const char* name, const std::string& value) {
        ZQXString* text = new ZQXString(value.c_str());
        engine->SetProperty(ZQXString(name), text);
        text->Release();
        Restart();
    }
    // Evaluates as the engine does: one watched script entry, whose promise
    // jobs run as it ends. The result's literal text, or "<stopped>" when it
    // failed.
    std::string Entry(const std::string& text, const char* file = "page.js") {
        JS::RootedValue v(cx);
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (zqxJSEvaluate(cx, global, ZQXString(text.c_str()), file, 1, &v) != 0) return "<stopped>";
        ZQXString out;
        zqxToJASON(cx, v, out);
        return ScriptTestContext::Utf8(out);
    }

    bool Eval(const std::string& text, JS::MutableHandleValue out) { return zqxTestEvaluate(cx, text, out); }
    std::string Run(const std::string& text) {
        JS::RootedValue v(cx);
        if (!Eval(text, &v)) return "<error>";
        if (v.isUndefined()) return "undefined";
        ZQXString out;
        zqxToJASON(cx, v, out);
        return ScriptTestContext::Utf8(out);
    }
    void GC() {
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    }
};
