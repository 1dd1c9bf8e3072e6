/*
 * Checks how calls are signed, encoded, sent and ended. The first tests work on text alone: the
 * string that gets signed, its digest, the multipart body and the proxy's GET query. The RestCall
 * tests then send calls through the engine's HTTP hub to a loopback server whose answer is queued
 * before the call goes out. The hub moves the bytes, the session's Poll hands over answers and
 * applies time limits, and a listener keeps what the delegate heard as one string. The endpoints
 * are static in SNSession, so tests that change them rely on TearDown to restore the defaults.
 */
#include "../network/HttpTestEngine.h"
#include "FakeRestServer.h"
#include "SNSession.h"
#include "ZQXDate.h"
#include "ZQXHttpExchange.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace {

const int64_t kNow = 1700000000000; // call_id 1700000000

// Records what a request tells its delegate.
struct Listener : SNRequestDelegate {
    // The callbacks append to this in order, so comparing the whole string, such as "start,load",
    // also catches a callback that came twice or out of turn.
    std::string events;
    SNValue result;
    SNError error;
    void RequestLoading(SNRequest*) override { events += "start,"; }
    void RequestDidLoad(SNRequest*, SNValue v) override {
        events += "load";
        result = std::move(v);
    }
    void RequestDidFail(SNRequest*, const SNError& e) override {
        events += "fail";
        error = e;
    }
    void RequestWasCancelled(SNRequest*) override { events += "cancelled"; }
    // A cancel does not count as an end: "start,cancelled" holds neither "load" nor "fail", so a
    // wait on this after a cancel would run to its limit.
    bool Ended() const { return events.find("load") != std::string::npos || events.find("fail") != std::string::npos; }
};

// A session already logged in, made without any network call: user 42, with a session secret that
// differs from the application's so that a signature shows which of the two made it. The expiry of
// 0 means none.
std::shared_ptr<SNSession> Connected() {
    auto session = std::make_shared<SNSession>("K1", "APPSECRET", "");
    session->Begin(42, "SKEY", "SSECRET", 0);
    return session;
}

} // namespace

TEST(SNSignature, SignedTextAndDigest) {
    // MD5 reference values.
    EXPECT_EQ(SNRequest::GenerateSig({}, ""), "d41d8cd98f00b204e9800998ecf8427e");
    // With no parameters the signed text is the secret alone, so this is the plain digest of
    // "abc".
    EXPECT_EQ(SNRequest::GenerateSig({}, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    // In the first case byte order would give A, C, _z, b. Compared as lower case, '_' (95) comes
    // before 'a' (97), which gives _z, A, b, C. The false in {"5", false} marks a value that is
    // not text.
    struct Case {
        const char* name;
        SNParams params;
        const char* secret;
        const char* text;
    } cases[] = {
        {"names sorted without regard to case, '_' before letters",
         {{"b", {"2"}}, {"A", {"1"}}, {"_z", {"0"}}, {"C", {"3"}}},
         "S",
         "_z=0A=1b=2C=3S"},
        {"values that are not text are left out", {{"a", {"1"}}, {"n", {"5", false}}}, "S", "a=1S"},
        {"no secret appends nothing", {{"a", {"1"}}}, "", "a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SNRequest::SignedText(c.params, c.secret), c.text);
    }
}

// Three kinds of call: a connected one adds call_id, session_key and ss=1 and signs with the
// session's secret; auth.getSession adds none of these and signs with the application's secret
// even when connected; a call without a session has a call_id but still the application's secret.
TEST(SNSignature, CallsAreCompletedAndSignedByTheirKind) {
    // The clock must stand still, as call_id is taken from it in seconds: 1700000000000 ms gives
    // 1700000000.
    ZQXScopedClock clock(kNow);
    struct Case {
        const char* method;
        bool connected;
        const char* text; // the signed parameters, "sig" excluded
        const char* secret;
    } cases[] = {
        {"socialnet.users.getInfo", true,
         "api_key=K1call_id=1700000000format=XMLmethod=socialnet.users.getInfosession_key=SKEYss=1uids=42v=1.0",
         "SSECRET"},
        {"socialnet.auth.getSession", true, "api_key=K1format=XMLmethod=socialnet.auth.getSessionuids=42v=1.0",
         "APPSECRET"},
        {"socialnet.users.getInfo", false,
         "api_key=K1call_id=1700000000format=XMLmethod=socialnet.users.getInfouids=42v=1.0", "APPSECRET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto session = c.connected ? Connected() : std::make_shared<SNSession>("K1", "APPSECRET", "");
        auto request = SNRequest::RequestWithSession(session); // no hub: it fails, signed all the same
        request->Call(c.method, {{"uids", {"42"}}});
        // A copy, so "sig" can be taken out without touching the request. It has to go before the
        // check, since a signature cannot cover itself.
        SNParams params = request->Params();
        std::string sig = params["sig"].text;
        params.erase("sig");
        // The empty secret appends nothing, which leaves the bare parameters to compare; the
        // secret is checked separately by the digest below.
        EXPECT_EQ(SNRequest::SignedText(params, ""), c.text);
        EXPECT_EQ(sig, SNRequest::GenerateSig(params, c.secret));
    }
}

TEST(SNRequestText, MultipartBodyAndProxyQuery) {
    SNParams params{{"a", {"1"}}, {"n", {"5", false}}};
    std::string b = std::string("--") + SNRequest::kBoundary + "\r\n";
    // The delimiter that follows a value is the same after the last one as between two.
    // FakeRestServer::Fields depends on this to find where the last value ends.
    std::string line = std::string("\r\n--") + SNRequest::kBoundary + "\r\n";
    // The number n is sent like any other field, although it is left out of the signed text.
    EXPECT_EQ(SNRequest::PostBody(params, SNDataParam()),
              b + "Content-Disposition: form-data; name=\"a\"\r\n\r\n1" + line +
                  "Content-Disposition: form-data; name=\"n\"\r\n\r\n5" + line);
    SNDataParam data{SNDataParam::kData, "\x01\x02"};
    EXPECT_EQ(SNRequest::PostBody({}, data),
              b + "Content-Disposition: form-data; filename=\"data\"\r\nContent-Type: content/unknown\r\n\r\n\x01\x02" +
                  line);
    // Values go as they are, escapes included; only what would end the
    // value, add a parameter or break the request line is encoded.
    EXPECT_EQ(SNRequest::GetURL("https://p.test/s", {{"auth_token", {"a b&c=d"}}, {"k", {"1"}}}),
              "https://p.test/s?auth_token=a%20b%26c=d&k=1");
    // The escape %2B, the plain "+", the "/" and the "=" pass unchanged, while CR, LF and "#"
    // become %0D, %0A and %23. Encoding the "%" as well would turn %2B into %252B and change the
    // token.
    EXPECT_EQ(SNRequest::GetURL("https://p.test/s", {{"auth_token", {"a%2Bb+c/d=\r\n#x"}}}),
              "https://p.test/s?auth_token=a%2Bb+c/d=%0D%0A%23x");
    // A URL that already has a query is continued with "&" instead of a second "?".
    EXPECT_EQ(SNRequest::GetURL("https://p.test/s?x=1", {{"k", {"1"}}}), "https://p.test/s?x=1&k=1");
}

namespace {

// Calls over https against the loopback server. Members are destroyed in reverse order, so the
// fixture lets go of the session before the rig whose hub it uses, and the server goes last.
class RestCall : public ::testing::Test {
protected:
    FakeRestServer server;
    HttpTestRig rig;
    std::shared_ptr<SNSession> session = Connected();
    Listener listener;

    void SetUp() override {
        SNEndpoints endpoints;
        endpoints.apiSecureURL = server.URL();
        SNSession::SetEndpoints(endpoints);
        session->SetHub(rig.lpEngine->GetHttpHub());
    }
    void TearDown() override { SNSession::SetEndpoints(SNEndpoints()); }

    // Frames as the engine runs them: the hub, then the session's timers
    // (its burst limit's queue and its calls' time limits).
    bool PumpUntil(const std::function<bool()>& done) {
        // Poll runs before done is asked, so an answer handed over in this frame is seen at once.
        // Tests that must hold an answer back call rig.PumpUntil instead, which does not Poll.
        return rig.PumpUntil([&] {
            session->Poll();
            return done();
        });
    }
    // Makes a call and waits for it to load or fail. The listener has to be fresh: events left
    // from an earlier call would make Ended() true at once and the wait would return too early.
    std::shared_ptr<SNRequest> Send(const std::string& method, const SNParams& params) {
        auto request = SNRequest::RequestWithSession(session, &listener);
        request->Call(method, params);
        EXPECT_TRUE(PumpUntil([&] { return listener.Ended(); }));
        return request;
    }

};

} // namespace

TEST_F(RestCall, SignedMultipartPostOverHttpsAndItsAnswer) {
    LogCapture log;
    server.Answer("<?xml version=\"1.0\"?><users_getInfo_response list=\"true\"><user><uid>42</uid>"
                  "<name>Ann</name></user></users_getInfo_response>");
    Send("socialnet.users.getInfo", {{"uids", {"42"}}, {"n", {"5", false}}});
    EXPECT_EQ(listener.events, "start,load");
    ASSERT_EQ(listener.result.Items().size(), 1u);
    EXPECT_EQ(listener.result.Items()[0].Get("name")->GetText(), "Ann");

    std::string request = server.iServer.Request(0);
    EXPECT_EQ(request.rfind("POST /restserver.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\nUser-Agent: SocialNetConnect\r\n"), std::string::npos);
    EXPECT_NE(request.find(std::string("\r\nContent-Type: multipart/form-data; boundary=") + SNRequest::kBoundary),
              std::string::npos);
    auto fields = server.Fields(0);
    EXPECT_EQ(fields["uids"], "42");
    EXPECT_EQ(fields["n"], "5");
    EXPECT_EQ(fields["session_key"], "SKEY");
    // The server signs what it received, numbers as text; the client left
    // the number out, so only the fields without it verify.
    fields.erase("n");
    EXPECT_TRUE(FakeRestServer::SignatureHolds(fields, "SSECRET"));
    // Neither secret, nor the session key, nor the signature sent may show up in the log.
    for (const std::string& secret : {std::string("SSECRET"), std::string("APPSECRET"), std::string("SKEY"),
                                      server.Fields(0)["sig"]})
        EXPECT_FALSE(log.Has(secret)) << secret;
}

// Certificates of the trusted CA that still must be refused: one for
// another host, one expired. The call fails without a request sent, and
// the verifier's reason is logged once.
TEST_F(RestCall, ExpiredOrMisnamedCertificateOfATrustedCAIsRefused) {
    // Each certificate has a single fault, so the logged reason is certain: the first names
    // another host but is in date, the second names the right address but its validity ended a day
    // ago.
    struct Case {
        const char* reason;
        TestCertificates::Leaf cert;
    } cases[] = {{"IP address mismatch", server.iCerts.Issue("elsewhere", "DNS:elsewhere.test")},
                 {"certificate has expired", server.iCerts.Issue("expired", "IP:127.0.0.1", -2 * 86400, -86400)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ScriptedServer refused(c.cert.certFile, c.cert.keyFile);
        SNEndpoints endpoints;
        endpoints.apiSecureURL = refused.URL("/restserver.php");
        SNSession::SetEndpoints(endpoints);
        LogCapture log;
        listener = Listener();
        Send("socialnet.users.getInfo", {{"uids", {"42"}}});
        EXPECT_EQ(listener.events, "start,fail");
        EXPECT_EQ(listener.error.message, "the connection failed");
        // The handshake fails first, so the signed parameters never leave the client.
        EXPECT_EQ(refused.Requests(), 0);
        EXPECT_EQ(log.Count(c.reason), 1u) << log.Joined();
    }
}

// This answer has status 200, so the failure comes from the body's root element alone. The error's
// domain is the server's host, and its code is the one in the body.
TEST_F(RestCall, ErrorResponseFailsWithItsCodeAndMessage) {
    server.Answer("<error_response><error_code>102</error_code><error_msg>Session key invalid</error_msg>"
                  "<request_args list=\"true\"><arg><key>method</key></arg></request_args></error_response>");
    Send("socialnet.users.getInfo", {});
    EXPECT_EQ(listener.events, "start,fail");
    EXPECT_EQ(listener.error.domain, "127.0.0.1");
    EXPECT_EQ(listener.error.code, 102);
    EXPECT_EQ(listener.error.message, "Session key invalid");
    EXPECT_EQ(listener.error.extra.Items().size(), 1u);
}

TEST_F(RestCall, UnreadableAnswerOrPlainHttpToARemoteServerFails) {
    server.Answer("not xml");
    Send("socialnet.users.getInfo", {});
    EXPECT_EQ(listener.events, "start,fail");
    EXPECT_EQ(listener.error.domain, "xml");

    listener = Listener();
    SNEndpoints remote;
    remote.apiSecureURL = "http://api.socialnet.com/restserver.php";
    SNSession::SetEndpoints(remote);
    Send("socialnet.users.getInfo", {});
    EXPECT_EQ(listener.events, "start,fail");
    EXPECT_EQ(listener.error.domain, "http");
    // Still the first call's request: the second was refused for its plain http address.
    EXPECT_EQ(server.iServer.Requests(), 1);
}

TEST_F(RestCall, CancelWhileLoadingTellsTheDelegateOnce) {
    server.iServer.Add({ScriptedServer::Hold()});
    auto request = SNRequest::RequestWithSession(session, &listener);
    request->Call("socialnet.users.getInfo", {});
    // Waits until the server has the request, so that the cancel strikes a call under way and not
    // one still to be sent.
    ASSERT_TRUE(rig.PumpUntil([&] { return server.iServer.Requests() == 1; }));
    EXPECT_TRUE(request->Loading());
    request->Cancel();
    request->Cancel();
    EXPECT_FALSE(request->Loading());
    rig.Pump(20);
    EXPECT_EQ(listener.events, "start,cancelled");
}

// The answer is read off the engine thread and reaches the delegate in the
// session's next Poll; a cancel while it is being read (or waits for that
// Poll) tells the delegate once and the answer never comes.
TEST_F(RestCall, AnswerIsHandedOverByPollAndACancelWhileReadingDropsIt) {
    // Notes when the response arrives, which the hub reports without a Poll. That marks the moment
    // between receiving an answer and handing it over.
    struct Answered : Listener {
        bool answered = false;
        void RequestDidReceiveResponse(SNRequest*, int) override { answered = true; }
    };
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "handed over");
        server.Answer("<r><uid>42</uid></r>");
        Answered answered;
        auto request = SNRequest::RequestWithSession(session, &answered);
        request->Call("socialnet.users.getInfo", {});
        ASSERT_TRUE(rig.PumpUntil([&] { return answered.answered; })); // the hub alone: no Poll
        EXPECT_TRUE(request->Loading());
        EXPECT_EQ(answered.events, "start,");
        if (cancel) request->Cancel();
        ASSERT_TRUE(PumpUntil([&] { return !request->Loading(); }));
        // One more round of hub and Poll, so that an answer which outlived the cancel, or was
        // delivered twice, would show in the events.
        rig.Pump(5);
        session->Poll();
        EXPECT_EQ(answered.events, cancel ? "start,cancelled" : "start,load");
        if (!cancel) {
            ASSERT_NE(answered.result.Get("uid"), nullptr);
            EXPECT_EQ(answered.result.Get("uid")->GetText(), "42");
        }
    }
}

// An answer with an error status fails, whatever its body: an error page in
// HTML or XML is no result. The server's own "error_response" keeps its
// code and message.
TEST_F(RestCall, AnswerWithAnErrorStatusFails) {
    // The first three fail with domain "http" and the status as code, even where the body would
    // parse as a result or is empty. In the last, the body's own code 102 wins over the status
    // 400.
    struct Case {
        const char* name;
        int status;
        const char* type;
        const char* body;
        const char* domain;
        int code;
    } cases[] = {
        {"HTML error page", 500, "text/html", "<html><body><h1>Internal Server Error</h1></body></html>", "http", 500},
        {"XML that looks like a result", 503, "text/xml",
         "<users_getInfo_response list=\"true\"><user><uid>1</uid></user></users_getInfo_response>", "http", 503},
        {"empty body", 404, "text/plain", "", "http", 404},
        {"the server's error_response", 400, "text/xml",
         "<error_response><error_code>102</error_code><error_msg>Session key invalid</error_msg></error_response>",
         "127.0.0.1", 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener = Listener();
        server.Answer(c.body, c.status, c.type);
        Send("socialnet.users.getInfo", {});
        EXPECT_EQ(listener.events, "start,fail");
        EXPECT_EQ(listener.error.domain, c.domain);
        EXPECT_EQ(listener.error.code, c.code);
    }
}

// A call with no whole answer 180 s after it started fails, though the
// HTTP client's own inactivity limit has not struck; it is reported once.
TEST_F(RestCall, NoWholeAnswerWithinTheTimeLimitFails) {
    int64_t now = kNow;
    ZQXScopedClock clock(now);
    server.iServer.Add({ScriptedServer::Hold()});
    auto request = SNRequest::RequestWithSession(session, &listener);
    request->Call("socialnet.users.getInfo", {});
    ASSERT_TRUE(PumpUntil([&] { return server.iServer.Requests() == 1; }));
    EXPECT_EQ(request->Deadline(), kNow + SNRequest::kTimeLimitMs);
    // One millisecond short of the deadline the call must still be loading; at the deadline itself
    // the next Poll fails it. With 180 s that is 1700000179999 against 1700000180000.
    ZQXDate::SetFixedTime(kNow + SNRequest::kTimeLimitMs - 1);
    rig.Pump(5);
    session->Poll();
    EXPECT_EQ(listener.events, "start,");
    EXPECT_TRUE(request->Loading());
    ZQXDate::SetFixedTime(kNow + SNRequest::kTimeLimitMs);
    session->Poll();
    EXPECT_EQ(listener.events, "start,fail");
    EXPECT_EQ(listener.error.domain, "http");
    EXPECT_EQ(listener.error.code, ZQXHttpExchange::kTimedOut);
    EXPECT_FALSE(request->Loading());
    EXPECT_TRUE(PumpUntil([&] { return server.iServer.Closed() == 1; })) << "the connection is dropped";
    // The call has already ended, so neither another Poll nor a late Cancel may tell the delegate
    // anything more.
    session->Poll();
    request->Cancel();
    EXPECT_EQ(listener.events, "start,fail");
}
