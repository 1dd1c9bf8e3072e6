// The script object "SocialNet" in a platform engine made by the shell's own
// service factory, calling the fake REST server over https.
#include "../socialnet/FakeRestServer.h"
#include "ShellFakes.h"

#include <js/GCAPI.h>

#include <atomic>
#include <thread>

#include "CSocialNetAnswer.h"
#include "Dialogios.h"
#include "PlatformDialogAnswers.h"
#include "SNSession.h"
#include "UIWindow.h"
#include "ZQXDate.h"
#include "ZQXMainThread.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXLogCapture.h"
#include "ZQXShellOptions.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXThread.h"

namespace {

const char* const kUserAnswer =
    "<?xml version=\"1.0\"?><users_getInfo_response list=\"true\"><user><uid>42</uid>"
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
        engine->InitEngine(Z(dir / "bundle"), Z(dir / "bundle/res"), Z(dir / "home/save"),
                           Z(dir / "home/cache"), Z(dir / "home/temp"), ZQXString());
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
    EXPECT_EQ(
        Eval("typeof SocialNet.request({method: 'socialnet.users.getInfo', params: {uids: '42', n: 5}}, cb)"),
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

// An answer wider than a frame's slice is built over several frames and
// reported whole, with the same values a small one gives: records of a
// list (a text as {value}, nothing as an empty record), lists inside a
// record as lists of records, read-only properties all the way down.
TEST_F(SocialNetScript, WideAnswerIsReportedWholeAfterSeveralSlices) {
    std::string xml = "<r><a list=\"true\"><i>1</i><i/><i><b>2</b><c list=\"true\"><d>3</d></c></i></a>";
    const int n = 3 * static_cast<int>(CSocialNetAnswer::kValuesPerSlice);
    for (int i = 0; i < n; ++i)
        xml += "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k" + std::to_string(i) + ">";
    server.Answer(xml + "</r>");
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0][0] + ' ' + got[0][1].length + ' ' + Object.keys(got[0][1][0]).length"),
              "\"1 1 " + std::to_string(n + 1) + "\"");
    EXPECT_EQ(Eval("got[0][1][0].a"), "[{\"i\":\"1\"},{},{\"b\":\"2\",\"c\":[{\"d\":\"3\"}]}]");
    EXPECT_EQ(Eval("got[0][1][0]['k' + " + std::to_string(n - 1) + "]"), "\"" + std::to_string(n - 1) + "\"");
    EXPECT_EQ(Eval("Object.getOwnPropertyDescriptor(got[0][1][0].a[2].c[0], 'd').writable"), "false");
}

TEST_F(SocialNetScript, ErrorAnswerGivesZeroAndNull) {
    server.Answer("<error_response><error_code>100</error_code><error_msg>bad</error_msg></error_response>");
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0]"), "[0,null]");
}

// An error page from the REST server (HTTP 500, HTML or XML) is a failure,
// never a result.
TEST_F(SocialNetScript, AnswerWithAnErrorStatusGivesZeroAndNull) {
    server.Answer("<html><body>Internal Server Error</body></html>", 500, "text/html");
    server.Answer("<result list=\"true\"><item>1</item></result>", 502);
    Eval(
        "SocialNet.initWithSecret('K1', 'SECRET');"
        "SocialNet.request({method: 'a', params: {}}, cb); SocialNet.request({method: 'b', params: {}}, cb)");
    ASSERT_TRUE(Got(2));
    EXPECT_EQ(Eval("got"), "[[0,null],[0,null]]");
}

// Calls share their callback and this-object: each report leaves them as
// they were (a dropped call once cleared the function's and the object's
// native slot, and the next call through them crashed or did nothing).
TEST_F(SocialNetScript, CallsSharingACallbackAndThisObjectEachReport) {
    server.Answer(kUserAnswer);
    server.Answer(kUserAnswer);
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "var seen = []; function note(ok) { seen.push([ok, this === SocialNet]); }"
         "SocialNet.request({method: 'a', params: {}}, note, SocialNet);"
         "SocialNet.request({method: 'b', params: {}}, note, SocialNet);");
    ASSERT_TRUE(PumpUntil([&] { return Eval("seen.length") == "2"; }));
    EXPECT_EQ(Eval("seen"), "[[1,true],[1,true]]");
    EXPECT_EQ(Eval("SocialNet.isConnected()"), "false") << "the SocialNet object keeps its native";
}

// A call without a whole answer 180 s after it went out reaches its
// callback as a failure.
TEST_F(SocialNetScript, CallWithoutAnAnswerFailsAfterItsTimeLimit) {
    const int64_t start = 1700000000000;
    ZQXScopedClock clock(start);
    server.iServer.Add({ScriptedServer::Hold()});
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(PumpUntil([&] { return server.iServer.Requests() == 1; }));
    ZQXDate::SetFixedTime(start + SNRequest::kTimeLimitMs - 1);
    Pump(5);
    EXPECT_EQ(Eval("got.length"), "0");
    ZQXDate::SetFixedTime(start + SNRequest::kTimeLimitMs);
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0]"), "[0,null]");
    EXPECT_TRUE(PumpUntil([&] { return server.iServer.Closed() == 1; }));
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
    // Plain http to a remote server is refused at once: both calls fail
    // before the next frame, which reports them in list order.
    SNEndpoints refused;
    refused.apiSecureURL = "http://api.example.com/rest";
    SNSession::SetEndpoints(refused);
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "var order = [], b = null;"
         "var a = SocialNet.request({method: 'a', params: {}}, function(ok) {"
         "  order.push('a' + ok); SocialNet.cancelRequest(b); SocialNet.cancelRequest(a);"
         "  SocialNet.request({method: 'c', params: {}}, function(ok) { order.push('c' + ok); });"
         "});"
         "b = SocialNet.request({method: 'b', params: {}}, function(ok) { order.push('b' + ok); });");
    EXPECT_EQ(Eval("order"), "[]");
    engine->Update();
    EXPECT_EQ(Eval("order"), "[\"a0\"]"); // b was cancelled by a's callback; c is new
    engine->Update();
    EXPECT_EQ(Eval("order"), "[\"a0\",\"c0\"]");
    Pump(5);
    EXPECT_EQ(Eval("SocialNet.cancelRequest(a); SocialNet.cancelRequest(b); order.length"), "2");
    EXPECT_EQ(server.iServer.Accepted(), 0);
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
    LogCapture log;
    server.iServer.Add(
        {ScriptedServer::Gate(1), ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n<r/>")});
    Eval("SocialNet.initWithSecret('K1', 'SECRET');"
         "SocialNet.request({method: 'm', params: {}}, function() { throw new Error('old runtime'); });");
    ASSERT_TRUE(PumpUntil([&] { return server.iServer.Requests() == 1; }));
    engine->FreeJSEngine();
    engine->InitJSEngine(4194304);
    JS::PrepareForFullGC(engine->GetJSCX());
    JS::NonIncrementalGC(engine->GetJSCX(), JS::GCOptions::Shrink, JS::GCReason::API);
    server.iServer.OpenGate(1);
    Pump(50);
    // The new runtime has its own object; the old callback never ran.
    EXPECT_EQ(Eval("SocialNet.isConnected()"), "false");
    EXPECT_FALSE(log.Has("old runtime"));
    Eval("var got = []; function cb(ok, list) { got.push([ok, list]); }");
    server.Answer(kUserAnswer);
    Eval("SocialNet.initWithSecret('K1', 'SECRET'); SocialNet.request({method: 'm', params: {}}, cb)");
    ASSERT_TRUE(Got(1));
    EXPECT_EQ(Eval("got[0][0]"), "1");
}

TEST_F(SocialNetScript, SessionAccessorsAndLogoutFollowTheSession) {
    Eval("SocialNet.initWithSecret('K1', 'SECRET')");
    std::shared_ptr<SNSession> session = SNSession::Session();
    ASSERT_NE(session, nullptr);
    const int64_t expires = 1893456000000; // 2030-01-01, in milliseconds
    session->Begin(42, "SKEY", "SSECRET", expires);
    EXPECT_EQ(Eval("[SocialNet.getUserId(), SocialNet.getSessionKey(), SocialNet.getSessionSecret(),"
                   " SocialNet.isConnected(), SocialNet.getExpirationDate().getUTCFullYear()]"),
              "[\"42\",\"SKEY\",\"SSECRET\",true,2030]");
    EXPECT_NE(TempDir::Read(dir / "home/save/SocialNet.defaults").find("SNSessionKey"), std::string::npos);
    Eval("SocialNet.logout()");
    EXPECT_EQ(Eval("[SocialNet.getUserId(), SocialNet.isConnected()]"), "[\"0\",false]");
    EXPECT_EQ(TempDir::Read(dir / "home/save/SocialNet.defaults"), "");
}

// The dialog functions go through the dialog gate: while another dialog
// holds it (from any thread) "login" answers 0 at once and shows nothing.
TEST_F(SocialNetScript, LoginWhileAnotherDialogHoldsTheGateAnswersZero) {
    ZQXMainThread queue;
    PlatformDialogAnswers answers;
    Dialogios::SetPresenter(&queue, &answers);
    Eval("SocialNet.initWithSecret('K1', 'SECRET')");
    ASSERT_TRUE(Dialogios::beginDialog());
    EXPECT_EQ(Eval("SocialNet.login()"), "0");
    EXPECT_EQ(Eval("SocialNet.publishFeed()"), "0");
    EXPECT_EQ(queue.RunPending(0), 0) << "no dialog was shown";
    Dialogios::closeDialog();
    Dialogios::endDialog();
    Dialogios::SetPresenter(nullptr, nullptr);
}

// The application exits while the engine thread waits for a shown log-in
// dialog: the wait ends and "login" answers 0.
TEST_F(SocialNetScript, ExitWhileTheLoginDialogShowsReleasesTheScript) {
    ScriptedServer site; // its pages never come
    site.Add({ScriptedServer::Hold()});
    SNEndpoints endpoints;
    endpoints.wwwURL = site.URL("/");
    SNSession::SetEndpoints(endpoints);
    ZQXMainThread queue;
    PlatformDialogAnswers answers;
    Dialogios::SetPresenter(&queue, &answers);
    std::atomic<bool> stop{false};
    std::thread main([&] {
        // The main thread with a key window, where the dialog shows.
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->MakeKeyAndVisible();
        while (!stop.load()) {
            queue.RunPending(5);
            if (!window->Subviews().empty() && site.Requests() == 1) Dialogios::onAppExit();
        }
        window.reset();
        queue.RunPending(0);
    });
    Eval("SocialNet.initWithSecret('K1', 'SECRET')");
    EXPECT_EQ(Eval("SocialNet.login()"), "0");
    stop.store(true);
    main.join();
    EXPECT_FALSE(Dialogios::beginDialog()) << "the exiting application refuses further dialogs";
    Dialogios::SetPresenter(nullptr, nullptr);
}

// A dialog that ends before the engine thread waits for it (here: no key
// window to show it in, so it is cancelled at once on the main thread)
// still releases the script: the gate keeps the close.
TEST_F(SocialNetScript, DialogEndingBeforeTheWaitIsNotLost) {
    ZQXMainThread queue;
    PlatformDialogAnswers answers;
    Dialogios::SetPresenter(&queue, &answers);
    std::atomic<bool> stop{false};
    std::thread main([&] {
        while (!stop.load())
            queue.RunPending(1);
    });
    Eval("SocialNet.initWithSecret('K1', 'SECRET')");
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Eval("SocialNet.askPermission('email')"), "0");
    stop.store(true);
    queue.Wake();
    main.join();
    EXPECT_TRUE(Dialogios::beginDialog()) << "the gate is free again";
    Dialogios::closeDialog();
    Dialogios::endDialog();
    Dialogios::SetPresenter(nullptr, nullptr);
}
