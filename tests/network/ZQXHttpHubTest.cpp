#include "HttpTestCodec.h"
#include "HttpTestEngine.h"
#include "HostilePeers.h"
#include "ScriptedServer.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"
#include "ZQXShellText.h"
#include "ZQXTestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>

namespace zqx_http_hub_test {

std::string Answer(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

ZQXString S(const std::string& s) {
    return ZQXString(s.c_str());
}

// A kept reference on a stub, for tests that look at it across frames.
struct Held {
    ZQXGenHttpHubStub* p;
    explicit Held(ZQXHttpHubStub* s) : p(static_cast<ZQXGenHttpHubStub*>(s)) { ++p->iRefCount; }
    ~Held() { p->Release(); }
};

class HttpHub : public ::testing::Test {
protected:
    HttpTestRig rig;
    ScriptedServer server;
    ZQXGenHttpHub* hub = rig.Hub();

    ZQXHttpHubStub* Get(Recorder& r, const std::string& path, int lane = 1) {
        return hub->Request(S(server.URL(path)), &r, 0, 0, lane, 0);
    }
    bool WaitEnd(Recorder& r) {
        return rig.PumpUntil([&] { return r.Ended(); });
    }
    bool Idle() { return hub->IsBusy() == 0; }
    // Plays script as the answer to a GET of path; false when it never ended.
    bool Play(const ScriptedServer::Script& script, Recorder& r, const std::string& path) {
        server.Add(script);
        Get(r, path);
        return WaitEnd(r);
    }
};

TEST_F(HttpHub, SendsTheExactRequestTextAndReportsTheAnswer) {
    ASSERT_NE(hub, nullptr);
    server.Add({ScriptedServer::Send(Answer("hello"))});
    Recorder r(&rig);
    r.onOpen = [](ZQXHttpHubStub* stub) {
        stub->SetRequestMethod(S("POST"));
        stub->AddRequestHeader(S("X-A"), S(" 1 "));
        stub->SetSendText(S("abc"));
    };
    ZQXHttpHubStub* stub = hub->Request(S(server.URL("/p?q=1")), &r, 500, 7, 1, 0x42);
    EXPECT_EQ(stub->GetFlag(), 0x42u);
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.Joined(), "open,done");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(server.Request(0), "POST /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                     "\r\nContent-Length: 3\r\nAccept-Encoding: gzip,deflate\r\nX-A: 1\r\n\r\nabc");
    EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
}

TEST_F(HttpHub, ErrorStatusesEndAsDone) {
    server.Add({ScriptedServer::Send(Answer("missing", "404 Not Found"))});
    Recorder r(&rig);
    Get(r, "/nothing");
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.Joined(), "open,done");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "missing");
}

TEST_F(HttpHub, FirstBytesWithTheHeadAreStoredWithoutADownloadCall) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n";
    server.Add({ScriptedServer::Send(head + "aaa"), ScriptedServer::Gate(1), ScriptedServer::Send("bbb"),
                ScriptedServer::Gate(2), ScriptedServer::Send("ccc")});
    Recorder r(&rig);
    Held stub(Get(r, "/three"));
    ASSERT_TRUE(rig.PumpUntil([&] { return stub.p->iContent.iBufSize == 3; }));
    EXPECT_EQ(r.Joined(), "open");
    server.OpenGate(1);
    ASSERT_TRUE(rig.PumpUntil([&] { return r.Count("download") == 1; }));
    server.OpenGate(2);
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.Joined(), "open,download,download,done");
    EXPECT_EQ(r.frames[2], r.frames[3]); // the last piece and the end in one update
    EXPECT_EQ(r.body, "aaabbbccc");
}

// Each failure is logged once with what exactly went wrong.
TEST_F(HttpHub, AnswersThatEndBadlyReportErrors) {
    struct Case {
        const char* why;
        ScriptedServer::Script script;
        const char* logged;
    } cases[] = {
        {"closed mid-body", {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")},
         "the connection ended before the announced Content-Length"},
        {"closed without an answer", {ScriptedServer::Close()}, "the connection ended inside the answer's head"},
        {"closed inside the head", {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-")},
         "the connection ended inside the answer's head"},
        {"chunked body cut short", {ScriptedServer::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab")},
         "the connection ended before the last chunk"},
        {"broken chunk size", {ScriptedServer::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n"),
                               ScriptedServer::Hold()}, "a chunk size line is malformed"},
        {"gzip that does not inflate",
         {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nnope")},
         "the gzip or deflate coding of the body is damaged"},
        {"no status line", {ScriptedServer::Send("HTTX/1.1 two hundred\r\n\r\n")},
         "the answer's status line or headers are malformed"},
    };
    for (const Case& c : cases) {
        Recorder r(&rig);
        LogCapture log;
        ASSERT_TRUE(Play(c.script, r, "/bad")) << c.why;
        EXPECT_EQ(log.Count("/bad failed: "), 1u) << c.why << "\n" << log.Joined();
        EXPECT_EQ(log.Count(c.logged), 1u) << c.why << "\n" << log.Joined();
        EXPECT_EQ(r.Joined(), "open,error") << c.why;
        EXPECT_EQ(r.state, -1) << c.why;
        EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); })) << c.why;
    }
}

// Answers past the body's bound are refused once, in a line naming the
// bound (a length over it was once called a malformed head).
TEST_F(HttpHub, AnswersPastTheBodyBoundAreRefusedInALineNamingIt) {
    hub->iMaxBody = 64 * 1024;
    struct Case {
        const char* why;
        ScriptedServer::Script script;
        const char* logged;
    } cases[] = {
        {"endless", HostileAnswers::Endless("", std::string(4096, 'e')), "the body passes its bound of 64 KiB"},
        {"endless chunks", HostileAnswers::Endless("Transfer-Encoding: chunked\r\n", "1000\r\n" + std::string(4096, 'c') + "\r\n"),
         "the body passes its bound of 64 KiB"},
        {"announced over the bound", HostileAnswers::Announcing("65537"),
         "the announced Content-Length passes the body's bound of 64 KiB"},
        {"announced 2^63", HostileAnswers::Announcing("9223372036854775808"),
         "the announced Content-Length passes the body's bound of 64 KiB"},
        {"gzip bomb", HostileAnswers::GzipBomb(16 << 20, "text/plain"),
         "the inflated body passes its bound of 64 KiB"},
    };
    for (const Case& c : cases) {
        Recorder r(&rig);
        LogCapture log;
        ASSERT_TRUE(Play(c.script, r, "/big")) << c.why;
        EXPECT_EQ(log.Count(std::string("/big refused: ") + c.logged + " (HttpBodyLimit)"), 1u) << c.why << "\n"
                                                                                                << log.Joined();
        EXPECT_EQ(log.Count("/big failed"), 0u) << c.why << "\n" << log.Joined();
        EXPECT_EQ(r.events.back(), "error") << c.why;
        EXPECT_EQ(r.Count("done"), 0) << c.why;
        EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); })) << c.why;
    }
}

// Answers each within their bound may together pass the engine's memory
// limit: a body's block grows only while what peers hold stays within
// their budget (half the limit, and what the process leaves of it).
TEST_F(HttpHub, ABodyPastTheMemoryLeftIsRefusedNamingTheLimit) {
    const int64_t limit = ZQXMemBudget::Limit();
    // No room left (freed memory a body may reuse is resident already), in
    // whole MiB as the line says, its half as well.
    ZQXMemBudget::SetLimit(ZQXMemBudget::ResidentBytes() >> 21 << 21);
    for (const ScriptedServer::Script& script :
         {HostileAnswers::Announcing(std::to_string(32 << 20)), HostileAnswers::Endless("", std::string(65536, 'm'))}) {
        Recorder r(&rig);
        LogCapture log;
        ASSERT_TRUE(Play(script, r, "/big"));
        EXPECT_EQ(log.Count("/big refused: what peers hold would pass their bound of " +
                            std::to_string(ZQXMemBudget::Limit() >> 21) +
                            " MiB (half the ScriptMemoryLimit)"),
                  1u)
            << log.Joined();
        EXPECT_EQ(r.events.back(), "error");
    }
    ZQXMemBudget::SetLimit(limit);
}

// Interim answers come before the real one and are skipped.
TEST_F(HttpHub, InterimAnswersAreSkipped) {
    server.Add({ScriptedServer::Send("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-A: 1\r\n\r\n"),
                ScriptedServer::Pause(20), ScriptedServer::Send("HTTP/1.1 103 Early Hints\r\n\r\n" + Answer("real"))});
    Recorder r(&rig);
    Get(r, "/interim");
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "real");
}

TEST_F(HttpHub, AnswerWithoutALengthEndsWhenTheServerCloses) {
    server.Add({ScriptedServer::Send("HTTP/1.1 200 OK\r\n\r\nfirst"), ScriptedServer::Pause(20),
                ScriptedServer::Send(" second"), ScriptedServer::Close()});
    Recorder r(&rig);
    Get(r, "/stream");
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(r.body, "first second");
}

TEST_F(HttpHub, LargeBodyArrivesWholeInPiecesOfAtMost10240Bytes) {
    std::string body;
    for (int i = 0; body.size() < 300000; ++i)
        body += std::to_string(i * 7919) + ",";
    server.Add({ScriptedServer::Send(Answer(body))});
    Recorder r(&rig);
    Get(r, "/big");
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.events.back(), "done");
    EXPECT_EQ(r.body, body);
    EXPECT_GE(r.Count("download"), static_cast<int>(body.size() / 10240) - 1);
}

TEST_F(HttpHub, PoolRunsThreeAtOnceInQueueOrderAndTheFourthWaitsForAFreeWorker) {
    for (int i = 0; i < 5; ++i)
        server.Add({ScriptedServer::Gate(i), ScriptedServer::Send(Answer("r"))});
    Recorder r[5] = {Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    for (int i = 0; i < 5; ++i)
        Get(r[i], "/" + std::to_string(i));
    EXPECT_EQ(hub->GetCount(), 5);
    rig.Frame();
    EXPECT_EQ(hub->GetCount(), 2); // three handed to the pool, still in flight
    EXPECT_EQ(r[0].Joined(), "open");
    EXPECT_EQ(r[2].Joined(), "open");
    EXPECT_TRUE(r[3].events.empty());
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() == 3; }));
    rig.Pump(30);
    EXPECT_EQ(server.Accepted(), 3);
    EXPECT_TRUE(r[3].events.empty());

    std::string first = server.Request(0);
    int firstIndex = first[5] - '0'; // "GET /i ..."
    EXPECT_LT(firstIndex, 3);
    server.OpenGate(0); // the first connection accepted answers
    ASSERT_TRUE(rig.PumpUntil([&] { return r[3].Count("open") == 1; }));
    EXPECT_EQ(r[4].events.size(), 0u);
    for (int i = 1; i < 5; ++i)
        server.OpenGate(i);
    for (auto& x : r)
        ASSERT_TRUE(WaitEnd(x));
    for (auto& x : r)
        EXPECT_EQ(x.Joined(), "open,done");
    EXPECT_LT(r[3].frames[0], r[4].frames[0]); // queue order; the server sees them race
}

TEST_F(HttpHub, LaneZeroRunsOneRequestAfterAnother) {
    server.Add({ScriptedServer::Pause(30), ScriptedServer::Send(Answer("a"))});
    server.Add({ScriptedServer::Send(Answer("b"))});
    Recorder a(&rig), b(&rig);
    Get(a, "/a", 0);
    Get(b, "/b", 0);
    rig.Frame();
    EXPECT_EQ(a.Joined(), "open");
    EXPECT_TRUE(b.events.empty()); // the pool is idle, but lane 0 never uses it
    ASSERT_TRUE(WaitEnd(a));
    ASSERT_TRUE(WaitEnd(b));
    EXPECT_EQ(b.Joined(), "open,done");
    EXPECT_GT(b.frames[0], a.frames[1]);
    EXPECT_EQ(server.Request(0).substr(0, 7), "GET /a ");
}

TEST_F(HttpHub, BusyWhileOnlyQueuedAndCountFallsAtDispatch) {
    server.Add({ScriptedServer::Send(Answer("x"))});
    EXPECT_EQ(hub->IsBusy(), 0);
    Recorder r(&rig);
    Get(r, "/x");
    EXPECT_EQ(hub->IsBusy(), 1);
    EXPECT_EQ(hub->GetCount(), 1);
    rig.Frame();
    EXPECT_EQ(hub->GetCount(), 0);
    EXPECT_EQ(hub->IsBusy(), 1);
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
}

TEST_F(HttpHub, HubCancelReachesQueuedAndRunningRequestsOnce) {
    for (int i = 0; i < 4; ++i) // three pool workers and the lane-0 worker
        server.Add({ScriptedServer::Hold()});
    Recorder r[6] = {Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    for (int i = 0; i < 5; ++i)
        Get(r[i], "/held");
    Get(r[5], "/queued0", 0);
    hub->Request(S(server.URL("/queued0b")), &r[5], 0, 0, 0, 0); // same listener, second lane-0 request
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() == 4; }));
    hub->Cancel();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r[i].Count("cancel"), 1) << i;
    EXPECT_EQ(r[5].Count("cancel"), 2);
    EXPECT_EQ(hub->GetCount(), 0);
    EXPECT_EQ(hub->IsBusy(), 0);
    rig.Pump(20);
    for (auto& x : r)
        EXPECT_TRUE(x.Count("done") == 0 && x.Count("error") == 0);
    EXPECT_TRUE(rig.PumpUntil([&] { return server.Closed() == 4; })); // every connection was closed
}

TEST_F(HttpHub, CancelInsideDownloadEndsTheRequestAtOnce) {
    server.Add({ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"), ScriptedServer::Gate(1),
                ScriptedServer::Send("abc"), ScriptedServer::Hold()});
    Recorder r(&rig);
    r.onDownload = [](ZQXHttpHubStub* stub) { EXPECT_EQ(stub->Cancel(), 0); };
    Held stub(Get(r, "/cancel-me"));
    ASSERT_TRUE(rig.PumpUntil([&] { return stub.p->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_BODY; }));
    server.OpenGate(1);
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.Joined(), "open,download,cancel");
    rig.Pump(20);
    EXPECT_EQ(r.Joined(), "open,download,cancel");
    EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
    EXPECT_TRUE(rig.PumpUntil([&] { return server.Closed() == 1; }));
}

TEST_F(HttpHub, CancelWhileQueuedNeverConnects) {
    Recorder r(&rig);
    ZQXHttpHubStub* stub = Get(r, "/never");
    EXPECT_EQ(stub->Cancel(), 0);
    EXPECT_EQ(r.Joined(), "cancel");
    rig.Pump(20);
    EXPECT_EQ(r.Joined(), "cancel");
    EXPECT_EQ(hub->GetCount(), 0);
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(HttpHub, ServerThatNeverAnswersCanBeCancelled) {
    server.Add({ScriptedServer::Hold()});
    Recorder r(&rig);
    Held stub(Get(r, "/silent"));
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() == 1; }));
    rig.Pump(10);
    EXPECT_EQ(r.Joined(), "open");
    EXPECT_EQ(stub.p->Cancel(), 0);
    EXPECT_EQ(r.Joined(), "open,cancel");
    EXPECT_EQ(stub.p->GetState(), ZQXGenHttpHubStub::STATE_CANCELLED);
    EXPECT_EQ(hub->IsBusy(), 0);
    EXPECT_TRUE(rig.PumpUntil([&] { return server.Closed() == 1; }));
}

// A listener that places its next request from the cancel callback of a
// running one (the worker is still inside CancelRequest then) gets it
// served, on lane 0's one worker and on the pool alike.
TEST_F(HttpHub, ARequestPlacedFromTheCancelCallbackIsServed) {
    for (int lane : {0, 1}) {
        SCOPED_TRACE(lane == 0 ? "lane 0" : "pool");
        ScriptedServer fresh;
        fresh.Add({ScriptedServer::Hold()});
        fresh.Add({ScriptedServer::Send(Answer("next"))});
        Recorder first(&rig), next(&rig);
        first.onEnd = [&](ZQXHttpHubStub*) { hub->Request(S(fresh.URL("/next")), &next, 0, 0, lane, 0); };
        Held stub(hub->Request(S(fresh.URL("/held")), &first, 0, 0, lane, 0));
        ASSERT_TRUE(rig.PumpUntil([&] { return fresh.Requests() == 1; }));
        EXPECT_EQ(stub.p->Cancel(), 0);
        EXPECT_EQ(first.Joined(), "open,cancel");
        ASSERT_TRUE(WaitEnd(next));
        EXPECT_EQ(next.Joined(), "open,done");
        EXPECT_EQ(next.body, "next");
        EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
    }
}

// Straight on a worker (as an owner without a hub uses it): a request
// placed from the cancel callback, while the worker is still inside
// CancelRequest, is refused as busy and nothing of the cancelled one
// changes; the worker then serves the next request it is given.
TEST_F(HttpHub, AWorkerRefusesARequestPlacedFromItsOwnCancelCallback) {
    ScriptedServer fresh;
    fresh.Add({ScriptedServer::Hold()});
    fresh.Add({ScriptedServer::Send(Answer("later"))});
    ZQXHttpRequest* worker = ZQXHttpRequest::Create(nullptr);
    Recorder first(&rig), later(&rig);
    int placed = 1;
    ZQXGenHttpHubStub* again = ZQXGenHttpHubStub::Create();
    again->sURL = S(fresh.URL("/later"));
    again->lpListener = &later;
    first.onEnd = [&](ZQXHttpHubStub*) { placed = worker->DoRequest(again); };
    ZQXGenHttpHubStub* held = ZQXGenHttpHubStub::Create();
    held->sURL = S(fresh.URL("/held"));
    held->lpListener = &first;
    ASSERT_EQ(0, worker->DoRequest(held));
    ASSERT_TRUE(rig.PumpUntil([&] {
        worker->Update();
        return fresh.Requests() == 1;
    }));
    EXPECT_EQ(0, worker->CancelRequest());
    EXPECT_EQ(first.Joined(), "open,cancel");
    EXPECT_EQ(-1, placed);
    EXPECT_EQ(0, worker->IsBusy());
    EXPECT_TRUE(later.events.empty());
    ASSERT_EQ(0, worker->DoRequest(again));
    ASSERT_TRUE(rig.PumpUntil([&] {
        worker->Update();
        return later.Ended();
    }));
    EXPECT_EQ(later.Joined(), "open,done");
    EXPECT_EQ(later.body, "later");
    held->Release();
    again->Release();
    worker->Release();
}

// Three servers that accept and never answer take the whole pool; with the
// idle time-out they end through the error path and the fourth request is
// served.
TEST(HttpHubIdle, StalledServersDoNotHoldThePoolForEver) {
    HttpTestRig rig("HttpIdleTimeout=\"0.2\"");
    ScriptedServer server;
    ZQXGenHttpHub* hub = rig.Hub();
    for (int i = 0; i < 3; ++i)
        server.Add({ScriptedServer::Hold()});
    server.Add({ScriptedServer::Send(Answer("served"))});
    Recorder stalled[3] = {Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    Recorder last(&rig);
    for (Recorder& r : stalled)
        hub->Request(S(server.URL("/stall")), &r, 0, 0, 1, 0);
    hub->Request(S(server.URL("/last")), &last, 0, 0, 1, 0);
    for (Recorder& r : stalled) {
        ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
        EXPECT_EQ(r.Joined(), "open,error");
    }
    ASSERT_TRUE(rig.PumpUntil([&] { return last.Ended(); }));
    EXPECT_EQ(last.Joined(), "open,done");
    EXPECT_EQ(last.body, "served");
}

// A server that keeps sending, but too slowly or for too long, fails its
// request with a line naming the limit; one that keeps up is served.
TEST(HttpHubSlowServers, TricklingAndEndlessAnswersFailAtTheirLimits) {
    // Windows wide enough that a busy machine's late turn of a thread
    // neither fails the steady answers nor moves a failure to the other
    // limit; the servers send for three times as long as the limits.
    HttpTestRig rig("HttpMinRate=\"200\" HttpRateWindow=\"1\" HttpDeadline=\"2\"");
    ScriptedServer server;
    ZQXGenHttpHub* hub = rig.Hub();
    ScriptedServer::Script trickle = {
        ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")};
    ScriptedServer::Script endless = trickle;
    for (int i = 0; i < 120; ++i) {
        trickle.push_back(ScriptedServer::Send("x")); // 20 bytes a second
        trickle.push_back(ScriptedServer::Pause(50));
        endless.push_back(ScriptedServer::Send(std::string(2000, 'y'))); // 40 kB a second, for six seconds
        endless.push_back(ScriptedServer::Pause(50));
    }
    // Routed by path: the three connections are accepted in any order.
    server.SetResponder([trickle, endless](const std::string& request) {
        if (request.rfind("GET /trickle", 0) == 0) return trickle;
        if (request.rfind("GET /endless", 0) == 0) return endless;
        return ScriptedServer::Script{ScriptedServer::Send(Answer("steady"))};
    });
    Recorder slow(&rig), long_(&rig), fine(&rig);
    LogCapture log;
    hub->Request(S(server.URL("/trickle")), &slow, 0, 0, 1, 0);
    hub->Request(S(server.URL("/endless")), &long_, 0, 0, 1, 0);
    hub->Request(S(server.URL("/fine")), &fine, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return slow.Ended() && long_.Ended() && fine.Ended(); }));
    EXPECT_EQ(slow.Joined().substr(slow.Joined().rfind(',') + 1), "error");
    EXPECT_EQ(long_.Joined().substr(long_.Joined().rfind(',') + 1), "error");
    EXPECT_EQ(fine.body, "steady");
    EXPECT_EQ(log.Count("/trickle failed: the connection broke or the answer was malformed: the answer came slower "
                        "than the minimum rate (HttpMinRate over HttpRateWindow)"),
              1u)
        << log.Joined();
    EXPECT_EQ(log.Count("/endless failed: the connection broke or the answer was malformed: the request passed its "
                        "deadline (HttpDeadline)"),
              1u);
}

// Two machines whose servers accept and then say nothing hold more requests
// than the pool has workers; once they count as slow the pool grows, so the
// requests queued behind them (each machine still below its share) run long
// before their idle time ends; the pool shrinks back once they are done.
TEST(HttpHubSlowServers, SilentServersDoNotHoldEveryLaneAndGrownWorkersGoBack) {
    HttpTestRig rig("HttpSlowSeconds=\"0.2\"");
    ScriptedServer server, second("127.0.0.2");
    ZQXGenHttpHub* hub = rig.Hub();
    ASSERT_EQ(hub->iPool.Num(), 3);
    for (ScriptedServer* s : {&server, &second})
        s->SetResponder([](const std::string& request) {
            if (request.rfind("GET /stall", 0) == 0) return ScriptedServer::Script{ScriptedServer::Hold()};
            return ScriptedServer::Script{ScriptedServer::Send(Answer("served"))};
        });
    Recorder stalled[4] = {Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    Recorder last(&rig);
    LogCapture log;
    for (int i = 0; i < 4; ++i)
        hub->Request(S((i < 2 ? server : second).URL("/stall")), &stalled[i], 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() + second.Requests() >= 3; }));
    hub->Request(S(server.URL("/last")), &last, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return last.Ended(); }));
    EXPECT_EQ(last.Joined(), "open,done");
    EXPECT_EQ(last.body, "served");
    for (Recorder& r : stalled)
        EXPECT_FALSE(r.Ended()); // still waiting on their servers
    EXPECT_EQ(hub->iPool.Num(), 5);
    EXPECT_EQ(log.Count("every pool worker is held by a slow server"), 2u) << log.Joined();
    hub->Cancel();
    // The grown workers go once they are idle: the pool is back to its size.
    ASSERT_TRUE(rig.PumpUntil([&] { return hub->iPool.Num() == 3; }));
}

// Twenty requests to a server that accepts and says nothing: once they count
// as slow the pool could grow, but that host holds the pool's three workers
// and no more; a request to another host starts at once beside them, on a
// worker of its own, and the pool stays within its bound and goes back to
// its size.
TEST(HttpHubSlowServers, OneHostHoldsABoundedShareAndAnotherHostStartsAtOnce) {
    HttpTestRig rig("HttpSlowSeconds=\"0.05\"");
    ScriptedServer silent, other("127.0.0.2");
    ZQXGenHttpHub* hub = rig.Hub();
    silent.SetResponder([](const std::string&) { return ScriptedServer::Script{ScriptedServer::Hold()}; });
    other.SetResponder(
        [](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Answer("served"))}; });
    std::deque<Recorder> stalled;
    for (int i = 0; i < 20; ++i) {
        stalled.emplace_back(&rig);
        hub->Request(S(silent.URL("/stall")), &stalled.back(), 0, 0, 1, 0);
    }
    ASSERT_TRUE(rig.PumpUntil([&] { return silent.Requests() >= 3; }));
    rig.Pump(300); // six times the slow time: the pool would have grown on
    EXPECT_EQ(silent.Requests(), 3);
    EXPECT_EQ(hub->Holding(hub->HostKey(S(silent.URL("/")))), 3);
    Recorder fresh(&rig);
    hub->Request(S(other.URL("/fresh")), &fresh, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return fresh.Ended(); }));
    EXPECT_EQ(fresh.Joined(), "open,done");
    EXPECT_EQ(fresh.body, "served");
    EXPECT_LE(hub->iPool.Num(), ZQXGenHttpHub::kMaxPoolWorkers);
    for (Recorder& r : stalled)
        EXPECT_EQ(r.events.size() <= 1, true); // none ended: opened at most
    hub->Cancel();
    ASSERT_TRUE(rig.PumpUntil([&] { return hub->iPool.Num() == 3; }));
}

// The key the pool shares its workers by is the machine: the host name in
// lower case, whatever the scheme, user info, port, path, query or fragment.
TEST(HttpHubHostKey, NamesTheMachineWhateverThePortAndUserInfo) {
    const struct {
        const char* url;
        const char* key;
    } cases[] = {
        {"http://127.0.0.1:8080/x", "127.0.0.1"},
        {"http://127.0.0.1:8081", "127.0.0.1"},
        {"https://User:Pw@Games.Example:444/a?b#c", "games.example"},
        {"http://a@b@host:1/", "host"},
        {"http://host;jsessionid=1", "host"},
        {"http://host\\evil@other/", "host"},
        {"http://[::1]:81/", "::1"},
        {"host:80?q", "host"},
        // Every numeric spelling of an address is that address.
        {"http://127.1/", "127.0.0.1"},
        {"http://127.0.1:9/", "127.0.0.1"},
        {"http://0x7f000001/", "127.0.0.1"},
        {"http://0X7F000001/", "127.0.0.1"},
        {"http://2130706433/", "127.0.0.1"},
        {"http://0177.0.0.1/", "127.0.0.1"},
        {"http://0x7f.1/", "127.0.0.1"},
        {"http://[::ffff:127.0.0.1]/", "127.0.0.1"},
        {"http://[::FFFF:7f00:1]/", "127.0.0.1"},
        {"http://[0:0:0:0:0:0:0:1]/", "::1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQXToUtf8(ZQXGenHttpHub::HostKey(S(c.url))), c.key) << c.url;
}

// Twenty-two spellings of 127.0.0.1 (numeric forms and names that resolve
// to it), two silent requests each: the machine holds its three workers,
// however it is spelled, and a request to 127.0.0.2 is answered.
TEST(HttpHubSlowServers, EverySpellingOfOneMachineCountsAsThatMachine) {
    HttpTestRig rig("HttpSlowSeconds=\"0.05\"");
    ZQXGenHttpHub* hub = rig.Hub();
    ScriptedServer silent, other("127.0.0.2");
    silent.SetResponder([](const std::string&) { return ScriptedServer::Script{ScriptedServer::Hold()}; });
    other.SetResponder(
        [](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Answer("served"))}; });
    const char* const spellings[] = {
        "127.0.0.1",  "127.1",          "127.0.1",         "0x7f000001",         "0X7F000001",      "2130706433",
        "0177.0.0.1", "0x7f.0.0.1",     "0x7f.1",          "017700000001",       "127.0.0.01",      "0177.1",
        "0x7f.0.1",   "[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[::FFFF:127.0.0.1]", "user@127.0.0.1", "localhost",
        "LOCALHOST",  "LocalHost",      "a@localhost",     "0x7F.0x0.0x0.0x1"};
    static_assert(sizeof spellings / sizeof spellings[0] == 22, "twenty-two spellings");
    const std::string port = std::to_string(silent.Port());
    std::deque<Recorder> stalled;
    for (const char* spelling : spellings)
        for (int i = 0; i < 2; ++i) {
            stalled.emplace_back(&rig);
            hub->Request(S("http://" + std::string(spelling) + ":" + port + "/stall"), &stalled.back(), 0, 0, 1, 0);
        }
    ASSERT_TRUE(rig.PumpUntil([&] { return silent.Requests() >= 3; }));
    rig.Pump(300); // six times the slow time: the pool would have grown on
    EXPECT_EQ(silent.Requests(), 3);
    EXPECT_EQ(hub->Holding(S("127.0.0.1")), 3);
    Recorder fresh(&rig);
    hub->Request(S(other.URL("/fresh")), &fresh, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return fresh.Ended(); }));
    EXPECT_EQ(fresh.Joined(), "open,done");
    EXPECT_EQ(fresh.body, "served");
    hub->Cancel();
    ASSERT_TRUE(rig.PumpUntil([&] { return hub->iPool.Num() == 3; }));
}

// A name is counted as the machine it resolves to; one that does not
// resolve stands for itself, and its request fails as before, as does a
// URL without a host.
TEST(HttpHubSlowServers, ANameThatDoesNotResolveStandsForItself) {
    HttpTestRig rig;
    ZQXGenHttpHub* hub = rig.Hub();
    Recorder r(&rig);
    {
        struct Scope {
            Scope() {
                PlatformSocket::SetResolver([](const char*, PlatformAddresses&) { return -1; });
            }
            ~Scope() { PlatformSocket::SetResolver(nullptr); }
        } failing;
        hub->Request(S("http://no.such.host/"), &r, 0, 0, 1, 0);
        ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
    }
    EXPECT_EQ(r.Joined(), "open,error");
    Recorder none(&rig); // no host at all: nothing to look up, and it fails at once
    hub->Request(S("http:///x"), &none, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return none.Ended(); }));
    EXPECT_EQ(none.Joined(), "open,error");
}

// Forty answers trickling at 100 bytes a second (above the minimum rate)
// from twenty ports of one machine: that machine holds the pool's three
// workers, and a small request to another machine is answered as soon as
// its server answers, while all forty still run.
TEST(HttpHubSlowServers, ManyPortsOfOneMachineDoNotStallAnotherMachine) {
    HttpTestRig rig;
    ZQXGenHttpHub* hub = rig.Hub();
    ScriptedServer::Script trickle = {ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")};
    for (int i = 0; i < 600; ++i) {
        trickle.push_back(ScriptedServer::Send(std::string(10, 't')));
        trickle.push_back(ScriptedServer::Pause(100));
    }
    std::deque<ScriptedServer> ports(20);
    std::deque<Recorder> slow;
    for (ScriptedServer& port : ports) {
        port.SetResponder([trickle](const std::string&) { return trickle; });
        for (int i = 0; i < 2; ++i) {
            slow.emplace_back(&rig);
            hub->Request(S(port.URL("/trickle")), &slow.back(), 0, 0, 1, 0);
        }
    }
    auto accepted = [&] {
        int n = 0;
        for (ScriptedServer& port : ports)
            n += port.Requests();
        return n;
    };
    ASSERT_TRUE(rig.PumpUntil([&] { return accepted() >= 3; }));
    rig.Pump(50);
    EXPECT_EQ(accepted(), 3);
    EXPECT_EQ(hub->Holding(S("127.0.0.1")), 3);

    ScriptedServer other("127.0.0.2");
    other.SetResponder([](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(Answer("small"))}; });
    Recorder small(&rig);
    hub->Request(S(other.URL("/small")), &small, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return other.Requests() == 1; })) << "the other machine's request waits";
    ASSERT_TRUE(rig.PumpUntil([&] { return small.Ended(); }));
    EXPECT_EQ(small.Joined(), "open,done");
    EXPECT_EQ(small.body, "small");
    EXPECT_EQ(hub->iPool.Num(), 4);
    for (Recorder& r : slow)
        EXPECT_FALSE(r.Ended());
    hub->Cancel();
    ASSERT_TRUE(rig.PumpUntil([&] { return hub->iPool.Num() == 3; }));
}

// After other machines have used grown workers, one machine's requests run
// exactly three at once, in queue order: each starts when one of the three
// before it ends.
TEST(HttpHubSlowServers, OneMachineRunsThreeAtOnceInOrderAfterOtherMachinesWereUsed) {
    HttpTestRig rig;
    ZQXGenHttpHub* hub = rig.Hub();
    ScriptedServer one, two("127.0.0.2"), three("127.0.0.3");
    // "/<n>" waits for gate n before it answers.
    for (ScriptedServer* s : {&one, &two, &three})
        s->SetResponder([](const std::string& request) {
            const int gate = std::atoi(request.c_str() + 5);
            return ScriptedServer::Script{ScriptedServer::Gate(gate), ScriptedServer::Send(Answer("r"))};
        });
    std::deque<Recorder> mine, others;
    auto ask = [&](std::deque<Recorder>& into, ScriptedServer& s, int gate) {
        into.emplace_back(&rig);
        hub->Request(S(s.URL("/" + std::to_string(gate))), &into.back(), 0, 0, 1, 0);
    };
    for (int i = 0; i < 3; ++i)
        ask(mine, one, i);
    ask(others, two, 100);
    ask(others, three, 100);
    for (int i = 3; i < 6; ++i)
        ask(mine, one, i);
    ASSERT_TRUE(rig.PumpUntil([&] { return one.Requests() == 3 && two.Requests() == 1 && three.Requests() == 1; }));
    EXPECT_EQ(hub->iPool.Num(), 5); // the other machines started at once beside the three
    two.OpenGate(100);
    three.OpenGate(100);
    ASSERT_TRUE(rig.PumpUntil([&] { return others[0].Ended() && others[1].Ended(); }));
    rig.Pump(50);
    EXPECT_EQ(one.Requests(), 3); // the freed workers take none of this machine's
    EXPECT_EQ(hub->iPool.Num(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        one.OpenGate(i);
        ASSERT_TRUE(rig.PumpUntil([&] { return mine[i].Ended() && one.Requests() == 4 + i; }));
        rig.Pump(30);
        EXPECT_EQ(one.Requests(), 4 + i);
        EXPECT_EQ(hub->Holding(S("127.0.0.1")), 3);
        EXPECT_EQ(mine[3 + i].Joined(), "open"); // the next in the queue, and only it
        if (i < 2) {
            EXPECT_TRUE(mine[4 + i].events.empty());
        }
    }
    for (int i = 3; i < 6; ++i)
        one.OpenGate(i);
    for (Recorder& r : mine) {
        ASSERT_TRUE(rig.PumpUntil([&] { return r.Ended(); }));
        EXPECT_EQ(r.Joined(), "open,done");
    }
}

// An answer body kept in memory stops at the engine's body limit, counted
// on the inflated bytes: a small gzip of a large body fails.
TEST(HttpHubBody, BodiesStopAtTheEngineLimitAlsoWhenInflated) {
    HttpTestRig rig("HttpBodyLimit=\"1\"");
    ScriptedServer server;
    ZQXGenHttpHub* hub = rig.Hub();
    EXPECT_EQ(hub->iMaxBody, 1 << 20);
    const std::string packed = HttpTestCodec::Gzip(std::string(2 << 20, 'z'));
    ASSERT_LT(packed.size(), 65536u);
    server.Add({ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                     std::to_string(packed.size()) + "\r\n\r\n" + packed)});
    server.Add({ScriptedServer::Send(Answer(std::string(1 << 20, 'a')))});
    Recorder bomb(&rig), fits(&rig);
    hub->Request(S(server.URL("/bomb")), &bomb, 0, 0, 0, 0);
    hub->Request(S(server.URL("/fits")), &fits, 0, 0, 0, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return bomb.Ended() && fits.Ended(); }));
    EXPECT_EQ(bomb.events.back(), "error");
    EXPECT_EQ(fits.events.back(), "done");
    EXPECT_EQ(fits.body.size(), size_t(1) << 20);
}

// A coded body is inflated on the worker's thread, not in the engine's
// frame: the request waits in STATE_INFLATING meanwhile and then arrives
// whole; a cancel while it waits ends it at once and frees the worker.
TEST_F(HttpHub, CodedBodiesAreInflatedOnTheWorkerAndMayBeCancelledMeanwhile) {
    const std::string plain(300000, 'p');
    const std::string packed = HttpTestCodec::Gzip(plain);
    const std::string coded = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                              std::to_string(packed.size()) + "\r\n\r\n" + packed;
    server.Add({ScriptedServer::Send(coded)});
    server.Add({ScriptedServer::Send(coded)});
    Recorder whole(&rig), cancelled(&rig);
    Held first(Get(whole, "/whole"));
    bool inflating = false;
    ASSERT_TRUE(rig.PumpUntil([&] {
        inflating = inflating || first.p->GetState() == ZQXGenHttpHubStub::STATE_INFLATING;
        return whole.Ended();
    }));
    EXPECT_TRUE(inflating);
    EXPECT_EQ(whole.events.back(), "done");
    EXPECT_EQ(whole.body, plain);

    Held second(Get(cancelled, "/cancelled"));
    ASSERT_TRUE(rig.PumpUntil([&] { return second.p->GetState() == ZQXGenHttpHubStub::STATE_INFLATING; }));
    EXPECT_EQ(second.p->Cancel(), 0);
    EXPECT_EQ(cancelled.events.back(), "cancel");
    rig.Pump(20);
    EXPECT_EQ(cancelled.events.back(), "cancel");
    EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
}

TEST_F(HttpHub, UnusableURLsAndRefusedHeadersFailWithoutAConnection) {
    Recorder bad[4] = {Recorder(&rig), Recorder(&rig), Recorder(&rig), Recorder(&rig)};
    hub->Request(S("https://127.0.0.1/x"), &bad[0], 0, 0, 1, 0);
    hub->Request(S("http://127.0.0.1:0/x"), &bad[1], 0, 0, 1, 0);
    hub->Request(S(server.URL("/x\r\nX-Evil: 1")), &bad[2], 0, 0, 1, 0);
    bad[3].onOpen = [](ZQXHttpHubStub* stub) { stub->AddRequestHeader(S("X-A"), S("1\r\nX-Evil: 1")); };
    hub->Request(S(server.URL("/x")), &bad[3], 0, 0, 0, 0);
    for (auto& r : bad) {
        ASSERT_TRUE(WaitEnd(r));
        EXPECT_EQ(r.Joined(), "open,error");
    }
    rig.Pump(10);
    EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(HttpHub, RefusedConnectionIsAnError) {
    int port;
    {
        std::unique_ptr<PlatformListener> l(PlatformListener::Open(0));
        port = l->Port();
    }
    Recorder r(&rig);
    hub->Request(S("http://127.0.0.1:" + std::to_string(port) + "/"), &r, 0, 0, 1, 0);
    ASSERT_TRUE(WaitEnd(r));
    EXPECT_EQ(r.Joined(), "open,error");
}

TEST_F(HttpHub, RequestWithoutAListenerRunsQuietly) {
    server.Add({ScriptedServer::Send(Answer("quiet"))});
    hub->Request(S(server.URL("/quiet")), nullptr, 0, 0, 1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() == 1; }));
    EXPECT_TRUE(rig.PumpUntil([&] { return Idle(); }));
}

TEST_F(HttpHub, RequestToFileAndDetailedKeepTheirMarks) {
    Recorder r(&rig);
    auto* file = static_cast<ZQXGenHttpHubStub*>(
        hub->RequestToFile(S(server.URL("/f")), S("/tmp/f"), &r, 3, 4, 1, 5));
    auto* detailed = static_cast<ZQXGenHttpHubStub*>(hub->RequestDetailed(S(server.URL("/d")), &r, 0, 0, 1, 0));
    EXPECT_EQ(U16(file->sFilePath), u"/tmp/f");
    EXPECT_EQ(file->iValue, 3);
    EXPECT_EQ(file->dwTag, 4u);
    EXPECT_EQ(file->iKind, 0);
    EXPECT_EQ(detailed->iKind, 1);
    hub->Cancel();
    EXPECT_EQ(r.Count("cancel"), 2);
}

TEST_F(HttpHub, FreeingTheEngineWithRequestsInFlightCancelsThem) {
    server.Add({ScriptedServer::Hold()});
    Recorder running(&rig), queued(&rig);
    Get(running, "/held", 0);
    Get(queued, "/queued", 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return server.Requests() == 1; }));
    rig.Free();
    EXPECT_EQ(running.Joined(), "open,cancel");
    EXPECT_EQ(queued.Joined(), "cancel");
}

// ---- Host lookup ----

std::atomic<int> gLookupRelease{0};
std::atomic<int> gLookups{0};

int SlowFailingResolver(const char*, PlatformAddresses&) {
    ++gLookups;
    for (int i = 0; i < 5000 && !gLookupRelease; ++i)
        PlatformTime::SleepMillis(2);
    return -1;
}

int FailingResolver(const char*, PlatformAddresses&) {
    return -1;
}

struct ResolverScope {
    explicit ResolverScope(PlatformResolver r) { PlatformSocket::SetResolver(r); }
    ~ResolverScope() { PlatformSocket::SetResolver(nullptr); }
};

TEST_F(HttpHub, HostThatDoesNotResolveIsAnErrorAndTheWorkerServesAgain) {
    Recorder r(&rig);
    {
        ResolverScope scope(&FailingResolver);
        hub->Request(S("http://no.such.host/"), &r, 0, 0, 0, 0);
        ASSERT_TRUE(WaitEnd(r));
    }
    EXPECT_EQ(r.Joined(), "open,error");
    server.Add({ScriptedServer::Send(Answer("after"))});
    Recorder next(&rig);
    Get(next, "/after", 0);
    ASSERT_TRUE(WaitEnd(next));
    EXPECT_EQ(next.body, "after");
}

TEST_F(HttpHub, CancelWhileResolvingDoesNotWaitForTheLookup) {
    gLookupRelease = 0;
    gLookups = 0;
    ResolverScope scope(&SlowFailingResolver);
    Recorder r(&rig);
    Held stub(hub->Request(S("http://slow.host/"), &r, 0, 0, 0, 0));
    ASSERT_TRUE(rig.PumpUntil([&] { return gLookups == 1; }));
    EXPECT_EQ(stub.p->GetState(), ZQXGenHttpHubStub::STATE_RESOLVING);
    EXPECT_EQ(stub.p->Cancel(), 0);
    EXPECT_EQ(r.Joined(), "open,cancel");
    EXPECT_EQ(hub->IsBusy(), 0);

    // The same worker takes the next request while the old lookup is still
    // blocked, and the old lookup's failure never reaches it.
    PlatformSocket::SetResolver(nullptr);
    server.Add({ScriptedServer::Send(Answer("fresh"))});
    Recorder next(&rig);
    Get(next, "/fresh", 0);
    ASSERT_TRUE(WaitEnd(next));
    gLookupRelease = 1;
    rig.Pump(10);
    EXPECT_EQ(next.Joined(), "open,done");
    EXPECT_EQ(next.body, "fresh");
    EXPECT_EQ(r.Joined(), "open,cancel");
}

// Past the bound a request gets no stub; the first refusal has one line
// naming the bound. Once the lanes have room, requests wait again.
TEST_F(HttpHub, RequestsPastTheWaitingBoundAreRefusedWithOneLine) {
    LogCapture log;
    const ZQXString url = S("http://127.0.0.1:1/x");
    for (int i = 0; i < ZQXGenHttpHub::kMaxWaiting; ++i)
        ASSERT_NE(hub->Request(url, nullptr, 0, 0, i % 2, 0), nullptr) << i;
    EXPECT_EQ(hub->Request(url, nullptr, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(hub->RequestToFile(url, S("f"), nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(log.Count("65536 requests already wait, the bound"), 1u);
    EXPECT_EQ(hub->GetCount(), ZQXGenHttpHub::kMaxWaiting);
    hub->Cancel();
    EXPECT_EQ(hub->GetCount(), 0);
    EXPECT_NE(hub->Request(url, nullptr, 0, 0, 1, 0), nullptr);
}

// The pool lane's line: queue order across machines, a refused machine
// passed over at the cost of one look, requests waiting for their name's
// lookup invisible until keyed and then in their place, cancelled ones
// dropped.
class HttpWaitLine : public ::testing::Test {
protected:
    ~HttpWaitLine() override {
        for (ZQXGenHttpHubStub* stub : made)
            stub->Release();
    }
    ZQXGenHttpHubStub* Stub(const std::string& machine, const std::string& name = "") {
        ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
        stub->sHostKey = S(machine);
        stub->sHostName = S(name.empty() ? machine : name);
        made.push_back(stub);
        line.Add(stub);
        return stub;
    }
    // Takes with a test that refuses `refused`, counting its looks.
    ZQXGenHttpHubStub* Take(const std::string& refused = "") {
        return line.Take([&](const ZQXString& machine) {
                       ++looks;
                       return ZQXToUtf8(machine) != refused;
                   })
            .Get();
    }
    std::vector<ZQXGenHttpHubStub*> made;
    ZQXHttpWaitLine line;
    int looks = 0;
};

TEST_F(HttpWaitLine, TakesInQueueOrderPassingOverRefusedMachines) {
    ZQXGenHttpHubStub* a1 = Stub("a");
    ZQXGenHttpHubStub* b1 = Stub("b");
    ZQXGenHttpHubStub* a2 = Stub("a");
    ZQXGenHttpHubStub* n1 = Stub("", "n.example");
    ZQXGenHttpHubStub* c1 = Stub("c");
    ZQXGenHttpHubStub* c2 = Stub("c");
    EXPECT_EQ(line.Num(), 6);
    EXPECT_EQ(Take(), a1);
    EXPECT_EQ(Take("a"), b1);
    c1->Cancel();
    EXPECT_EQ(Take("a"), c2);
    std::string name;
    ASSERT_TRUE(line.NextName(name));
    EXPECT_EQ(name, "n.example");
    EXPECT_FALSE(line.NextName(name));
    line.KeyName(name, S("a"));
    EXPECT_EQ(n1->sHostKey, S("a"));
    EXPECT_FALSE(line.Waits([](const ZQXString& m) { return ZQXToUtf8(m) != "a"; }));
    EXPECT_EQ(Take(), a2);
    EXPECT_EQ(Take(), n1);
    EXPECT_EQ(Take(), nullptr);
    EXPECT_EQ(line.Num(), 0);
}

TEST_F(HttpWaitLine, ATakeLooksOncePerMachineHoweverManyWait) {
    for (int i = 0; i < 100000; ++i)
        Stub("slow");
    ZQXGenHttpHubStub* other = Stub("other");
    EXPECT_EQ(Take("slow"), other);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(Take("slow"), nullptr);
    EXPECT_EQ(line.TakeAll().size(), 100000u);
    EXPECT_EQ(line.Num(), 0);
}

} // namespace zqx_http_hub_test
