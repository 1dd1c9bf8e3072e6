/*
 * Drives real downloads against a local fake server, scripted hostile peers and an in-memory
 * transport, and checks what reaches the delegate. A test sets up a route, makes a download
 * watched by a recorder, starts it, runs the main thread until the recorder has been called, and
 * then reads the recorder and the requests the server kept. Many tests repeat this in both modes:
 * an async download answers on the main thread, a background one on another thread, and transport
 * failures carry different codes in the two. The device profile, the transport, the resolver and
 * the main thread's queue are shared by the process, so changes to them must not leak into later
 * tests.
 */
#include "AdNetProfile.h"
#include "AdNetTestKit.h"
#include "FakeAdServer.h"
#include "HostilePeers.h"
#include "PlatformSocket.h"
#include "ZQXHttpExchange.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

namespace {

class AdNetURLDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile is shared by the whole process. A known identifier lets the GET test hash
        // the same string itself and compare it with the header sent.
        AdNetProfile::Shared().deviceIdentifier = "device-under-test";
        // Async answers are queued for the main thread, so the thread running the test has to be
        // bound as that one before a download starts; otherwise Wait would not be draining the
        // right queue.
        ZQXMainThread::Static()->BindCurrentThread();
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before its own reset, so the transport is also taken away
        // here; the next test would otherwise be answered from memory instead of by its server.
        ZQXHttpExchange::SetTransport(nullptr);
        // The queue outlives the fixture, so it is drained here and not during the next test.
        ZQXMainThread::Static()->RunPending(0);
    }

    // A download watched by rec, in the given mode.
    std::shared_ptr<AdNetURLDownload> Make(DownloadRecorder& rec, bool background) {
        // The recorder is attached and the mode chosen before any load starts. Callers declare rec
        // ahead of the returned download, so their handle is let go before rec is destroyed.
        auto d = AdNetURLDownload::Create();
        rec.Watch(*d);
        d->SetInBackground(background);
        return d;
    }
    static bool Wait(DownloadRecorder& rec) {
        // A failure ends the wait as well as a success. A test that expected the other outcome
        // therefore goes on to its checks and shows the error it got.
        return RunMainUntil([&] { return rec.Calls() > 0; });
    }
    FakeAdServer server;
};

TEST_F(AdNetURLDownloadTest, GetCarriesAgentAndDeviceHash) {
    // The fields are the status, the body, extra header lines (each ended by a CRLF) and a flag
    // that makes the server stall instead of answering.
    server.Route("/ad", {200, "{\"ok\":1}", "", false});
    DownloadRecorder rec;
    auto d = Make(rec, false);
    d->LoadContentsOfURLAtString(server.URL("/ad?x=1"));
    ASSERT_TRUE(Wait(rec));
    EXPECT_EQ(1, rec.successes);
    EXPECT_EQ("{\"ok\":1}", rec.data);
    EXPECT_EQ(std::this_thread::get_id(), rec.thread); // answered on the main thread
    ASSERT_EQ(1, server.Requests());
    const std::string req = server.Request(0);
    EXPECT_EQ("GET", FakeAdServer::Method(req));
    // The target is compared with its query, so dropping or rewriting "?x=1" on the way would
    // show.
    EXPECT_EQ("/ad?x=1", FakeAdServer::Target(req));
    EXPECT_EQ(AdNetURLDownload::UserAgent(), FakeAdServer::Header(req, "USER-AGENT"));
    EXPECT_EQ(AdNetURLDownload::HashedISU("device-under-test"), FakeAdServer::Header(req, "X-ADNET-ISU"));
    // The fake server gives "<absent>" for a header the request did not have; a GET has no body
    // and so must name no content type.
    EXPECT_EQ("<absent>", FakeAdServer::Header(req, "CONTENT-TYPE"));
}

TEST_F(AdNetURLDownloadTest, PostBodyAndContentType) {
    server.Route("/post", {200, "", "", false});
    for (bool background : {false, true}) {
        for (std::string type : {"", "application/json"}) {
            DownloadRecorder rec;
            auto d = Make(rec, background);
            // Passing a body is what turns the load into a POST. The escape in it must arrive as
            // written: "%26" may become neither "&" nor "%2526".
            d->LoadContentsOfURLAtString(server.URL("/post"), std::string("a=1&b=%26"), type);
            ASSERT_TRUE(Wait(rec));
            EXPECT_EQ(1, rec.successes);
            EXPECT_EQ("", rec.data); // an empty body is still a success
            // Requests pile up over the four rounds, so this round's is the last one: in the third
            // round Requests() is 3 and the index is 2.
            const std::string req = server.Request(server.Requests() - 1);
            EXPECT_EQ("POST", FakeAdServer::Method(req));
            EXPECT_EQ("a=1&b=%26", FakeAdServer::Body(req));
            // An empty type stands for the form type, which is what the server must then see.
            EXPECT_EQ(type.empty() ? "application/x-www-form-urlencoded" : type,
                      FakeAdServer::Header(req, "CONTENT-TYPE"));
        }
    }
}

// The ad server's answers are small: one past the answer's bound (an
// endless one, a length announced past it, a gzip bomb) fails the download
// with an error naming the bound, which once took a gigabyte and then
// blamed a lost connection; a picture may be larger, to its own bound.
TEST_F(AdNetURLDownloadTest, AnswersPastTheirBoundFailNamingIt) {
    // The message tells which check refused the answer. 256 KiB is 262144 bytes, so an announced
    // length of 300000 is refused from the header, while the endless answer is refused by counting
    // what arrives. The gzip case is measured after inflating, since its compressed size says
    // little about the memory it would take.
    struct Case {
        const char* what;
        ScriptedServer::Script script;
        bool picture;
        const char* message;
    } cases[] = {
        {"endless answer", HostileAnswers::Endless("Content-Type: application/json\r\n", std::string(4096, '[')), false,
         "the body passes its bound of 256 KiB (the ad answer)"},
        {"announced length", HostileAnswers::Announcing("300000"), false,
         "the announced Content-Length passes the body's bound of 256 KiB (the ad answer)"},
        {"gzip bomb", HostileAnswers::GzipBomb(64 << 20, "application/json"), false,
         "the inflated body passes its bound of 256 KiB (the ad answer)"},
        {"endless picture", HostileAnswers::Endless("Content-Type: image/png\r\n", std::string(4096, 'p')), true,
         "the body passes its bound of 4 MiB (an ad picture)"},
    };
    for (const Case& c : cases) {
        for (bool background : {false, true}) {
            server.RouteScript("/hostile", c.script);
            DownloadRecorder rec;
            auto d = Make(rec, background);
            // The bound has to be raised before the load. The text passed with it is what the
            // message shows in brackets; without this call the picture would be held to 256 KiB
            // and reported as "the ad answer".
            if (c.picture) d->SetMaxBody(AdNetURLDownload::kMaxPictureBytes, "an ad picture");
            d->LoadContentsOfURLAtString(server.URL("/hostile"));
            ASSERT_TRUE(Wait(rec)) << c.what;
            EXPECT_EQ(0, rec.successes) << c.what;
            // A background download hands on the exchange's own code, while an async one folds it
            // into -4. The message is the same in both modes, so it is what tells the async
            // failures apart.
            EXPECT_EQ(background ? ZQXHttpExchange::kDataLengthExceedsMaximum : -4, rec.error.code) << c.what;
            EXPECT_EQ(c.message, rec.error.message) << c.what;
            // What had arrived before the bound was passed is not handed to the delegate.
            EXPECT_EQ("", rec.data) << c.what;
        }
    }
}

TEST_F(AdNetURLDownloadTest, ServerErrorFailsInBothModes) {
    for (bool background : {false, true}) {
        DownloadRecorder rec;
        auto d = Make(rec, background);
        // No route is set for this path, so the fake server answers 404.
        d->LoadContentsOfURLAtString(server.URL("/missing"));
        ASSERT_TRUE(Wait(rec));
        EXPECT_EQ(0, rec.successes);
        // A bad status gives -3 in both modes, unlike the transport failures, whose code depends
        // on the mode.
        EXPECT_EQ(-3, rec.error.code);
        EXPECT_EQ("the server answered with status 404", rec.error.message);
        EXPECT_EQ(AdNetURLDownload::kErrorDomain, rec.error.domain);
        // Async failures must arrive on this thread and background ones on another, so the
        // comparison of the thread ids has to equal the mode flag.
        EXPECT_EQ(background, std::this_thread::get_id() != rec.thread);
    }
}

TEST_F(AdNetURLDownloadTest, EmptyURLFailsAtOnce) {
    // The second string is nothing but white space, so trimming leaves it empty and it fails like
    // the first.
    for (std::string url : {"", " \n\t "}) {
        DownloadRecorder rec;
        auto d = Make(rec, true);
        d->LoadContentsOfURLAtString(url);
        // There is no Wait here on purpose: even in background mode the failure is delivered
        // inside the load call.
        EXPECT_EQ(1, rec.failures); // before the call returned
        EXPECT_EQ(-1, rec.error.code);
    }
    DownloadRecorder rec;
    auto d = Make(rec, false);
    // Trimming touches the ends alone, so the inner space stays and the URL is refused, again
    // before the call returns.
    d->LoadContentsOfURLAtString("http://a b/");
    EXPECT_EQ(-1, rec.error.code);
    EXPECT_EQ(0, server.Requests());
}

TEST_F(AdNetURLDownloadTest, URLIsTrimmed) {
    server.Route("/t", {200, "yes", "", false});
    DownloadRecorder rec;
    auto d = Make(rec, false);
    d->LoadContentsOfURLAtString(" \r\n" + server.URL("/t") + "\t \n");
    ASSERT_TRUE(Wait(rec));
    EXPECT_EQ("yes", rec.data);
    // The trimmed form is also what the download keeps and reports, not just what it sends.
    EXPECT_EQ(server.URL("/t"), d->TargetURL());
    EXPECT_NE(std::string::npos, d->Description().find(" url:" + server.URL("/t") + ">"));
}

TEST_F(AdNetURLDownloadTest, RedirectIsFollowedAndRecorded) {
    // The first hop gives a relative location and the second an absolute one, so both ways of
    // resolving are covered.
    server.Route("/old", {302, "", "Location: /mid\r\n", false});
    server.Route("/mid", {301, "", "Location: " + server.URL("/new") + "\r\n", false});
    server.Route("/new", {200, "landed", "", false});
    for (bool background : {false, true}) {
        DownloadRecorder rec;
        auto d = Make(rec, background);
        d->LoadContentsOfURLAtString(server.URL("/old"));
        ASSERT_TRUE(Wait(rec));
        EXPECT_EQ("landed", rec.data);
        // The recorded URL is the last one that answered with a redirect: for /old to /mid to /new
        // it is /mid, neither the start nor the page that was finally read.
        EXPECT_EQ(server.URL("/mid"), d->RedirectFreeURL());
    }
    // Every hop carries the client's headers.
    for (const std::string& req : server.RequestsTo("/new"))
        EXPECT_EQ(AdNetURLDownload::UserAgent(), FakeAdServer::Header(req, "USER-AGENT"));
}

// A transport installed for the process answers every hop in place of the
// engine's client (a fuzz harness answers from memory): redirects are still
// followed and recorded, each hop carries the client's headers, a failure
// keeps its code; with none installed again the network answers.
TEST_F(AdNetURLDownloadTest, AnInstalledTransportAnswersEveryHop) {
    // Static storage lets the lambda below write to these without capturing anything. It also
    // keeps their contents when the test is repeated in one process, hence the clear.
    static std::vector<std::string> asked;
    static std::string agent;
    asked.clear();
    ZQXHttpExchange::SetTransport([](const ZQXHttpExchange& request, const std::string& url,
                                     ZQXHttpExchange::Reply& reply) {
        asked.push_back(url);
        for (const auto& header : request.iHeaders)
            if (header.first == "USER-AGENT") agent = header.second;
        // A result other than 0 is the failure code of the hop; 0 means that reply has been filled
        // in.
        if (url == "http://memory.test/gone") return static_cast<int>(ZQXHttpExchange::kCannotFindHost);
        if (url == "http://memory.test/big") {
            reply.status = 200;
            // One byte past the bound is the smallest body that must be refused.
            reply.body.assign(AdNetURLDownload::kMaxAnswerBytes + 1, 'b');
            return 0;
        }
        if (url == "http://memory.test/old") {
            reply.status = 302;
            reply.headers = "Location: /new\r\n";
            // The location is relative; the exchange resolves it against the URL just asked, which
            // gives the second entry checked below.
            reply.location = "/new";
            return 0;
        }
        reply.status = 200;
        reply.body = "from memory";
        return 0;
    });
    for (bool background : {false, true}) {
        // Without this the second mode would still find the four URLs of the first (old, new,
        // gone, big) and the comparison below would fail.
        asked.clear();
        DownloadRecorder rec;
        auto d = Make(rec, background);
        d->LoadContentsOfURLAtString("http://memory.test/old");
        ASSERT_TRUE(Wait(rec));
        EXPECT_EQ("from memory", rec.data);
        // With a single redirect the last URL that redirected is also the first one asked.
        EXPECT_EQ("http://memory.test/old", d->RedirectFreeURL());
        EXPECT_EQ((std::vector<std::string>{"http://memory.test/old", "http://memory.test/new"}), asked);
        EXPECT_EQ(AdNetURLDownload::UserAgent(), agent);

        DownloadRecorder lost;
        auto gone = Make(lost, background);
        gone->LoadContentsOfURLAtString("http://memory.test/gone");
        ASSERT_TRUE(Wait(lost));
        EXPECT_EQ(1, lost.failures);
        EXPECT_EQ(background ? ZQXHttpExchange::kCannotFindHost : -4, lost.error.code);

        // An answer past the bound is refused from memory too.
        DownloadRecorder big;
        auto large = Make(big, background);
        large->LoadContentsOfURLAtString("http://memory.test/big");
        ASSERT_TRUE(Wait(big));
        EXPECT_EQ(1, big.failures);
        EXPECT_EQ("the body passes its bound of 256 KiB (the ad answer)", big.error.message);
    }
    // The transport has to go before the last download, which must reach the real server.
    ZQXHttpExchange::SetTransport(nullptr);
    server.Route("/real", {200, "from the server", "", false});
    DownloadRecorder rec;
    auto d = Make(rec, false);
    d->LoadContentsOfURLAtString(server.URL("/real"));
    ASSERT_TRUE(Wait(rec));
    EXPECT_EQ("from the server", rec.data);
}

TEST_F(AdNetURLDownloadTest, RedirectsOnlyToWebURLsAndBounded) {
    server.Route("/other", {302, "", "Location: file:///etc/passwd\r\n", false});
    server.Route("/loop", {302, "", "Location: /loop\r\n", false});
    DownloadRecorder rec;
    // Background mode is used because it shows the exchange's own codes; an async download would
    // not tell these two failures apart from others by code.
    auto d = Make(rec, true);
    d->LoadContentsOfURLAtString(server.URL("/other"));
    ASSERT_TRUE(Wait(rec));
    // The redirect is refused by its scheme, so nothing is read from the local file.
    EXPECT_EQ(ZQXHttpExchange::kUnsupportedURL, rec.error.code);

    DownloadRecorder loop;
    auto l = Make(loop, true);
    l->LoadContentsOfURLAtString(server.URL("/loop"));
    ASSERT_TRUE(Wait(loop));
    EXPECT_EQ(ZQXHttpExchange::kTooManyRedirects, loop.error.code);
    // The first request is not a redirect, so the server sees one more than the limit; the
    // redirect that comes after that is refused without being asked for.
    EXPECT_EQ(ZQXHttpExchange::kMaxRedirects + 1, static_cast<int>(server.RequestsTo("/loop").size()));
}

int ClosedPort() {
    // Port 0 lets the system pick a free port. The number is read before the listener is destroyed
    // on return, so the caller gets a port that nothing listens on any more, or 0 if none could be
    // opened.
    std::unique_ptr<PlatformListener> listener(PlatformListener::Open(0));
    return listener ? listener->Port() : 0;
}

int NoHost(const char*, PlatformAddresses&) {
    // Fails each lookup and leaves the address list as it was.
    return -1;
}

TEST_F(AdNetURLDownloadTest, TransportFailuresCarryPlatformCodes) {
    TempDir dir;
    // The certificate names the right address, so the missing trust in its issuer is the one
    // ground left for refusing it.
    TestCertificates untrusted(dir.Path(), "stranger", "IP:127.0.0.1");
    ScriptedServer stranger(untrusted.certFile, untrusted.keyFile);
    server.Route("/slow", {200, "", "", true});
    struct Case {
        std::string url;
        // The codes expected in the two modes. The ftp URL is the one case here whose async code
        // is -2 and not -4.
        int background, async;
        std::string reason; // the error's message, in both modes
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    for (const Case& c :
         {Case{refused, ZQXHttpExchange::kCannotConnectToHost, -4, "no connection could be made"},
          Case{"http://ads.example.test/", ZQXHttpExchange::kCannotFindHost, -4, "the host was not found"},
          Case{stranger.URL("/"), ZQXHttpExchange::kSecureConnectionFailed, -4, "the secure connection was refused"},
          Case{server.URL("/slow"), ZQXHttpExchange::kTimedOut, -4, "no answer within 0.3 s"},
          Case{"ftp://127.0.0.1/x", ZQXHttpExchange::kUnsupportedURL, -2, "the URL is not http or https"}}) {
        // Every name fails to resolve for the unknown host (numbers still do).
        PlatformSocket::SetResolver(c.background == ZQXHttpExchange::kCannotFindHost ? &NoHost : nullptr);
        for (bool background : {true, false}) {
            DownloadRecorder rec;
            auto d = Make(rec, background);
            // Only the stalled answer waits out a (short) time limit.
            if (c.background == ZQXHttpExchange::kTimedOut) d->SetTimeout(0.3);
            d->LoadContentsOfURLAtString(c.url);
            ASSERT_TRUE(Wait(rec)) << c.url;
            EXPECT_EQ(0, rec.successes);
            EXPECT_EQ(background ? c.background : c.async, rec.error.code) << c.url;
            EXPECT_EQ(c.reason, rec.error.message) << c.url;
            EXPECT_EQ("", d->Data());
        }
    }
    PlatformSocket::SetResolver(nullptr);
}

// Certificates of the trusted CA that still must be refused: one for
// another host, one expired. Nothing is sent; the download fails as a
// secure connection refused, and the verifier's reason is logged once.
TEST_F(AdNetURLDownloadTest, ExpiredOrMisnamedCertificateOfATrustedCAIsRefused) {
    // The first certificate names a DNS host while the client connects to 127.0.0.1. The second
    // names the right address, but its validity ran from two days ago to one day ago (86400
    // seconds are a day).
    struct Case {
        const char* reason;
        TestCertificates::Leaf cert;
    } cases[] = {{"IP address mismatch", server.Certs().Issue("elsewhere", "DNS:elsewhere.test")},
                 {"certificate has expired", server.Certs().Issue("expired", "IP:127.0.0.1", -2 * 86400, -86400)}};
    for (const Case& c : cases) {
        // One server serves both modes of a case, so the count of requests after the loop covers
        // both downloads.
        ScriptedServer refused(c.cert.certFile, c.cert.keyFile);
        for (bool background : {true, false}) {
            SCOPED_TRACE(std::string(c.reason) + (background ? ", background" : ", async"));
            // Made anew for each mode and before the load, so the count of 1 below is for this
            // download alone.
            LogCapture log;
            DownloadRecorder rec;
            auto d = Make(rec, background);
            d->LoadContentsOfURLAtString(refused.URL("/ad"));
            ASSERT_TRUE(Wait(rec));
            EXPECT_EQ(0, rec.successes);
            EXPECT_EQ(background ? ZQXHttpExchange::kSecureConnectionFailed : -4, rec.error.code);
            EXPECT_EQ("the secure connection was refused", rec.error.message);
            EXPECT_EQ(1u, log.Count(c.reason)) << log.Joined();
        }
        // The handshake fails before the request is written, so its URL and headers never reach
        // the server.
        EXPECT_EQ(0, refused.Requests());
    }
}

TEST_F(AdNetURLDownloadTest, CancelSilencesTheDelegate) {
    server.Route("/slow", {200, "", "", true});
    for (bool background : {false, true}) {
        DownloadRecorder rec;
        auto d = Make(rec, background);
        // The count of closed connections runs on over both rounds, so the cancel is measured
        // against its value before the load.
        const int closedBefore = server.Server().Closed();
        d->LoadContentsOfURLAtString(server.URL("/slow"));
        // The cancel has to hit a transfer that is under way, so the request must have arrived
        // first. Requests to /slow add up: the first round waits for one, the second for two.
        ASSERT_TRUE(RunMainUntil([&] { return static_cast<int>(server.RequestsTo("/slow").size()) > (background ? 1 : 0); }));
        d->Cancel();
        EXPECT_EQ(nullptr, d->Delegate());
        // The connection goes; nothing reaches the delegate.
        ASSERT_TRUE(RunMainUntil([&] { return server.Server().Closed() > closedBefore; }));
        // An answer that had been queued in spite of the cancel would run here and be counted.
        ZQXMainThread::Static()->RunPending(0);
        EXPECT_EQ(0, rec.Calls());
    }
}

// At exit every transfer still waiting for its server is cancelled and its
// thread ended well before its own time limit (15 s), so none is left in
// the network or TLS code while the program's statics go; the answers they
// posted are dropped unrun with the main thread's queue.
TEST_F(AdNetURLDownloadTest, StoppingTransfersAtExitEndsEveryTransferThread) {
    server.Route("/slow", {200, "", "", true});
    DownloadRecorder rec;
    // One recorder watches both downloads, so a call from either would spoil the zero at the end.
    auto async = Make(rec, false), background = Make(rec, true);
    async->LoadContentsOfURLAtString(server.URL("/slow"));
    background->LoadContentsOfURLAtString(server.URL("/slow"));
    ASSERT_TRUE(RunMainUntil([&] { return server.RequestsTo("/slow").size() >= 2; }));
    EXPECT_EQ(2, AdNetURLDownload::RunningTransfers());
    // The limit of 5000 ms is well below the transfers' own 15 s, so a true result means they were
    // stopped and did not just time out.
    EXPECT_TRUE(AdNetURLDownload::StopTransfers(5000));
    EXPECT_EQ(0, AdNetURLDownload::RunningTransfers());
    // Discard drops the queued answers unrun; the RunPending after it shows that none was left.
    ZQXMainThread::Static()->Discard();
    ZQXMainThread::Static()->RunPending(0);
    // The background transfer answers on its own thread: stopped, it is
    // silent too.
    EXPECT_EQ(0, rec.Calls());
}

TEST_F(AdNetURLDownloadTest, FailingDownloadOutlivesItsDelegatesRelease) {
    // The delegate drops its only reference inside the failure selector.
    struct Owner {
        // The one lasting reference to the download, so the reset below gives up the test's whole
        // share in it.
        std::shared_ptr<AdNetURLDownload> download;
        int failures = 0;
        void Ok(AdNetURLDownload*) {}
        void Failed(AdNetURLDownload* d) {
            ++failures;
            d->Cancel();
            // After this the download lives on only through what its own machinery holds during
            // the callback, and d must stay usable until Failed returns.
            download.reset();
            EXPECT_EQ(-3, d->Error().code); // still alive here
        }
    } owner;
    owner.download = AdNetURLDownload::Create();
    // Watches the lifetime without lengthening it.
    std::weak_ptr<AdNetURLDownload> watch = owner.download;
    owner.download->SetDelegate(&owner, &Owner::Ok, &Owner::Failed);
    owner.download->LoadContentsOfURLAtString(server.URL("/none"));
    ASSERT_TRUE(RunMainUntil([&] { return owner.failures > 0; }));
    ZQXMainThread::Static()->RunPending(0);
    EXPECT_TRUE(watch.expired()); // gone at the end of the cycle
}

} // namespace
