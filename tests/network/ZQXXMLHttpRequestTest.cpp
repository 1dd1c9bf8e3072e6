/*
 * Runs page scripts that use XMLHttpRequest in a headless engine and checks both ends: what the
 * script sees and the exact bytes the server received. Every test gets its own folders, engine,
 * script context and server from the fixture. Scripts start requests through Run, but answers
 * reach them only while the test runs frames, so each test alternates scripts with PumpUntil, Pump
 * or WaitRequests. Answers are queued with server.Add before the request that will consume them.
 */
#include "ScriptEval.h"
#include "ScriptedServer.h"
#include "TempDir.h"
#include "ZQXDebug.h"
#include "ZQXHeadlessApp.h"
#include "ZQXHttpHub.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNetworkFactory.h"
#include "ZQXThread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "ZQXLogCapture.h"

namespace zqxxml_http_request_test {

// Content-Length counts bytes, not characters: "h\xc3\xa9llo" is five letters but gives a length
// of 6.
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class XMLHttpRequestTest : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    ZQXNetworkFactory factory;
    ZQXHeadlessApp app;
    // The engine holds pointers to the factory and the app, so it is declared after them and would
    // be destroyed before them.
    std::unique_ptr<ZQXHeadlessEngine> engine;
    JSContext* cx = nullptr;
    ScriptedServer server;

    // A failed ASSERT here skips the test body, yet TearDown still runs. The engine is therefore
    // created before the first ASSERT, so TearDown always has one to free.
    void SetUp() override {
        for (const char* sub : {"res", "save", "cache", "temp"})
            mkdir((dir / sub).c_str(), 0700);
        engine.reset(new ZQXHeadlessEngine(&factory, &app));
        ASSERT_EQ(0, engine->InitEngine(ZQXString(dir.Path().c_str()), ZQXString((dir / "res").c_str()),
                                        ZQXString((dir / "save").c_str()), ZQXString((dir / "cache").c_str()),
                                        ZQXString((dir / "temp").c_str()), ZQXString()));
        ASSERT_EQ(0, engine->InitJSEngine(4194304));
        cx = engine->GetJSCX();
        ASSERT_NE(cx, nullptr);
        // The base address without a path; scripts append their own, as in url + '/a'.
        Run("var url = '" + server.URL("") + "';");
    }
    // The engine goes first, while the folders and the server, which are members, still exist.
    // After this cx must not be used.
    void TearDown() override {
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
    }

    // Evaluates a script and returns its value as UTF-8 text, so booleans come back as "true" or
    // "false". A script that fails gives "<error>", which goes unnoticed unless the caller
    // compares the result.
    std::string Run(const std::string& text) {
        JS::RootedValue v(cx);
        if (!zqxTestEvaluate(cx, text, &v)) return "<error>";
        ZQXString out;
        zqxJSVAL2String(cx, v, out);
        // Room for three bytes for each unit of the string, and one more for a terminator.
        std::vector<char> buf(static_cast<size_t>(out.Len()) * 3 + 1);
        int n = out.ToText8(buf.data(), 0);
        return std::string(buf.data(), n > 0 ? n : 0);
    }
    // The JSON text of a script expression's value.
    std::string Json(const std::string& expr) { return Run("JSON.stringify(" + expr + ")"); }
    // Runs frames until the script expression is true (bounded).
    bool PumpUntil(const std::string& condition, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            // The condition is tested before each frame, so one that already holds costs no frame.
            // A condition that throws gives "<error>" and counts as not yet true.
            if (Run(condition) == "true") return true;
            engine->Update();
            ZQXThread::After(1);
        }
        return Run(condition) == "true";
    }
    // Used before asserting that something did not happen: a late or repeated callback gets these
    // frames to show itself.
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->Update();
            ZQXThread::After(1);
        }
    }
    // Waits until the server has seen n requests, so that a test can act while a request is in
    // flight. More than n also counts as failure.
    bool WaitRequests(int n) {
        for (int i = 0; i < 20000 && server.Requests() < n; ++i) {
            engine->Update();
            ZQXThread::After(1);
        }
        return server.Requests() == n;
    }
    void GC() {
        // Selects all zones for the collection that follows. That one runs to its end before
        // returning, and its shrinking mode also compacts the heap.
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    }
    std::string Host() { return "127.0.0.1:" + std::to_string(server.Port()); }
};

TEST_F(XMLHttpRequestTest, SuccessfulRequestSetsPropertiesAndCallsBack) {
    server.Add({ScriptedServer::Send(Answer("h\xc3\xa9llo"))});
    // The extra arguments to open must not disturb it, and the spaces around the header's name and
    // value must be trimmed: the request below carries "X-A: 1".
    Run("var x = new XMLHttpRequest(); var calls = 0; var seen;"
        "x.open('POST', url + '/x?y=1', 1, 7);"
        "x.setRequestHeader(' X-A ', ' 1 ');"
        "x.onreadystatechange = function() { calls++; seen = [this === x, this.readyState, this.status,"
        "  this.statusText, this.responseText]; };"
        "x.send('body');");
    // No frame has run since send, so the answer cannot have been delivered. The in operator also
    // looks at the prototype, so the properties must be missing there too.
    EXPECT_EQ(Run("'status' in x || 'readyState' in x"), "false");
    ASSERT_TRUE(PumpUntil("calls == 1"));
    EXPECT_EQ(Json("seen"), "[true,4,200,\"OK\",\"h\xc3\xa9llo\"]");
    // Comparing the whole request pins the order as well: the client's own headers come first,
    // then the script's, then the body.
    EXPECT_EQ(server.Request(0), "POST /x?y=1 HTTP/1.1\r\nHost: " + Host() +
                                     "\r\nContent-Length: 4\r\nAccept-Encoding: gzip,deflate\r\nX-A: 1\r\n\r\nbody");
    EXPECT_EQ(Run("x.getResponseHeader('content-type')"), "text/plain");
    EXPECT_EQ(Run("x.getAllResponseHeaders()"), "Content-Type: text/plain\r\nContent-Length: 6\r\n\r\n");
    EXPECT_EQ(Json("Object.keys(x)"), "[\"onreadystatechange\"]"); // the four are not enumerable
    // Further frames would reveal a second callback for the same answer.
    Pump(10);
    EXPECT_EQ(Run("calls"), "1");
}

TEST_F(XMLHttpRequestTest, FailureReportsANetworkError) {
    // Fifty bytes are promised but only three sent, so the answer is incomplete. The script must
    // get status 0 and no trace of "cut".
    server.Add({ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ncut")});
    Run("var x = new XMLHttpRequest(); var seen;"
        "x.onreadystatechange = function() { seen = [this.readyState, this.status, this.statusText,"
        "  this.responseText]; };"
        "x.open('GET', url + '/cut'); x.send();");
    ASSERT_TRUE(PumpUntil("seen !== undefined"));
    EXPECT_EQ(Json("seen"), "[0,0,\"Network error\",\"\"]");
}

TEST_F(XMLHttpRequestTest, NothingBeforeSendAndNoCallbackAfterAbort) {
    server.Add({ScriptedServer::Hold()});
    Run("var x = new XMLHttpRequest(); var calls = 0; x.onreadystatechange = function() { calls++; };");
    EXPECT_EQ(Json("[x.getResponseHeader('a'), x.getAllResponseHeaders(), 'status' in x]"), "[\"\",\"\",false]");
    Run("x.open('GET', url + '/held'); x.send();");
    // The abort must meet a request the server already holds, not one still waiting to start.
    ASSERT_TRUE(WaitRequests(1));
    Run("x.abort();");
    Pump(20);
    EXPECT_EQ(Json("[calls, 'readyState' in x, 'status' in x]"), "[0,false,false]");
    // The server never answers, so the hub can be idle only because abort dropped the transfer.
    EXPECT_EQ(engine->GetHttpHub()->IsBusy(), 0);
}

TEST_F(XMLHttpRequestTest, SecondSendReplacesTheFirstAndHeadersAccumulate) {
    server.Add({ScriptedServer::Send(Answer("one"))});
    server.Add({ScriptedServer::Send(Answer("two"))});
    // Both sends happen in one script with no frame between them, so the second replaces the first
    // before it starts.
    Run("var x = new XMLHttpRequest(); var got = [];"
        "x.onreadystatechange = function() { got.push(this.responseText); };"
        "x.open('GET', url + '/a'); x.setRequestHeader('A', '1'); x.send(); x.send();");
    ASSERT_TRUE(PumpUntil("got.length == 1"));
    Pump(10);
    EXPECT_EQ(Json("got"), "[\"one\"]"); // the first request never got a worker
    EXPECT_EQ(server.Requests(), 1);
    // The object is used again without setting A anew. Request 1 must carry both A and B, although
    // B was set before this open.
    Run("x.setRequestHeader('B', '2'); x.open('GET', url + '/b'); x.send();");
    ASSERT_TRUE(PumpUntil("got.length == 2"));
    EXPECT_EQ(Json("got"), "[\"one\",\"two\"]");
    EXPECT_EQ(server.Request(1),
              "GET /b HTTP/1.1\r\nHost: " + Host() + "\r\nAccept-Encoding: gzip,deflate\r\nA: 1\r\nB: 2\r\n\r\n");
}

TEST_F(XMLHttpRequestTest, HeaderAndRequestLineInjectionIsRefused) {
    server.Add({ScriptedServer::Send(Answer("ok"))});
    // The doubled backslashes leave the escapes to the script, which turns them into real control
    // characters. Each bad header is dropped by itself, and the request still goes out with X-Ok.
    Run("var x = new XMLHttpRequest(); var seen = [];"
        "x.onreadystatechange = function() { seen.push(this.readyState); };"
        "x.setRequestHeader('X-A', '1\\r\\nX-Evil: 1');"
        "x.setRequestHeader('X-B\\r\\nX-Evil', '1');"
        "x.setRequestHeader('Bad Name', '1');"
        "x.setRequestHeader('X-C', 'a\\u0000b');"
        "x.setRequestHeader('X-Ok', 'fine');"
        "x.open('GET', url + '/h'); x.send();");
    ASSERT_TRUE(PumpUntil("seen.length == 1"));
    EXPECT_EQ(Json("seen"), "[4]");
    EXPECT_EQ(server.Request(0),
              "GET /h HTTP/1.1\r\nHost: " + Host() + "\r\nAccept-Encoding: gzip,deflate\r\nX-Ok: fine\r\n\r\n");

    // Here the bad characters sit in the URL or the method, so the whole request is refused
    // instead of one header. The "0" is a statement that does nothing.
    for (const char* open : {"y.open('GET', url + '/a\\r\\nX-Evil: 1')", "y.open('GET\\r\\nX: 1', url + '/a')",
                             "y.open('GET', url + '/a\\u0000')", "0" /* send() before any open */}) {
        Run(std::string("var y = new XMLHttpRequest(); var yseen;"
                        "y.onreadystatechange = function() { yseen = [this.readyState, this.statusText]; };") +
            open + "; y.send();");
        ASSERT_TRUE(PumpUntil("yseen !== undefined")) << open;
        EXPECT_EQ(Json("yseen"), "[0,\"Network error\"]") << open;
    }
    // Only the first request ever connected; the refused ones did not even reach the server.
    EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(XMLHttpRequestTest, MissingOrOddCallbacksAndForeignThisAreHarmless) {
    server.Add({ScriptedServer::Send(Answer("a"))}); // the two run at once: same answer
    server.Add({ScriptedServer::Send(Answer("a"))});
    // One object has no callback and the other has a number in its place. Both must still receive
    // their properties.
    Run("var x = new XMLHttpRequest(); x.open('GET', url + '/a'); x.send();"
        "var y = new XMLHttpRequest(); y.onreadystatechange = 5; y.open('GET', url + '/b'); y.send();");
    ASSERT_TRUE(PumpUntil("x.readyState == 4 && y.readyState == 4"));
    EXPECT_EQ(Json("[x.responseText, y.responseText]"), "[\"a\",\"a\"]");
    // The methods are called on a plain object, without arguments and on a number. None may throw,
    // or Run would return "<error>" instead of the last expression's "undefined".
    EXPECT_EQ(Run("XMLHttpRequest.prototype.send.call({}); XMLHttpRequest.prototype.open.call(x);"
                  "typeof XMLHttpRequest.prototype.getAllResponseHeaders.call(5)"),
              "undefined");
    EXPECT_EQ(log.Count("Javascript "), 0u);
}

TEST_F(XMLHttpRequestTest, ThrowingCallbackIsReportedAndTheEngineGoesOn) {
    server.Add({ScriptedServer::Send(Answer("a"))});
    Run("var x = new XMLHttpRequest(); x.onreadystatechange = function() { throw new Error('boom'); };"
        "x.open('GET', url + '/a'); x.send();");
    ASSERT_TRUE(PumpUntil("x.readyState == 4"));
    Pump(5);
    // The exception is logged exactly once, and the next line shows that scripts still run.
    EXPECT_EQ(log.Count("boom"), 1u);
    EXPECT_EQ(Run("1 + 1"), "2");
}

TEST_F(XMLHttpRequestTest, CollectedObjectCancelsItsRequestAndMovedObjectStillHearsBack) {
    server.Add({ScriptedServer::Hold()});
    // The function keeps x local, so nothing in the script refers to it once the call returns.
    // Only hit stays global to tell of a callback.
    Run("var hit = 0; (function() { var x = new XMLHttpRequest(); x.onreadystatechange = function() { hit = 1; };"
        "x.open('GET', url + '/dropped'); x.send(); })();");
    ASSERT_TRUE(WaitRequests(1));
    GC();
    Pump(20);
    EXPECT_EQ(Run("hit"), "0");
    EXPECT_EQ(engine->GetHttpHub()->IsBusy(), 0);

    // A compacting collection moves objects; the native follows its own.
    server.Add({ScriptedServer::Gate(1), ScriptedServer::Send(Answer("kept"))});
    // The many small objects are allocated before k and released after send, which leaves gaps for
    // the compacting collection to close. The gate holds back the answer until both collections
    // are done.
    Run("var junk = []; for (var i = 0; i < 20000; i++) junk.push({i: i});"
        "var k = new XMLHttpRequest(); var got;"
        "k.onreadystatechange = function() { got = this.responseText + (this === k); };"
        "k.open('GET', url + '/kept'); k.send(); junk = null;");
    GC();
    GC();
    server.OpenGate(1);
    ASSERT_TRUE(PumpUntil("got !== undefined"));
    // The body "kept" followed by "true" for this === k: the callback ran on the same object after
    // the collections.
    EXPECT_EQ(Run("got"), "kepttrue");
}

} // namespace zqxxml_http_request_test
