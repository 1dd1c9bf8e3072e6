// Remote-call replies: the reply scripts a scripted endpoint answers with,
// the callbacks and exception handlers they reach, failures of every kind,
// cancelling and the reset at script teardown.
#include "ChannelPeer.h"
#include "DWRServer.h"
#include "HttpTestCodec.h"
#include "NetScriptFixture.h"

namespace zqxdwr_reply_test {

using namespace ChannelWire;

class DWRReply : public NetScriptTest {
protected:
    DWRServer iServer;
    void SetUp() override {
        NetScriptTest::SetUp();
        Run("dwr.engine.setPath('" + iServer.Base() +
            "/dwr');"
            "var got = [], errs = [];"
            "function opts() { return {callback: function (d) { got.push(d); },"
            "                          exceptionHandler: function (t, d) { errs.push([t, d]); }}; }");
    }
    void Answer(int status, const std::string& body) {
        iServer.SetAnswer([=](const HttpExchange&) { return DWRServer::Answer(status, body); });
    }
    // Waits until every batch has been answered and cleaned up.
    bool Settled() {
        return PumpUntil([&] { return OpenBatches() == 0; });
    }
};

TEST_F(DWRReply, CallbacksGetTheirDataWithTheGlobalAsThis) {
    Answer(
        200,
        "//#DWR-INSERT\r\n//#DWR-REPLY\r\nvar s0 = {score: 7}; var keep = 'theirs'; function helper() {}\r\n"
        "dwr.engine._remoteHandleCallback('0', '0', s0);\r\n"
        "dwr.engine._remoteHandleCallback(0, 1, [1, 2]);\r\n");
    Run("var thisWasGlobal = [], keep = 'mine';"
        "dwr.engine.executeCall('', 'G', 'a', function (d) { got.push(d); thisWasGlobal.push(this === "
        "globalThis); });"
        "dwr.engine.executeCall('', 'G', 'b', opts());");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[{score: 7}, [1, 2]]", Run("got"));
    EXPECT_EQ("[1]", Run("thisWasGlobal"));
    EXPECT_EQ("[]", Run("errs"));
    // Names the reply declared stayed in its own scope.
    EXPECT_EQ("[\"undefined\", \"undefined\", \"mine\"]", Run("[typeof s0, typeof helper, keep]"));
}

TEST_F(DWRReply, RepliesThatNameCallsOddly) {
    // Twice for call 0, never for call 1, and a call id out of range.
    Answer(200, "//#DWR\r\ndwr.engine._remoteHandleCallback(0, 0, 'a');"
                "dwr.engine._remoteHandleCallback(0, 0, 'b');"
                "dwr.engine._remoteHandleCallback(0, 5, 'c');"
                "dwr.engine._remoteHandleCallback(0, -1, 'd');"
                "dwr.engine._remoteHandleCallback(0, 0.6, 'rounded');");
    Run("dwr.engine.executeCall('', 'G', 'a', opts()); dwr.engine.executeCall('', 'G', 'b', opts());");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[\"a\", \"b\", \"rounded\"]", Run("got"));
    EXPECT_EQ("[]", Run("errs"));
}

TEST_F(DWRReply, AMarkerAloneRunsNothingAndTheAllowScriptTagLineIsDropped) {
    Answer(200, "//#DWR");
    Run("dwr.engine._execute('', 'G', 'a', opts())");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[]", Run("got"));
    EXPECT_EQ("[]", Run("errs"));

    Answer(200, "throw 'allowScriptTagRemoting is false.';\r\n//#DWR\r\n"
                "dwr.engine._remoteHandleCallback(1, 0, 'ran');");
    Run("dwr.engine._execute('', 'G', 'a', opts())");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[\"ran\"]", Run("got"));
}

std::string Compressed(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string z(size, '\0');
    compress(reinterpret_cast<Bytef*>(&z[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    z.resize(size);
    return z;
}

// Replies of 256 KiB and more compile on the script library's helper
// threads and run at a later frame, with the same effects as short ones,
// whether they come directly or packed through a proxy.
TEST_F(DWRReply, LongRepliesCompileApartWithTheEffectsOfShortOnes) {
    const std::string pad = "//" + std::string(300 * 1024, 'p') + "\r\n";
    struct Case {
        const char* name;
        std::string reply;
        const char* got;
        bool scriptError;
    } cases[] = {
        {"runs in its own scope",
         "throw 'allowScriptTagRemoting is false.';\r\n//#DWR\r\n" + pad +
             "var s0 = {score: 7}; function helper() {}\r\ndwr.engine._remoteHandleCallback(BATCH, 0, s0);\r\n",
         "[{score: 7}]", false},
        {"a script error is reported and the batch ends", "//#DWR\r\n" + pad + "this is not script BATCH", "[]", true},
        {"not ASCII", "//#DWR\r\n" + pad + "dwr.engine._remoteHandleCallback(BATCH, 0, '\xe7\xad\x94\xc3\xa9');",
         "[\"\xe7\xad\x94\xc3\xa9\"]", false},
        {"four-byte characters, read alike by the script library's strict decoder",
         "//#DWR\r\n" + pad + "dwr.engine._remoteHandleCallback(BATCH, 0, escape('\xf0\x9f\x98\x80'));",
         "[\"%uD83D%uDE00\"]", false},
        {"bytes only the engine's decoder reads, in a comment",
         "//#DWR\r\n//\xc1\xbf\xf0\x9f\x98\x80\r\n" + pad + "dwr.engine._remoteHandleCallback(BATCH, 0, '\xc3\xa9');",
         "[\"\xc3\xa9\"]", false},
        {"no marker", "throw 'allowScriptTagRemoting is false.';\r\n" + pad, "[]", false},
    };
    int batch = 0;
    for (bool proxied : {false, true}) {
        if (proxied) Run("dwr.engine.setProxy('" + iServer.Base() + "/proxy')");
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (proxied ? " (proxied)" : "");
            std::string reply = c.reply;
            if (reply.find("BATCH") != std::string::npos) reply.replace(reply.find("BATCH"), 5, std::to_string(batch));
            ++batch;
            const std::string packed = Compressed(reply);
            Answer(200, proxied ? Int(200) + Int(int32_t(reply.size())) + Int(int32_t(packed.size())) + packed : reply);
            const size_t errors = iLog.Count("Javascript error");
            Run("got = []; errs = []; dwr.engine._execute('', 'G', 'a', opts());");
            ASSERT_TRUE(Settled()) << name;
            EXPECT_EQ(c.got, Run("got")) << name;
            // A reply without the marker, or one that does not compile, fails its call.
            const bool failed = c.reply.find("//#DWR") == std::string::npos || c.scriptError;
            EXPECT_EQ(failed ? "[[\"Network error.\", \"Wrong operation detected!\"]]" : "[]", Run("errs")) << name;
            EXPECT_EQ(c.scriptError ? errors + 1 : errors, iLog.Count("Javascript error")) << name;
            EXPECT_EQ("[\"undefined\", \"undefined\"]", Run("[typeof s0, typeof helper]")) << name;
        }
    }
}

// A reply still compiling when the scripts are torn down is dropped with
// its batch; the next runtime's calls go on.
TEST_F(DWRReply, AResetDropsRepliesStillCompiling) {
    Answer(200, "//#DWR\r\n//" + std::string(8 << 20, 'p') + "\r\ndwr.engine._remoteHandleCallback('0', '0', 1);");
    Run("dwr.engine._execute('', 'G', 'a', opts())");
    // Its whole body came and its compile started: the reply is logged.
    ASSERT_TRUE(PumpUntil([&] { return iLog.Count("DWR response:") == 1; }, 20000));
    StartScripts();
    EXPECT_EQ(0, OpenBatches());
    Answer(200, "//#DWR\r\ndwr.engine._remoteHandleCallback(1, 0, 'next');");
    Run("var got = []; dwr.engine._execute('', 'G', 'a', {callback: function (d) { got.push(d); }})");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[\"next\"]", Run("got"));
}

TEST_F(DWRReply, EveryFailureReachesTheHandlersAndCleansTheBatchUp) {
    struct Case {
        const char* what;
        int status; // 0: the connection closes without an answer
        std::string body;
        const char* errs;
    } cases[] = {
        {"no marker", 200, "dwr.engine._remoteHandleCallback(0, 0, 1);",
         "[[\"Network error.\", \"Wrong operation detected!\"]]"},
        {"wrong status", 500, "//#DWR", "[[\"Network error.\", \"Server return wrong status code: 500!\"]]"},
        {"empty answer", 200, "", "[[\"Network error.\", \"No operation to be executed!\"]]"},
        {"no answer at all", 0, "", "[[\"Network error.\", \"Network error.\"]]"},
    };
    for (const Case& c : cases) {
        iServer.SetAnswer(
            [&](const HttpExchange&) { return c.status ? DWRServer::Answer(c.status, c.body) : ""; });
        Run("got = []; errs = []; dwr.engine._execute('', 'G', 'a', opts())");
        ASSERT_TRUE(Settled()) << c.what;
        EXPECT_EQ(c.errs, Run("errs")) << c.what;
        EXPECT_EQ("[]", Run("got")) << c.what;
    }
}

TEST_F(DWRReply, ServerExceptions) {
    // One call's exception goes to its own handler; a call without one fails
    // the whole batch, so every call's handler hears it, in call order.
    Answer(200, "//#DWR\r\n"
                "dwr.engine._remoteHandleException(0, 0, {name: 'Oops', message: 'bad input'});"
                "dwr.engine._remoteHandleException(0, 2, {javaClassName: 'java.lang.Error', message: 'm'});");
    Run("var seen = [];"
        "function h(tag) { return {exceptionHandler: function (t, d) { seen.push([tag, t, d]); }}; }"
        "dwr.engine.executeCall('', 'G', 'a', h('a'));"
        "dwr.engine.executeCall('', 'G', 'b', function () {});"
        "dwr.engine.executeCall('', 'G', 'c', function () {});"
        "dwr.engine.executeCall('', 'G', 'd', h('d'));");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"a\", \"Oops\", \"bad input\"], [\"a\", \"java.lang.Error\", \"m\"], "
              "[\"d\", \"java.lang.Error\", \"m\"]]",
              Run("seen"));
}

TEST_F(DWRReply, BatchExceptionsWithAndWithoutTexts) {
    struct Case {
        const char* exception;
        const char* errs;
    } cases[] = {
        {"{name: 'Timeout', message: 'too slow'}", "[[\"Timeout\", \"too slow\"]]"},
        {"{}", "[[\"??\", \"??\"]]"},
        {"'just text'", "[[\"??\", \"??\"]]"},
    };
    int batch = 0;
    for (const Case& c : cases) {
        Answer(200, std::string("//#DWR\r\ndwr.engine._remoteHandleBatchException(") + c.exception + ", " +
                        std::to_string(batch++) + ");");
        Run("errs = []; dwr.engine._execute('', 'G', 'a', opts())");
        ASSERT_TRUE(Settled()) << c.exception;
        EXPECT_EQ(c.errs, Run("errs")) << c.exception;
    }
}

TEST_F(DWRReply, HandlersNamingAnUnknownBatchOnlyLog) {
    Run("dwr.engine._remoteHandleCallback(99, 0, 1);"
        "dwr.engine._remoteHandleException(99, 0, {});"
        "dwr.engine._remoteHandleBatchException({}, 99);"
        "dwr.engine._remoteHandleCallback();");
    EXPECT_EQ(4u, iLog.Count("DWR Error: Network error., No such batch"));
}

// A reply that does not compile or throws is reported and fails its batch:
// the calls it told nothing hear "Wrong operation detected!", the error
// handler too when one of them has no handler of its own; a call the reply
// answered hears nothing more. Short and long replies alike.
TEST_F(DWRReply, AFailedReplyFailsTheCallsItToldNothing) {
    const std::string pad = "//" + std::string(300 << 10, 'p') + "\r\n";
    const struct Case {
        const char* name;
        std::string reply;
        const char *got, *errs;
    } cases[] = {
        {"does not compile", "//#DWR\r\nthis is not script", "[]", "[[0, \"Wrong operation detected!\"], [1, "
                                                                    "\"Wrong operation detected!\"]]"},
        {"too much recursion", "//#DWR\r\nfunction f() { f(); } f();", "[]",
         "[[0, \"Wrong operation detected!\"], [1, \"Wrong operation detected!\"]]"},
        {"throws after answering call 0",
         "//#DWR\r\ndwr.engine._remoteHandleCallback(BATCH, 0, 'a'); throw new Error('late');", "[\"a\"]",
         "[[1, \"Wrong operation detected!\"]]"},
        {"long, throws after answering call 1",
         "//#DWR\r\n" + pad + "dwr.engine._remoteHandleCallback(BATCH, 1, 'b'); null.x;", "[\"b\"]",
         "[[0, \"Wrong operation detected!\"]]"},
        {"long, does not compile", "//#DWR\r\n" + pad + "this is not script", "[]",
         "[[0, \"Wrong operation detected!\"], [1, \"Wrong operation detected!\"]]"},
    };
    Run("var heard = []; dwr.engine.setErrorHandler(function (t, d) { heard.push([t, d]); });"
        "function told(i) { return {callback: function (d) { got.push(d); },"
        "                           exceptionHandler: function (t, d) { errs.push([i, d]); }}; }");
    int batch = 0;
    for (const Case& c : cases) {
        std::string reply = c.reply;
        if (reply.find("BATCH") != std::string::npos) reply.replace(reply.find("BATCH"), 5, std::to_string(batch));
        Answer(200, reply);
        const size_t errors = iLog.Count("Javascript error");
        Run("got = []; errs = []; dwr.engine.executeCall('', 'G', 'a', told(0));"
            "dwr.engine.executeCall('', 'G', 'b', told(1));");
        ++batch;
        ASSERT_TRUE(Settled()) << c.name;
        EXPECT_EQ(c.got, Run("got")) << c.name;
        EXPECT_EQ(c.errs, Run("errs")) << c.name;
        EXPECT_EQ(errors + 1, iLog.Count("Javascript error")) << c.name;
    }
    EXPECT_EQ("[]", Run("heard")); // every call had a handler

    // A call without a handler leaves the failure to the error handler, told
    // once for the batch; a well-formed reply that names no call stays silent.
    Answer(200, "//#DWR\r\nthis is not script");
    Run("dwr.engine.executeCall('', 'G', 'a', function () {}); dwr.engine.executeCall('', 'G', 'b', told(1));");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"Network error.\", \"Wrong operation detected!\"]]", Run("heard"));
    Answer(200, "//#DWR\r\n");
    Run("errs = []; heard = []; dwr.engine.executeCall('', 'G', 'a', told(0));"
        "dwr.engine._execute('', 'G', 'b', function () {});");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[]", Run("errs"));
    EXPECT_EQ("[]", Run("heard"));
}

// The error handler hears every failure of a call without a handler of its
// own (once for its batch); the warning handler hears a reply naming a call
// its batch does not have. Calls with handlers leave both silent.
TEST_F(DWRReply, ErrorAndWarningHandlersHearWhatNoCallHandles) {
    Run("var heard = [], warned = [];"
        "dwr.engine.setErrorHandler(function (t, d) { heard.push([t, d]); });"
        "dwr.engine.setWarningHandler(function (t, d) { warned.push([t, d]); });");
    Answer(500, "");
    Run("dwr.engine._execute('', 'G', 'a', function () {});");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"Network error.\", \"Server return wrong status code: 500!\"]]", Run("heard"));
    Run("heard = []; dwr.engine._execute('', 'G', 'a', opts());");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[]", Run("heard"));
    Answer(200, "//#DWR\r\ndwr.engine._remoteHandleException(2, 0, {name: 'E', message: 'm'});");
    Run("dwr.engine._execute('', 'G', 'a', function () {});");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"E\", \"m\"]]", Run("heard"));
    Answer(200, "//#DWR\r\ndwr.engine._remoteHandleCallback(3, 5, 1);");
    Run("errs = []; dwr.engine._execute('', 'G', 'a', opts());");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"Warning\", \"Can\\'t find data to deal with.\"]]", Run("warned"));
    EXPECT_EQ("[]", Run("errs"));
    // Cleared with null: nothing is called.
    Answer(500, "");
    Run("heard = []; dwr.engine.setErrorHandler(null); dwr.engine._execute('', 'G', 'a', function () {});");
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[]", Run("heard"));
}

// Text past U+FFFF, a cut sequence before a quote and a 0 byte reach the
// callback as sent, in short replies and long ones.
TEST_F(DWRReply, RepliesKeepEmojiCutSequencesAndZeroBytes) {
    const std::string pad = "//" + std::string(300 << 10, 'p') + "\r\n";
    const std::string body = "dwr.engine._remoteHandleCallback(BATCH, 0, ['\xF0\x9F\x98\x80', 'a\xE2\x82', "
                             "'a" + std::string(1, '\0') + "b']);";
    int batch = 0;
    for (const std::string& head : {std::string("//#DWR\r\n"), "//#DWR\r\n" + pad}) {
        std::string reply = head + body;
        reply.replace(reply.find("BATCH"), 5, std::to_string(batch++));
        Answer(200, reply);
        Run("got = []; dwr.engine._execute('', 'G', 'a', opts());");
        ASSERT_TRUE(Settled()) << reply.size();
        EXPECT_EQ("[[\"%uD83D%uDE00\", \"a%uFFFD\", \"a%00b\"]]",
                  Run("got.map(function (a) { return a.map(function (s) { return escape(s); }); })"))
            << reply.size();
        EXPECT_EQ("[]", Run("errs")) << reply.size();
    }
}

TEST_F(DWRReply, CancelledBatchesNeverHearTheirReply) {
    // Cancelling every batch frees them, which also cancels their requests;
    // a reply that still comes finds no batch and only logs.
    Run("var a = dwr.engine._execute('', 'G', 'a', opts()); dwr.engine.cancel([-1, 7]);");
    EXPECT_EQ(0, OpenBatches());
    Run("dwr.engine._eval(\"dwr.engine._remoteHandleCallback(\" + a[0] + \", 0, 'late')\")");
    EXPECT_EQ(1u, iLog.Count("No such batch"));
    Pump(20);
    EXPECT_EQ("[]", Run("got"));
    EXPECT_EQ("[]", Run("errs"));
}

TEST_F(DWRReply, CancellingCallByCallCleansUpWithTheLast) {
    Run("var r0 = dwr.engine.executeCall('', 'G', 'a', opts());"
        "var r1 = dwr.engine.executeCall('', 'G', 'b', opts());");
    EXPECT_EQ(1, OpenBatches());
    Run("dwr.engine.cancel([r0[0], 9])"); // a call id out of range frees nothing
    Run("dwr.engine.cancel(r0)");
    EXPECT_EQ(1, OpenBatches());
    Run("dwr.engine.cancel(r1)");
    EXPECT_EQ(0, OpenBatches());
    // Not a pair: nothing happens.
    Run("var r2 = dwr.engine._execute('', 'G', 'c', opts());"
        "dwr.engine.cancel(); dwr.engine.cancel(r2[0]); dwr.engine.cancel({0: r2[0], 1: -1});");
    EXPECT_EQ(1, OpenBatches());
    Run("dwr.engine.cancel([r2[0], -1])");
    EXPECT_EQ(0, OpenBatches());
}

TEST_F(DWRReply, AFailingBatchReachesTheHandlersOfCancelledCallsToo) {
    Answer(500, "");
    Run("var r0 = dwr.engine.executeCall('', 'G', 'a', opts());"
        "var r1 = dwr.engine.executeCall('', 'G', 'b', opts());"
        "dwr.engine.cancel(r0);");
    EXPECT_EQ(1, OpenBatches()); // one call is still live
    ASSERT_TRUE(Settled());
    EXPECT_EQ("[[\"Network error.\", \"Server return wrong status code: 500!\"], "
              "[\"Network error.\", \"Server return wrong status code: 500!\"]]",
              Run("errs"));
}

int32_t Len(const std::string& s) {
    return static_cast<int32_t>(s.size());
}

TEST_F(DWRReply, ProxyAnswersPlainPackedAndMalformed) {
    Run("dwr.engine.setProxy('" + iServer.Base() + "/proxy')");
    // Each case builds the proxy's answer around the reply text for its batch.
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> body;
        bool good;
    } cases[] = {
        {"packed",
         [](const std::string& t) {
             return Int(200) + Int(Len(t)) + Int(Len(Compressed(t))) + Compressed(t);
         },
         true},
        {"plain", [](const std::string& t) { return Int(200) + Int(Len(t)) + Int(0) + t; }, true},
        {"length beyond the body",
         [](const std::string& t) { return Int(200) + Int(Len(t) + 1) + Int(0) + t; }, false},
        {"negative length", [](const std::string& t) { return Int(200) + Int(-1) + Int(0) + t; }, false},
        {"packed size beyond the body",
         [](const std::string& t) {
             return Int(200) + Int(Len(t)) + Int(Len(Compressed(t)) + 1) + Compressed(t);
         },
         false},
        {"negative packed size", [](const std::string& t) { return Int(200) + Int(Len(t)) + Int(-4) + t; },
         false},
        {"length above the cap",
         [](const std::string& t) {
             return Int(200) + Int(ZQXDATACHANNEL_MAX_PACKET + 1) + Int(Len(Compressed(t))) + Compressed(t);
         },
         false},
        {"length no such packed text can reach",
         [](const std::string& t) {
             return Int(200) + Int(1032 * Len(Compressed(t)) + 1) + Int(Len(Compressed(t))) + Compressed(t);
         },
         false},
        {"not zlib", [](const std::string& t) { return Int(200) + Int(Len(t)) + Int(8) + "garbage!"; },
         false},
        {"inflates beyond the length",
         [](const std::string& t) {
             return Int(200) + Int(Len(t) - 1) + Int(Len(Compressed(t))) + Compressed(t);
         },
         false},
    };
    int batch = 0;
    for (const Case& c : cases) {
        const std::string text =
            "//#DWR\r\ndwr.engine._remoteHandleCallback(" + std::to_string(batch++) + ", 0, 'proxied');";
        Answer(200, c.body(text));
        Run("got = []; errs = []; dwr.engine._execute('', 'G', 'a', opts())");
        ASSERT_TRUE(Settled()) << c.what;
        if (c.good) {
            EXPECT_EQ("[\"proxied\"]", Run("got")) << c.what;
            EXPECT_EQ("[]", Run("errs")) << c.what;
        } else {
            EXPECT_EQ("[]", Run("got")) << c.what;
            EXPECT_EQ("[[\"Network error.\", \"Network error.\"]]", Run("errs")) << c.what;
        }
    }
    // A packed answer whose body is coded as well: the worker undoes the
    // coding, then the packing.
    {
        const std::string text =
            "//#DWR\r\ndwr.engine._remoteHandleCallback(" + std::to_string(batch++) + ", 0, 'coded');";
        const std::string body = HttpTestCodec::Gzip(Int(200) + Int(Len(text)) + Int(Len(Compressed(text))) +
                                                     Compressed(text));
        iServer.SetAnswer([=](const HttpExchange&) {
            return "HTTP/1.1 200 X\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n\r\n" + body;
        });
        Run("got = []; errs = []; dwr.engine._execute('', 'G', 'a', opts())");
        ASSERT_TRUE(Settled());
        EXPECT_EQ("[\"coded\"]", Run("got"));
        EXPECT_EQ("[]", Run("errs"));
    }
    // The proxy's own status other than 200; a status other than 200 inside
    // the body; a body too short to hold a status.
    struct Failure {
        int status;
        std::string body;
        const char* errs;
    } failures[] = {
        {502, "", "[[\"Network error.\", \"Network error.\"]]"},
        {200, Int(404), "[[\"Network error.\", \"Server return wrong status code: 404!\"]]"},
        {200, "\x01", "[[\"Network error.\", \"Server return wrong status code: 0!\"]]"},
    };
    for (const Failure& f : failures) {
        Answer(f.status, f.body);
        Run("errs = []; dwr.engine._execute('', 'G', 'a', opts())");
        ASSERT_TRUE(Settled());
        EXPECT_EQ(f.errs, Run("errs")) << f.status;
    }
}

TEST_F(DWRReply, ResetDropsEverythingButKeepsCountingBatchIds) {
    Run("dwr.engine._execute('', 'G', 'a', opts()); dwr.engine.executeCall('', 'G', 'b', opts());"
        "dwr.engine.setErrorHandler(function () {});");
    EXPECT_EQ(2, OpenBatches());
    StartScripts(); // the runtime is torn down (Reset) and made again
    EXPECT_EQ(0, OpenBatches());
    EXPECT_EQ(0, Dwr()->iFrameBatches.Num());
    EXPECT_EQ("1", Run("DWREngine === dwr.engine ? 1 : 0"));
    EXPECT_EQ("[2, 0]", Run("dwr.engine._execute('', 'G', 'a', null)"));
    EXPECT_EQ(iServer.Base() + "/dwr", NetText(Dwr()->Settings().GetRemotePath())); // the path stays as set
    ASSERT_TRUE(PumpUntil([&] {
        for (const HttpExchange& r : iServer.Requests())
            if (r.body.find("batchId=2\r\n") != std::string::npos) return true;
        return false;
    }));
}

TEST_F(DWRReply, HandlerSettersTakeFunctionsOrNull) {
    Run("dwr.engine.setErrorHandler(function onErr() {}); dwr.engine.setWarningHandler(function onWarn() "
        "{});");
    EXPECT_EQ("[\"onErr\", \"onWarn\"]",
              Run("[dwr.engine.__errorHandler.name, dwr.engine.__warningHandler.name]"));
    Run("dwr.engine.setErrorHandler(42); dwr.engine.setErrorHandler({}); dwr.engine.setErrorHandler();");
    EXPECT_EQ("\"onErr\"", Run("dwr.engine.__errorHandler.name"));
    EXPECT_NE(nullptr, Dwr()->iErrorHandler.Get());
    Run("dwr.engine.setErrorHandler(null)");
    EXPECT_EQ(nullptr, Dwr()->iErrorHandler.Get());
    EXPECT_EQ("null", Run("dwr.engine.__errorHandler"));
}

TEST_F(DWRReply, MethodsOnAForeignThisDoNothing) {
    Run("var fake = {}; dwr.engine._execute.call(fake, '', 'G', 'a', null);"
        "dwr.engine.setPath.call(createDataChannel(), '/elsewhere');");
    EXPECT_EQ(0, OpenBatches());
    EXPECT_EQ(iServer.Base() + "/dwr", NetText(Dwr()->Settings().GetRemotePath()));
}

} // namespace zqxdwr_reply_test
