#pragma once
// An engine with the network library's script side (HTTP hub, remote-call
// client, script host with "dwr") over temporary folders, plus test globals:
// "createDataChannel" (the system object's factory, which is not part of
// this library) and "gc".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/SourceText.h>

#include "ScriptEval.h"
#include "TempDir.h"
#include "ZQXDebug.h"
#include "ZQXGenDWREngine.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSDataChannel.h"
#include "ZQXJSHelper.h"
#include "ZQXDWRServiceFactory.h"
#include "ZQXLogCapture.h"

// The application's message texts the client shows.
class StringsApp : public ZQXHeadlessApp {
public:
    ZQXString GetString(unsigned long id) override {
        switch (id) {
        case 9:
            return ZQXString("Network error.");
        case 10:
            return ZQXString("Warning");
        case 12:
            return ZQXString("No such batch");
        case 13:
            return ZQXString("Batch already done");
        case 14:
            return ZQXString("Server return wrong status code: %d!");
        case 15:
            return ZQXString("No operation to be executed!");
        case 16:
            return ZQXString("Wrong operation detected!");
        case 17:
            return ZQXString("Can't find data to deal with.");
        default:
            return ZQXString();
        }
    }
};

inline std::string NetText(const ZQXString& s) {
    std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
    int n = s.ToText8(buf.data(), 0);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

class NetScriptTest : public testing::Test {
protected:
    LogCapture iLog;
    TempDir iDir;
    ZQXDWRServiceFactory iFactory;
    StringsApp iApp;
    std::unique_ptr<ZQXHeadlessEngine> iEngine;
    JSContext* cx = nullptr;

    void SetUp() override {
        for (const char* sub : {"res", "save", "cache", "temp"})
            mkdir((iDir / sub).c_str(), 0700);
        iEngine.reset(new ZQXHeadlessEngine(&iFactory, &iApp));
        ASSERT_EQ(0,
                  iEngine->InitEngine(ZQXString(iDir.Path().c_str()), ZQXString((iDir / "res").c_str()),
                                      ZQXString((iDir / "save").c_str()), ZQXString((iDir / "cache").c_str()),
                                      ZQXString((iDir / "temp").c_str()), ZQXString()));
        StartScripts();
    }
    void TearDown() override {
        iEngine->FreeEngine();
        iEngine->FreeJSEngine();
        iEngine.reset();
    }

    // A new script runtime (the old one, if any, goes first).
    void StartScripts() {
        ASSERT_EQ(0, iEngine->InitJSEngine(4194304));
        cx = iEngine->GetJSCX();
        ASSERT_NE(nullptr, cx);
        JS::RootedObject global(cx, iEngine->GetJSGlobalObj());
        ASSERT_TRUE(JS_DefineFunction(cx, global, "createDataChannel", &CreateDataChannel, 0, 0));
        ASSERT_TRUE(JS_DefineFunction(cx, global, "gc", &CollectGarbage, 0, 0));
    }

    ZQXGenDWREngine* Dwr() { return static_cast<ZQXGenDWREngine*>(iEngine->GetDWREngine()); }

    // Evaluates script text into v; false (reported) when it threw.
    bool Eval(const std::string& text, JS::MutableHandleValue v) { return zqxTestEvaluate(cx, text, v); }
    // Runs script text; its value as literal text, "<error>" when it threw.
    std::string Run(const std::string& text) {
        JS::RootedValue v(cx);
        if (!Eval(text, &v)) return "<error>";
        if (v.isUndefined()) return "undefined";
        ZQXString out;
        zqxToJASON(cx, v, out);
        return NetText(out);
    }

    // Engine frames, 2 ms apart, until done() holds; false when it never did.
    bool PumpUntil(const std::function<bool()>& done, int frames = 10000) {
        for (int i = 0; i < frames; ++i) {
            iEngine->Update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool PumpUntilScript(const std::string& condition, int frames = 10000) {
        // The literal writer shows booleans as 1 and 0.
        return PumpUntil([&] { return Run("!!(" + condition + ")") == "1"; }, frames);
    }
    void Pump(int frames) {
        PumpUntil([] { return false; }, frames);
    }
    int OpenBatches() { return Dwr()->lpBatchTable->iItemNum; }

private:
    static bool CreateDataChannel(JSContext* cx, unsigned argc, JS::Value* vp) {
        JS::CallArgs args = zqxJSArgs(argc, vp);
        if (JSObject* obj = ZQXJSDataChannel::NewObject(cx)) args.rval().setObject(*obj);
        return true;
    }
    static bool CollectGarbage(JSContext* cx, unsigned argc, JS::Value* vp) {
        zqxJSArgs(argc, vp);
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
        return true;
    }
};
