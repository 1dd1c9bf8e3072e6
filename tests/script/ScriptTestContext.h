/*
 * Gives a test a live SpiderMonkey context without the engine around it. The constructor sets up
 * the context, self-hosted code, global object, realm and warning reporter in that order, and the
 * destructor unwinds them. Scripts then run in the entered realm, and their results come back as
 * values, objects or UTF-8 text.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <js/Initialization.h>
#include <js/Stack.h>

#include "ScriptEval.h"
#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSStaticData.h"
#include "ZQXLogCapture.h"

// A bare script context with a "Global" global object (no engine) for
// testing the binding helpers on their own.
class ScriptTestContext {
public:
    JSContext* cx = nullptr;

    ScriptTestContext() {
        EXPECT_EQ(0, zqxJSProcessInit());
        cx = JS_NewContext(4194304);
        JS_SetNativeStackQuota(cx, 512 * 1024);
        EXPECT_TRUE(cx && JS::InitSelfHostedCode(cx));
        iGlobal.reset(new JS::PersistentRootedObject(cx));
        JS::RealmOptions options;
        *iGlobal = JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
        lpOldRealm = JS::EnterRealm(cx, *iGlobal);
        zqxJSInstallWarningReporter(cx);
    }
    // The realm is left and the persistent root dropped while the context still exists, because a
    // root must not outlive its context.
    ~ScriptTestContext() {
        JS::LeaveRealm(cx, lpOldRealm);
        iGlobal.reset();
        zqxJSEndErrorLog(cx);
        JS_DestroyContext(cx);
    }

    JS::HandleObject Global() { return *iGlobal; }

    // Evaluates text; false (with the exception reported and cleared) when
    // it throws.
    bool Eval(const std::string& text, JS::MutableHandleValue out) { return zqxTestEvaluate(cx, text, out); }
    // The result is unrooted once v goes out of scope, so root it before anything that may
    // collect.
    JS::Value Eval(const std::string& text) {
        JS::RootedValue v(cx);
        EXPECT_TRUE(Eval(text, &v)) << text;
        return v;
    }
    JSObject* EvalObject(const std::string& text) {
        // The parentheses make text such as {a: 1} parse as an object literal, not as a block.
        JS::Value v = Eval("(" + text + ")");
        EXPECT_TRUE(v.isObject()) << text;
        return v.isObject() ? &v.toObject() : nullptr;
    }
    std::string Text(JS::HandleValue v) {
        ZQXString s;
        zqxJSVAL2String(cx, v, s);
        return Utf8(s);
    }
    static std::string Utf8(const ZQXString& s) {
        std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
        int n = s.ToText8(buf.data(), 0);
        return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
    }
    // A full, shrinking collection: objects that survive may move.
    void GC() {
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    }

private:
    std::unique_ptr<JS::PersistentRootedObject> iGlobal;
    JS::Realm* lpOldRealm = nullptr;
};
