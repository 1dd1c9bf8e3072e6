#pragma once
// A platform engine with the store and tilt services, its store resolving
// payments on a test thread that stands for the main thread, and script
// evaluation in its runtime.
#include "ShellFakes.h"

#include <jsapi.h>
#include <js/GCAPI.h>
#include <js/JSON.h>

#include "TaskThread.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXPhoneExtras.h"

class PhoneFixture : public ::testing::Test {
protected:
    static TaskThread* gMain;
    static ZQXEngineiPhoneExtras* MakeExtras(ZQXEngineiPhone* engine) {
        return new ZQXPhoneExtras(engine, gMain->Poster());
    }

    void SetUp() override {
        gMain = &main;
        ZQXEngineiPhone::SetExtrasMaker(&MakeExtras);
        WriteFixtureBundle(dir, "1");
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        engine.reset(new ZQXEngineiPhone(app, &factory));
        engine->InitEngine(Z(dir / "bundle"), Z(dir / "bundle/res"), Z(dir / "home/save"), Z(dir / "home/cache"),
                           Z(dir / "home/temp"), ZQXString());
        engine->InitJSEngine(4194304);
        extras = dynamic_cast<ZQXPhoneExtras*>(engine->Extras());
        ASSERT_NE(extras, nullptr);
        log.Clear();
    }
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
        ZQXEngineiPhone::SetExtrasMaker(nullptr);
        PlatformStore::EnableScripted(nullptr);
        gMain = nullptr;
    }

    JSContext* Cx() { return engine->GetJSCX(); }

    // Runs script text; the result as JSON text (strings as plain text).
    std::string Eval(const std::string& text) {
        JSContext* cx = Cx();
        JS::RootedObject global(cx, engine->GetJSGlobalObj());
        JS::RootedValue v(cx);
        if (zqxJSEvaluate(cx, global, ZQXFromUtf8(text), "test.js", 1, &v) != 0) return "<error>";
        if (v.isString()) {
            ZQXString s;
            zqxJSVAL2String(cx, v, s);
            return ZQXToUtf8(s);
        }
        if (v.isUndefined()) return "undefined";
        std::u16string json;
        auto append = [](const char16_t* buf, uint32_t len, void* data) {
            static_cast<std::u16string*>(data)->append(buf, len);
            return true;
        };
        if (!JS_Stringify(cx, &v, nullptr, JS::NullHandleValue, append, &json)) {
            zqxJSReportPending(cx);
            return "<error>";
        }
        return std::string(json.begin(), json.end()); // the tests' texts are ASCII
    }
    void GC() {
        JS::PrepareForFullGC(Cx());
        JS::NonIncrementalGC(Cx(), JS::GCOptions::Shrink, JS::GCReason::API);
    }
    // One engine frame; the calls the UI environment saw, keys and pens only.
    std::vector<std::string> Frame() {
        log.Clear();
        engine->Update();
        std::vector<std::string> events;
        for (const std::string& c : log.iCalls)
            if (c.compare(0, 3, "ui.") != 0) events.push_back(c);
        return events;
    }
    // The record file's bytes.
    std::string Record() { return TempDir::Read(dir / "home/save/security/list.dat"); }

    TaskThread main;
    TempDir dir;
    ShellLog log;
    ShellTestFactory factory{log};
    ZQXAppiPhone app;
    std::unique_ptr<ZQXEngineiPhone> engine;
    ZQXPhoneExtras* extras = nullptr;
};

inline TaskThread* PhoneFixture::gMain = nullptr;
