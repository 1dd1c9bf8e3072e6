/*
 * Runs audio scripts against an engine whose sound output and file loads the test controls. The
 * engine asks AudioFactory for its services and so gets a device on the manual sink and a
 * FakeResLib, which the fixture keeps within reach. SetUp makes the directories, initialises the
 * engine and then gets a runtime through Restart. A test evaluates script with Run, ends loads
 * through Lib, delivers end events with Frame and reads mixed samples with Block. Run and GC work
 * on cx, which Restart renews.
 */
#pragma once
// An engine with the audio device on the manual sink, a hand-driven
// resource library and a script runtime with the audio script objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

#include <js/GCAPI.h>
#include <js/JSON.h>

#include "AudioRig.h"
#include "FakeResLib.h"
#include "ScriptEval.h"
#include "TempDir.h"
#include "ZQXGenScriptHost.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSAudio.h"
#include "ZQXJSHelper.h"
#include "ZQXRecorder.h"

class AudioFactory : public ZQXScriptServiceFactory {
public:
    // Set when the engine calls CreateResLib and null before that, so Lib may be called only
    // afterwards.
    FakeResLib* lpLib = nullptr;
    ZQXAudioDevice* CreateAudioDevice(ZQXEngine* engine) override {
        return ZQXAudioDeviceiPhone::Create(engine, "manual");
    }
    ZQXAudioRecorder* CreateAudioRecorder() override { return ZQXAudioRecorderiPhone::Create(); }
    ZQXResLib* CreateResLib(ZQXEngine*, ZQXFileLoader*) override { return lpLib = new FakeResLib(); }
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override {
        auto* host = new ZQXGenScriptHost(engine);
        host->SetClassInit(ZQXGenScriptHost::kAudio, ZQXJSAudioDevice::InitForEngine);
        return host;
    }
};

class AudioScript : public ::testing::Test {
protected:
    TempDir dir;
    AudioFactory factory;
    ZQXHeadlessApp app;
    // Declared after factory and app, whose addresses the engine receives, so that member order
    // also destroys it before them.
    std::unique_ptr<ZQXHeadlessEngine> engine;
    JSContext* cx = nullptr;

    void SetUp() override {
        for (const char* sub : {"res", "save", "cache", "temp"})
            mkdir((dir / sub).c_str(), 0700);
        engine.reset(new ZQXHeadlessEngine(&factory, &app));
        ASSERT_EQ(0, engine->InitEngine(ZQXString(dir.Path().c_str()), ZQXString((dir / "res").c_str()),
                                        ZQXString((dir / "save").c_str()), ZQXString((dir / "cache").c_str()),
                                        ZQXString((dir / "temp").c_str()), ZQXString()));
        Restart();
    }
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
    }
    // A new runtime, as at every application switch.
    void Restart() {
        ASSERT_EQ(0, engine->InitJSEngine(4194304));
        // Taken anew with each runtime, since a context kept from before would belong to the old
        // one.
        cx = engine->GetJSCX();
        ASSERT_NE(cx, nullptr);
        JS::RootedObject global(cx, engine->GetJSGlobalObj());
        ASSERT_NE(ZQXJSAudioItem::InitClass(cx, global), nullptr);
    }

    ZQXAudioDeviceiPhone* Device() { return static_cast<ZQXAudioDeviceiPhone*>(engine->GetAudioDevice()); }
    FakeResLib& Lib() { return *factory.lpLib; }

    // The script's result as JSON text ("undefined", "<error>").
    std::string Run(const std::string& text) {
        JS::RootedValue v(cx);
        if (!zqxTestEvaluate(cx, text, &v)) return "<error>";
        // JSON has no undefined, so it is answered here. A script string comes back in quotes,
        // which keeps the text "undefined" apart from this value.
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
        std::string out;
        for (char16_t c : json)
            out += static_cast<char>(c); // the tests' texts are ASCII
        return out;
    }
    void GC() {
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    }
    // One engine frame: the device delivers its end events.
    void Frame() { engine->Update(); }
    std::vector<int16_t> Block() {
        // Pump gets a pointer without a length, so the buffer must hold a whole output block, here
        // 200 samples.
        std::vector<int16_t> out(200);
        auto* sink = dynamic_cast<ZQXAudioManualSink*>(Device()->GetSink());
        EXPECT_EQ(sink->Pump(out.data()), 1);
        return out;
    }
};
