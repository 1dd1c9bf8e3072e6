/*
 * Runs an HTTP client against an in-process TLS server to show when a certificate is accepted and
 * what a refusal looks like from both ends. The fixture makes one CA trusted, a test starts a
 * server with a chosen certificate, and pumping the rig drives the request until the recorder has
 * seen its end. Only then are the recorded events, the server's request text and the log compared.
 */
#include "HttpTestEngine.h"
#include "ScriptedServer.h"
#include "TestCertificates.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace zqx_https_test {

std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// An https server on 127.0.0.1 whose certificate names altName, signed by a
// CA made for the test; the client trusts the CA of `trusted`.
class Https : public ::testing::Test {
protected:
    // Declared first because members are built in order and the certificate sets below write under
    // its path.
    TempDir dir;
    TestCertificates ours{dir.Path(), "ours", "IP:127.0.0.1"};
    TestCertificates other{dir.Path(), "other", "IP:127.0.0.1"};
    TestCertificates misnamed{dir.Path(), "misnamed", "DNS:elsewhere.test"};
    HttpTestRig rig;

    void SetUp() override { ASSERT_EQ(PlatformSocket::AddTrustFile(ours.caFile.c_str()), 0); }
    // Trust is set through a static call rather than a fixture member, so it needs its own reset;
    // gtest runs this even after a failed assertion.
    void TearDown() override { PlatformSocket::AddTrustFile(nullptr); }

};

TEST_F(Https, TrustedCertificateForTheAddressCarriesTheExchange) {
    ScriptedServer server(ours.certFile, ours.keyFile);
    std::string big(200000, 'b'); // several TLS records each way
    server.Add({ScriptedServer::Send(Answer(big))});
    Recorder r(&rig);
    r.onOpen = [&](ZQXHttpHubStub* stub) {
        stub->SetRequestMethod(ZQXString("POST"));
        stub->SetSendText(ZQXString(std::string(100000, 'a').c_str()));
    };
    rig.Hub()->Request(ZQXString(server.URL("/p").c_str()), &r, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(r.Count("error"), 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, big);
    std::string request = server.Request(0);
    // With a start position of 0, rfind can match only at index 0, so this is a prefix test.
    EXPECT_EQ(request.rfind("POST /p HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()), 0), 0u);
    EXPECT_EQ(request.substr(request.size() - 100000), std::string(100000, 'a'));
}

TEST_F(Https, UntrustedOrMisnamedCertificateFailsBeforeAnyRequestText) {
    // The second case has two defects but expects the issuer error: a name mismatch is the logged
    // reason only once the chain is trusted. The expired certificate's validity runs from two days
    // ago to one day ago.
    struct Case {
        const char* name;
        TestCertificates::Leaf cert;
        const char* logged; // the verifier's own reason, once
    } cases[] = {
        {"unknown CA", {other.certFile, other.keyFile}, "protocol error): unable to get local issuer certificate"},
        {"wrong host name, unknown CA", {misnamed.certFile, misnamed.keyFile},
         "protocol error): unable to get local issuer certificate"},
        {"wrong host name, trusted CA", ours.Issue("elsewhere", "DNS:elsewhere.test"),
         "protocol error): IP address mismatch"},
        {"expired, trusted CA", ours.Issue("expired", "IP:127.0.0.1", -2 * 86400, -86400),
         "protocol error): certificate has expired"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ScriptedServer server(c.cert.certFile, c.cert.keyFile);
        server.Add({ScriptedServer::Send(Answer("must not arrive"))});
        Recorder r(&rig);
        ZQXHttpHubStub* stub = rig.Hub()->Request(ZQXString(server.URL("/x").c_str()), &r, 0, 0, 1, 0);
        // The extra reference keeps the stub readable for FailureReason after the request has
        // ended; the Release below pairs with it.
        ++stub->iRefCount;
        ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
        EXPECT_EQ(r.Joined(), "open,error");
        EXPECT_EQ(r.body, "");
        EXPECT_STREQ(static_cast<ZQXGenHttpHubStub*>(stub)->FailureReason(),
                     "the secure connection failed (untrusted certificate, wrong host name or protocol error)");
        stub->Release();
        EXPECT_EQ(server.Requests(), 0);
        // The server counts the failed handshake on its own side, possibly after the client's
        // error, so this is waited for.
        EXPECT_TRUE(rig.PumpUntil([&] { return server.HandshakesFailed() == 1; }));
        EXPECT_EQ(log.Count(c.logged), 1u) << log.Joined();
        EXPECT_EQ(log.Count("failed: the secure connection failed"), 1u);
    }
}

} // namespace zqx_https_test
