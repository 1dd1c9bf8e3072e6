// One synchronous request over the engine's own client (ZQXHttpExchange):
// the calling thread sleeps until the worker needs it, so a slow answer
// costs a few wake-ups, not one a millisecond; a cancel from another thread
// and the silence limit still end it at once and on time.
#include "ScriptedServer.h"
#include "ZQXHttpExchange.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace zqx_http_exchange_test {

using Clock = std::chrono::steady_clock;

// Times the calling thread gave up the processor of its own accord so far.
long Sleeps() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ZQXHttpExchangeTest, ASlowAnswerIsWaitedForWithoutPolling) {
    ScriptedServer server;
    server.Add({ScriptedServer::Pause(600), ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi")});
    ZQXHttpExchange exchange;
    const long before = Sleeps();
    ASSERT_EQ(0, exchange.Perform(server.URL("/slow")));
    const long sleeps = Sleeps() - before;
    EXPECT_EQ(200, exchange.Status());
    EXPECT_EQ("hi", exchange.Body());
    // A wake-up per step of the request and per piece of the answer; a
    // millisecond poll made some 600.
    EXPECT_LT(sleeps, 60);
}

TEST(ZQXHttpExchangeTest, ACancelFromAnotherThreadEndsTheWaitAtOnce) {
    ScriptedServer server;
    server.Add({ScriptedServer::Hold()});
    ZQXHttpExchange exchange;
    exchange.fTimeout = 30.0;
    std::thread canceller([&] {
        while (server.Requests() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        exchange.Cancel();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ZQXHttpExchange::kCancelled, exchange.Perform(server.URL("/held")));
    canceller.join();
    EXPECT_LT(SecondsSince(start), 20.0); // wide on a loaded machine: uncancelled, it waits 30 s
}

TEST(ZQXHttpExchangeTest, TheSilenceLimitStillEndsAHeldAnswer) {
    ScriptedServer server;
    server.Add({ScriptedServer::Hold()});
    ZQXHttpExchange exchange;
    exchange.fTimeout = 0.4;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ZQXHttpExchange::kTimedOut, exchange.Perform(server.URL("/held")));
    const double took = SecondsSince(start);
    EXPECT_GE(took, 0.4);
    // Wide on a loaded machine: without the limit the answer is held for ever.
    EXPECT_LT(took, 10.0);
}

} // namespace zqx_http_exchange_test
