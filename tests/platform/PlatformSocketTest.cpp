/*
 * Runs the socket, listener and address list against each other over loopback, so no outside
 * network is needed. A listener opened on port 0 gets a free port from the system, a client
 * connects to that port without blocking, and the test polls until the connection settles. The
 * resolver is replaced through a static call, so the test that swaps it also puts the default
 * back.
 */
#include "PlatformSocket.h"
#include "PlatformTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Polls a non-blocking call until it gives something other than `pending`,
// in bounded 1 ms steps.
template <class F> int PollUntil(F f, int pending) {
    // Gives up after 20000 steps, at least 20 seconds of sleeping, and then returns `pending`, so
    // the caller's comparison fails instead of the test hanging.
    int r = pending;
    for (int i = 0; i < 20000 && r == pending; ++i) {
        r = f();
        if (r == pending) PlatformTime::SleepMillis(1);
    }
    return r;
}

int FailingResolver(const char*, PlatformAddresses&) {
    return -1;
}

int LoopbackResolver(const char*, PlatformAddresses& out) {
    // Clears first, so addresses left in a reused list do not add to the count.
    out.Clear();
    return out.AddNumeric("127.0.0.1");
}

} // namespace

TEST(PlatformSocket, ConnectsWritesAndReadsOverLoopback) {
    std::unique_ptr<PlatformListener> listener(PlatformListener::Open(0));
    ASSERT_TRUE(listener);
    ASSERT_GT(listener->Port(), 0);

    PlatformAddresses addrs;
    ASSERT_EQ(addrs.AddNumeric("127.0.0.1"), 0);
    std::unique_ptr<PlatformSocket> client(PlatformSocket::Open(addrs, 0, listener->Port()));
    ASSERT_TRUE(client);
    std::unique_ptr<PlatformSocket> server(listener->Accept(5000));
    ASSERT_TRUE(server);
    // CanAcceptBytes gives 0 while the connection is pending, 1 once it can be written to and -1
    // when it failed.
    EXPECT_EQ(PollUntil([&] { return client->CanAcceptBytes(); }, 0), 1);

    EXPECT_EQ(client->HasBytesAvailable(), 0);
    char none0[1];
    // Reading into a buffer of no bytes gives 0 even on an open connection; with room in the
    // buffer, 0 means the end of the stream and -2 that nothing has arrived.
    EXPECT_EQ(client->Read(none0, 0), 0);
    char none[4];
    EXPECT_EQ(client->Read(none, 4), -2); // nothing there yet: never blocks

    ASSERT_EQ(client->Write("ping", 4), 4);
    ASSERT_EQ(server->WaitReadable(5000), 1);
    char buf[16] = {};
    ASSERT_EQ(server->Read(buf, sizeof buf), 4);
    EXPECT_EQ(std::memcmp(buf, "ping", 4), 0);

    server->Shutdown();
    server.reset();
    // The end of the stream also counts as readable; otherwise a caller that waits for bytes would
    // never get to the Read that returns 0.
    EXPECT_EQ(PollUntil([&] { return client->HasBytesAvailable(); }, 0), 1);
    EXPECT_EQ(client->Read(buf, sizeof buf), 0); // the end of the stream
}

TEST(PlatformSocket, RefusedConnectionReportsFailureWithoutBlocking) {
    int port;
    {
        std::unique_ptr<PlatformListener> listener(PlatformListener::Open(0));
        ASSERT_TRUE(listener);
        port = listener->Port(); // closed again: nobody listens there now
    }
    PlatformAddresses addrs;
    ASSERT_EQ(addrs.AddNumeric("127.0.0.1"), 0);
    std::unique_ptr<PlatformSocket> s(PlatformSocket::Open(addrs, 0, port));
    // A refusal may show at once as a null socket or later as -1 from polling; both are accepted.
    if (s) {
        EXPECT_EQ(PollUntil([&] { return s->CanAcceptBytes(); }, 0), -1);
    }
}

TEST(PlatformSocket, OpenRefusesBadPortsAndIndices) {
    PlatformAddresses addrs;
    ASSERT_EQ(addrs.AddNumeric("::1"), 0);
    // Ports must lie in 1 to 65535, and index 1 is past the end of a list that holds one address.
    EXPECT_EQ(PlatformSocket::Open(addrs, 0, 0), nullptr);
    EXPECT_EQ(PlatformSocket::Open(addrs, 0, 70000), nullptr);
    EXPECT_EQ(PlatformSocket::Open(addrs, 1, 80), nullptr);
    EXPECT_EQ(addrs.AddNumeric("not an address"), -1);
    // The text that failed to parse added nothing, so only ::1 is counted.
    EXPECT_EQ(addrs.Count(), 1);
}

TEST(PlatformSocket, ResolverCanBeReplacedAndRestored) {
    PlatformAddresses out;
    EXPECT_EQ(PlatformSocket::Resolve("", out), -1);

    PlatformSocket::SetResolver(&FailingResolver);
    EXPECT_EQ(PlatformSocket::Resolve("localhost", out), -1);
    PlatformSocket::SetResolver(&LoopbackResolver);
    EXPECT_EQ(PlatformSocket::Resolve("any.name", out), 0);
    EXPECT_EQ(out.Count(), 1);
    // A null resolver restores the default, which later lookups in this process rely on.
    PlatformSocket::SetResolver(nullptr);

    // A numeric host needs no name service.
    ASSERT_EQ(PlatformSocket::Resolve("127.0.0.1", out), 0);
    EXPECT_GE(out.Count(), 1);
}

// This machine's own interfaces include its loopback; a listener opens on
// another address of this machine, and on no text that is not an address.
TEST(PlatformSocket, OwnInterfacesAndListenersOnAnotherAddress) {
    PlatformAddresses own;
    ASSERT_EQ(own.AddOwnInterfaces(), 0);
    bool loopback = false;
    for (int i = 0; i < own.Count(); ++i)
        loopback = loopback || own.TextAt(i) == "127.0.0.1";
    EXPECT_TRUE(loopback);

    std::unique_ptr<PlatformListener> listener(PlatformListener::OpenOn("127.0.0.2", 0));
    ASSERT_TRUE(listener);
    PlatformAddresses addrs;
    ASSERT_EQ(addrs.AddNumeric("127.0.0.2"), 0);
    std::unique_ptr<PlatformSocket> client(PlatformSocket::Open(addrs, 0, listener->Port()));
    ASSERT_TRUE(client);
    EXPECT_TRUE(std::unique_ptr<PlatformSocket>(listener->Accept(5000)));
    EXPECT_EQ(PlatformListener::OpenOn("localhost", 0), nullptr); // numeric only
}
