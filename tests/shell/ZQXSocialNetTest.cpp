// The script object "SocialNet" in a platform engine made by the shell's own
// service factory, calling the fake REST server over https.
#include "../socialnet/FakeRestServer.h"
#include "ShellFakes.h"

#include <js/GCAPI.h>

#include "SNSession.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXLogCapture.h"
#include "ZQXShellOptions.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXThread.h"

namespace {

const char* const kUserAnswer = "<?xml version=\"1.0\"?><users_getInfo_response list=\"true\"><user><uid>42</uid>"
                                "<name>Ann</name></user></users_getInfo_response>";

class SocialNetScript : public ::testing::Test {
protected:
    FakeRestServer server;
    TempDir dir;
    ZQXShellOptions options;
    ZQXShellServiceFactory factory;
    ZQXAppiPhone app;
    std::unique_ptr<ZQXEngineiPhone> engine;

    void SetUp() override {
        options.socialServer = server.URL();
        options.audio = "none";
        ZQXShellOptions::SetActive(&options);
        WriteFixtureBundle(dir, "1");
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        MakeDirs(dir / "home/save");
        engine.reset(new ZQXEngineiPhone(app, &factory));
        engine->InitEngine(Z(dir / "bundle"), Z(dir / "bundle/res"), Z(dir / "home/save"), Z(dir / "home/cache"),
                           Z(dir / "home/temp"), ZQXString());
        engine->InitJSEngine(4194304);
        Eval("var got = []; function cb(ok, list) { got.push([ok, list]); }");
    }
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
        ZQXShellOptions::SetActive(nullptr);
        SNSession::SetEndpoints(SNEndpoints());
    }

    // Runs script text; the result as JSON text.
    std::string Eval(const std::string& text) {
        JSContext* cx = engine->GetJSCX();
        JS::RootedObject global(cx, engine->GetJSGlobalObj());
        JS::RootedValue v(cx);
        std::string wrapped = "JSON.stringify((0, eval)(" + Quote(text) + "))"; // global scope
        if (zqxJSEvaluate(cx, global, ZQXFromUtf8(wrapped), "test.js", 1, &v) != 0) return "<error>";
        if (!v.isString()) return "undefined";
        ZQXString s;
        zqxJSVAL2String(cx, v, s);
        return ZQXToUtf8(s);
    }
    static std::string Quote(const std::string& s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            engine->Update();
            ZQXThread::After(1);
        }
        return done();
    }
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->Update();
            ZQXThread::After(1);
        }
    }
    bool Got(int n) {
        return PumpUntil([&] { return Eval("got.length") == std::to_string(n); });
    }
};

} // namespace

TEST_F(SocialNetScript, SignedRequestReachesTheServerAndItsAnswerTheCallbackOnALaterFrame) {
    LogCapture log;
    server.Answer(kUserAnswer);
    Eval("SocialNet.initWithSecret('K1', 'SECRET')");
    EXPECT_EQ(Eval("typeof SocialNet.request({method: 'socialnet.users.getInfo', params: {uids: '42', n: 5}}, cb)"),
              "\"object\"");
    EXPECT_EQ(Eval("got.length"), "0"); // never within the call
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0]"), "[1,[{\"uid\":\"42\",\"name\":\"Ann\"}]]");
    EXPECT_EQ(Eval("Object.getOwnPropertyDescriptor(got[0][1][0], 'uid').writable"), "false");

    ASSERT_EQ(server.iServer.Requests(), 1);
    auto fields = server.Fields(0);
    EXPECT_EQ(fields.count("n"), 0u);
    EXPECT_EQ(fields["uids"], "42");
    EXPECT_EQ(fields["api_key"], "K1");
    EXPECT_TRUE(FakeRestServer::SignatureHolds(fields, "SECRET"));
    EXPECT_FALSE(log.Has("SECRET"));
    EXPECT_FALSE(log.Has(fields["sig"]));
}

TEST_F(SocialNetScript, ErrorAnswerGivesZeroAndNull) {
    server.Answer("<error_response><error_code>100</error_code><error_msg>bad</error_msg></error_response>");
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0]"), "[0,null]");
}

TEST_F(SocialNetScript, BadArgumentsSendNothingAndAnswerAsWithoutASession) {
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"SocialNet.getUserId()", "\"0\""},
        {"SocialNet.getSessionKey()", "\"\""},
        {"SocialNet.isConnected()", "false"},
        {"SocialNet.getExpirationDate().getTime()", "0"},
        {"SocialNet.login()", "0"},
        {"SocialNet.publishFeed()", "0"},
        {"SocialNet.request({method: 'm'}, cb)", "undefined"},
        {"SocialNet.request({method: 'm', params: 'x'}, cb)", "undefined"},
        {"SocialNet.request('m', cb)", "undefined"},
        {"SocialNet.getUserId.call({})", "undefined"},
        {"SocialNet.initWithSecret('K1'); SocialNet.isConnected()", "false"},
        // Before any init: an object that is never sent nor reported.
        {"typeof SocialNet.request({method: 'm', params: {}}, cb)", "\"object\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Eval(c.script), c.result);
    }
    Pump(50);
    EXPECT_EQ(Eval("got.length"), "0");
    EXPECT_EQ(server.iServer.Accepted(), 0);
    EXPECT_EQ(Eval("delete SocialNet; typeof SocialNet"), "\"object\"");
}

TEST_F(SocialNetScript, CallbacksMayCancelOtherCallsAndStartNewOnes) {
    for (int i = 0; i < 3; ++i)
        server.Answer(kUserAnswer);
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "var order = [];"
         "var b = null;"
         "var a = SocialNet.request({method: 'a', params: {}}, function(ok) {"
         "  order.push('a'); SocialNet.cancelRequest(b); SocialNet.cancelRequest(a);"
         "  SocialNet.request({method: 'c', params: {}}, function(ok) { order.push('c' + ok); });"
         "});"
         "b = SocialNet.request({method: 'b', params: {}}, function() { order.push('b'); });");
    // Both answers are in before the frame that reports them.
    ASSERT_TRUE(PumpUntil([&] { return Eval("order.length") == "2"; }));
    EXPECT_TRUE(Eval("order") == "[\"a\",\"c1\"]" || Eval("order") == "[\"b\",\"a\"]") << Eval("order");
    Pump(30);
    EXPECT_NE(Eval("order.join()").find("c1"), std::string::npos);
    EXPECT_EQ(Eval("SocialNet.cancelRequest(a); SocialNet.cancelRequest(b); order.length <= 3"), "true");
}

TEST_F(SocialNetScript, CancelledCallNeverReports) {
    server.iServer.Add({ScriptedServer::Hold()});
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "var r = SocialNet.request({method: 'm', params: {}}, cb);");
    ASSERT_TRUE(PumpUntil([&] { return server.iServer.Requests() == 1; }));
    Eval("SocialNet.cancelRequest(r)");
    EXPECT_TRUE(PumpUntil([&] { return server.iServer.Closed() == 1; }));
    Pump(20);
    EXPECT_EQ(Eval("got.length"), "0");
}

TEST_F(SocialNetScript, CallPendingAcrossAnApplicationSwitchIsDroppedWithItsRuntime) {
    server.iServer.Add({ScriptedServer::Gate(1), ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n<r/>")});
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "SocialNet.request({method: 'm', params: {}}, function() { throw new Error('old runtime'); });");
    ASSERT_TRUE(PumpUntil([&] { return server.iServer.Requests() == 1; }));
    engine->FreeJSEngine();
    engine->InitJSEngine(4194304);
    JS::PrepareForFullGC(engine->GetJSCX());
    JS::NonIncrementalGC(engine->GetJSCX(), JS::GCOptions::Shrink, JS::GCReason::API);
    server.iServer.OpenGate(1);
    Pump(50);
    // The new runtime has its own object, without a session.
    EXPECT_EQ(Eval("SocialNet.isConnected()"), "false");
    Eval("var got = []; function cb(ok, list) { got.push([ok, list]); }");
    server.Answer(kUserAnswer);
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0][0]"), "1");
}
