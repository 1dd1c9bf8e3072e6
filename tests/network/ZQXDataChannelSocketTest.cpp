// The data channel over real sockets: an in-process game server on
// 127.0.0.1 checks the greeting bytes and speaks the frame format; frames
// of the engine deliver its events and packets.
#include <sys/mman.h>

#include <atomic>

#include "ChannelPeer.h"
#include "ChannelTestKit.h"
#include "HostilePeers.h"
#include "ZQXMemBudget.h"
#include "PlatformSocket.h"
#include "../../network/iphone/ZQXDataChanneliPhone.h" // the platform channel's fields

namespace zqx_data_channel_socket_test {

using namespace ChannelWire;

const std::string kGreeting = Frame(Int(1) + Str("b7e04c19"));

class DataChannelSocket : public testing::Test {
protected:
    ChannelTestEngine iEngine;
    ChannelPeer iPeer;
    ZQXDataChannel* ch = ZQXDataChannel::Create(&iEngine);
    RecordingObserver iObserver;

    void SetUp() override {
        ASSERT_GT(iPeer.Port(), 0);
        ch->AddObserver(&iObserver);
    }
    void TearDown() override {
        if (ch) {
            ch->RemoveObserver(&iObserver);
            ch->Release();
        }
    }
    ZQXDataChanneliPhone* Platform() { return static_cast<ZQXDataChanneliPhone*>(ch); }
    // A new channel in place of the old, heard by the same observer.
    void FreshChannel() {
        ch->RemoveObserver(&iObserver);
        ch->Release();
        ch = ZQXDataChannel::Create(&iEngine);
        ch->AddObserver(&iObserver);
        iObserver.iEvents.clear();
    }

    void ConnectAndGreet() {
        ASSERT_EQ(0, ch->Connect(ZQXString(iPeer.Address().c_str())));
        ASSERT_TRUE(iEngine.PumpUntil([&] { return !iObserver.iEvents.empty(); }));
        ASSERT_EQ(std::vector<int>{1}, iObserver.iEvents);
        ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Received().size() >= kGreeting.size(); }));
        ASSERT_EQ(kGreeting, iPeer.Received());
        iPeer.ClearReceived();
    }
    bool WaitPackets(size_t n) {
        return iEngine.PumpUntil([&] { return iObserver.iTypes.size() >= n; });
    }
};

// A resolver for names that must never reach a name service.
int RefusingResolver(const char*, PlatformAddresses&) {
    return -1;
}

std::atomic<int> gLookupGate{0};
std::atomic<int> gLookupsStarted{0};
std::atomic<int> gLookupsEnded{0};
int StallingResolver(const char*, PlatformAddresses& out) {
    ++gLookupsStarted;
    while (!gLookupGate.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++gLookupsEnded;
    out.Clear();
    return out.AddNumeric("127.0.0.1");
}

TEST_F(DataChannelSocket, GreetingFirstThenMessagesBothWays) {
    EXPECT_EQ(0, ch->IsConnected());
    ConnectAndGreet();
    EXPECT_NE(0, ch->IsConnected());

    ch->PackInt(2);
    ch->PackStr(ZQXString("hi"));
    ch->Send();
    const std::string sent = Frame(Int(2) + Str("hi"));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Received().size() >= sent.size(); }));
    EXPECT_EQ(sent, iPeer.Received());

    iPeer.Write(Plain(Int(2) + Int(77)));
    ASSERT_TRUE(WaitPackets(1));
    EXPECT_EQ(2, iObserver.iTypes[0]);
    EXPECT_EQ(Int(77), iObserver.iBodies[0]);
}

TEST_F(DataChannelSocket, FramesFramedAcrossAndWithinReads) {
    ConnectAndGreet();
    // Split over reads (a byte at a time), merged into one write, and empty
    // frames in between: each packet arrives once, whole, in order.
    std::string big = std::string(5000, 'b');
    iPeer.Trickle(Plain(Int(2) + Str("split")));
    iPeer.Write(Frame("") + Plain(Int(2) + Int(1)) + Frame("") + Plain(Int(2) + Int(2)) +
                Packed(Int(2) + Str(big)) + Frame(""));
    ASSERT_TRUE(WaitPackets(4));
    iEngine.Pump(20);
    ASSERT_EQ(4u, iObserver.iTypes.size());
    EXPECT_EQ(Str("split"), iObserver.iBodies[0]);
    EXPECT_EQ(Int(1), iObserver.iBodies[1]);
    EXPECT_EQ(Int(2), iObserver.iBodies[2]);
    EXPECT_EQ(Str(big), iObserver.iBodies[3]);
    EXPECT_NE(0, ch->IsConnected());
}

TEST_F(DataChannelSocket, PingIsEchoedWithoutReachingObservers) {
    ConnectAndGreet();
    iPeer.Write(Plain(Int(3) + Int(12345)));
    const std::string pong = Frame(Int(3) + Int(12345));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Received().size() >= pong.size(); }));
    EXPECT_EQ(pong, iPeer.Received());
    EXPECT_TRUE(iObserver.iTypes.empty());
}

TEST_F(DataChannelSocket, ServerHangupGivesExactlyOneFailure) {
    ConnectAndGreet();
    iPeer.Hangup();
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iObserver.iEvents.size() >= 2; }));
    iEngine.Pump(30);
    EXPECT_EQ((std::vector<int>{1, -1}), iObserver.iEvents);
    EXPECT_EQ(0, ch->IsConnected());
}

TEST_F(DataChannelSocket, MalformedFrameLengthClosesTheChannelAsFailed) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative length", Int(-1) + Int(0) + Int(2)},
        {"length above the cap", Int(ZQXDATACHANNEL_MAX_PACKET + 1) + Int(0)},
    };
    for (const Case& c : cases) {
        // A fresh channel for each case: one channel object greets only once.
        FreshChannel();
        ConnectAndGreet();
        iPeer.Write(Plain(Int(2) + Int(1)) + c.bytes);
        ASSERT_TRUE(iEngine.PumpUntil([&] { return iObserver.iEvents.size() >= 2; })) << c.what;
        EXPECT_EQ((std::vector<int>{1, -1}), iObserver.iEvents) << c.what;
        EXPECT_EQ(0, ch->IsConnected()) << c.what;
        // The well-formed packet in front of the bad length still arrived.
        ASSERT_TRUE(WaitPackets(1));
        iObserver.iTypes.clear();
        // The server sees the connection end.
        const int ended = iPeer.Ended();
        ch->Close();
        ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Ended() > ended; })) << c.what;
    }
}

TEST_F(DataChannelSocket, ConnectOnAConnectedChannelReconnectsWithoutASecondGreeting) {
    ConnectAndGreet();
    ASSERT_EQ(0, ch->Connect(ZQXString(iPeer.Address().c_str())));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iObserver.iEvents.size() >= 2; }));
    EXPECT_EQ((std::vector<int>{1, 1}), iObserver.iEvents); // no event for the close
    // The server takes the new connection once it has seen the old one end.
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Accepted() == 2; }));
    EXPECT_EQ(1, iPeer.Ended());
    ch->PackInt(9);
    ch->Send();
    const std::string sent = Frame(Int(9));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Received().size() >= sent.size(); }));
    EXPECT_EQ(sent, iPeer.Received()); // no greeting in front
}

TEST_F(DataChannelSocket, CloseGivesNoEventAndEndsTheConnection) {
    ConnectAndGreet();
    ch->Close();
    EXPECT_EQ(0, ch->IsConnected());
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Ended() == 1; }));
    iPeer.Write(Plain(Int(2)));
    iEngine.Pump(30);
    EXPECT_EQ(std::vector<int>{1}, iObserver.iEvents);
    EXPECT_TRUE(iObserver.iTypes.empty());
}

TEST_F(DataChannelSocket, ObserverClosingTheChannelWhileDataStreamsIn) {
    ConnectAndGreet();
    for (int i = 0; i < 200; ++i)
        iPeer.Write(Plain(Int(2) + Int(i)));
    iObserver.iOnData = [&](ZQXDataBuf&) {
        if (iObserver.iTypes.size() == 3) ch->Close(); // joins the receiving thread
    };
    ASSERT_TRUE(WaitPackets(3));
    EXPECT_EQ(0, ch->IsConnected());
    EXPECT_EQ(std::vector<int>{1}, iObserver.iEvents);
}

TEST_F(DataChannelSocket, ObserverReleasingTheChannelInsideAnEvent) {
    iObserver.iOnEvent = [&](int) {
        ch->RemoveObserver(&iObserver);
        ch->Release(); // the last reference: threads are joined, the channel leaves the engine
        ch = nullptr;
    };
    ASSERT_EQ(0, ch->Connect(ZQXString(iPeer.Address().c_str())));
    const int before = iEngine.Updateables(); // the channel is stepped from its connection on
    ASSERT_TRUE(iEngine.PumpUntil([&] { return ch == nullptr; }));
    EXPECT_EQ(before - 1, iEngine.Updateables());
    ASSERT_TRUE(iEngine.PumpUntil([&] { return iPeer.Ended() == 1; }));
}

TEST_F(DataChannelSocket, RefusedConnectionFails) {
    int port;
    {
        ChannelPeer closed; // a port nobody listens on once this one is gone
        port = closed.Port();
    }
    ASSERT_EQ(0, ch->Connect(ZQXString(("127.0.0.1:" + std::to_string(port)).c_str())));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return !iObserver.iEvents.empty(); }));
    iEngine.Pump(10);
    EXPECT_EQ(std::vector<int>{-1}, iObserver.iEvents);
    EXPECT_EQ(0, ch->IsConnected());
    EXPECT_TRUE(TakeSendQueue(*Platform()).empty()); // no greeting for a failed attempt
}

TEST_F(DataChannelSocket, AddressesSplitAtTheFirstColon) {
    PlatformSocket::SetResolver(&RefusingResolver);
    struct Case {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"game.example:8080", "game.example", 8080},
        {"game.example", "game.example", 80},
        {":8080", ":8080", 80},
        {"h:1:2", "h", 1},
    };
    for (const Case& c : cases) {
        ch->Connect(ZQXString(c.address));
        EXPECT_EQ(std::string(c.host), ChannelTestText(Platform()->sHostName)) << c.address;
        EXPECT_EQ(c.port, Platform()->iPort) << c.address;
        ch->Close();
    }
    PlatformSocket::SetResolver(nullptr);
    iEngine.Pump(5);
    EXPECT_TRUE(iObserver.iEvents.empty()); // closed before anything was reported
}

TEST_F(DataChannelSocket, UnresolvableHostFails) {
    PlatformSocket::SetResolver(&RefusingResolver);
    ch->Connect(ZQXString("nowhere.invalid:1234"));
    bool failed = iEngine.PumpUntil([&] { return !iObserver.iEvents.empty(); });
    PlatformSocket::SetResolver(nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(std::vector<int>{-1}, iObserver.iEvents);
}

TEST_F(DataChannelSocket, CloseDuringTheLookupEndsTheAttemptSilently) {
    gLookupGate = 0;
    gLookupsStarted = 0;
    gLookupsEnded = 0;
    PlatformSocket::SetResolver(&StallingResolver);
    ch->Connect(ZQXString(iPeer.Address().c_str()));
    ASSERT_TRUE(iEngine.PumpUntil([&] { return gLookupsStarted.load() == 1; }));
    ch->Close(); // returns while the lookup still hangs
    EXPECT_EQ(0, gLookupsEnded.load());
    gLookupGate = 1;
    ASSERT_TRUE(iEngine.PumpUntil([&] { return gLookupsEnded.load() == 1; }));
    PlatformSocket::SetResolver(nullptr);
    iEngine.Pump(20);
    EXPECT_TRUE(iObserver.iEvents.empty());
    EXPECT_EQ(0, iPeer.Accepted());
}

TEST_F(DataChannelSocket, CloseDuringAStalledConnectReturnsWithoutAnEvent) {
    // A listener that never accepts, its queue filled: a further connection
    // attempt stays pending in the kernel, and Close must not wait for it.
    std::unique_ptr<PlatformListener> full(PlatformListener::Open(0));
    ASSERT_TRUE(full);
    PlatformAddresses addrs;
    ASSERT_EQ(0, addrs.AddNumeric("127.0.0.1"));
    std::vector<std::unique_ptr<PlatformSocket>> fillers;
    for (int i = 0; i < 64; ++i)
        fillers.emplace_back(PlatformSocket::Open(addrs, 0, full->Port()));
    ASSERT_EQ(0, ch->Connect(ZQXString(("127.0.0.1:" + std::to_string(full->Port())).c_str())));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // no frame runs: nothing is reported yet
    ch->Close();
    iEngine.Pump(10);
    EXPECT_TRUE(iObserver.iEvents.empty());
    EXPECT_EQ(0, ch->IsConnected());
}

// Packets that arrived together beyond one update's share wait for the
// next frames, in order: a burst never holds one frame for long.
TEST_F(DataChannelSocket, PacketsBeyondOneUpdatesShareComeInLaterFramesInOrder) {
    ConnectAndGreet();
    const int count = ZQXDATACHANNEL_MAX_DELIVERED * 2 + 100;
    std::string burst;
    for (int i = 0; i < count; ++i)
        burst += Plain(Int(5) + Int(i));
    iPeer.Write(burst);
    ZQXDataChanneliPhone* p = Platform();
    for (int waited = 0; waited < 5000; ++waited) {
        p->iRecvQueue.Lock();
        const int queued = p->iRecvQueue.Num();
        p->iRecvQueue.Unlock();
        if (queued == count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    iEngine.Update();
    EXPECT_GT(iObserver.iTypes.size(), 0u);
    EXPECT_LE(iObserver.iTypes.size(), static_cast<size_t>(ZQXDATACHANNEL_MAX_DELIVERED));
    ASSERT_TRUE(WaitPackets(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Int(i), iObserver.iBodies[i]) << i;
    EXPECT_EQ(0, p->iRecvQueued.load());
}

// A peer that sends more than the engine takes, or reads less than the
// engine sends, is disconnected once its queue would pass the bound, with
// one line naming it; the queue never holds more than the bound.
TEST_F(DataChannelSocket, APeerFloodingEitherWayIsDisconnectedAtTheQueueBound) {
    struct Case {
        const char* what;
        std::string piece;    // what the peer writes without pause ("" nothing)
        // The engine sends 96 MiB at once: more than the queue, the frames
        // the sending thread took from it and the socket's buffers hold.
        bool engineSends;
        // The engine's memory limit leaves no room: none resident, or room
        // resident that memory mapped but not yet written takes.
        enum Memory { kRoom, kNoneResident, kNoneHeld } memory;
        std::string logged;
    } cases[] = {
        {"sends without pause", Plain(Int(5) + Int(7)), false, Case::kRoom,
         "sends faster than the engine takes: more than 32 MiB wait, disconnected"},
        {"reads nothing", "", true, Case::kRoom,
         "reads too little: more than 32 MiB wait to be sent, disconnected"},
        {"sends past the memory limit", Plain(Int(5) + Int(7)), false, Case::kNoneResident,
         "disconnected: what peers hold would pass their bound of "},
        // Before: its frames were had as resident memory left room, and took
        // the process past the limit the watchdog stops the page's runs at.
        {"sends large frames past what the process holds", Plain(Int(2) + std::string(4 << 20, 'f')), false,
         Case::kNoneHeld, "disconnected: what peers hold would pass their bound of "},
    };
    for (const Case& c : cases) {
        FreshChannel();
        FloodingPeer peer(c.piece);
        LogCapture log;
        const int64_t limit = ZQXMemBudget::Limit();
        // The process already holds its limit: freed memory the queue may
        // reuse is resident already, so only a limit that leaves no room
        // is sure to be met.
        if (c.memory == Case::kNoneResident) ZQXMemBudget::SetLimit(ZQXMemBudget::ResidentBytes());
        const size_t unwritten = size_t(256) << 20;
        void* mapped = MAP_FAILED;
        if (c.memory == Case::kNoneHeld) {
            ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + unwritten);
            mapped = mmap(nullptr, unwritten, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            ASSERT_NE(MAP_FAILED, mapped) << c.what;
        }
        const unsigned refusals = ZQXMemBudget::Refusals();
        ASSERT_EQ(0, ch->Connect(ZQXString(peer.Address().c_str())));
        ASSERT_TRUE(iEngine.PumpUntil([&] { return !iObserver.iEvents.empty(); })) << c.what;
        ZQXDataChanneliPhone* p = Platform();
        if (c.engineSends) {
            const std::string kib(1024, 's');
            for (int i = 0; i < 96 * 1024; ++i) {
                ch->PackData(kib.data(), static_cast<int>(kib.size()));
                ch->Send();
                EXPECT_LE(p->iSendQueued.load(), ZQXDATACHANNEL_MAX_QUEUED);
            }
        } else {
            // No frame runs: the queue fills until the peer is dropped. Under
            // the sanitizer on two loaded cores filling it took over 10 s,
            // and with both suites side by side on two cores past two
            // minutes, so the wait only catches a drop that never comes.
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
            while (std::chrono::steady_clock::now() < until &&
                   p->iState.load() != ZQXDataChanneliPhone::STATE_FAILED)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_LE(p->iRecvQueued.load(), ZQXDATACHANNEL_MAX_QUEUED);
        }
        ASSERT_TRUE(iEngine.PumpUntil([&] { return iObserver.iEvents.size() >= 2; })) << c.what;
        EXPECT_EQ((std::vector<int>{1, -1}), iObserver.iEvents) << c.what;
        EXPECT_EQ(1u, log.Count("DataChannel: " + peer.Address() + " " + c.logged)) << c.what << "\n" << log.Joined();
        // One line for the peer (frames sent after it was dropped meet the
        // not-connected bound, which has its own line).
        EXPECT_EQ(1u, log.Count("DataChannel: " + peer.Address())) << c.what << "\n" << log.Joined();
        // The peer's refusal is never the page's: no run of it is stopped.
        EXPECT_EQ(refusals, ZQXMemBudget::Refusals()) << c.what;
        ch->Close();
        if (mapped != MAP_FAILED) munmap(mapped, unwritten);
        ZQXMemBudget::SetLimit(limit);
    }
}

// Not connected, frames wait; past the bound they are dropped, the first
// with a line.
TEST_F(DataChannelSocket, FramesPastTheBoundWhileNotConnectedAreDroppedWithOneLine) {
    LogCapture log;
    const std::string kib(1024, 's');
    for (int i = 0; i < 40 * 1024; ++i) {
        ch->PackData(kib.data(), static_cast<int>(kib.size()));
        ch->Send();
    }
    ZQXDataChanneliPhone* p = Platform();
    EXPECT_LE(p->iSendQueued.load(), ZQXDATACHANNEL_MAX_QUEUED);
    EXPECT_GT(p->iSendQueued.load(), ZQXDATACHANNEL_MAX_QUEUED - 2048);
    EXPECT_EQ(1u, log.Count("DataChannel: more than 32 MiB wait to be sent: packets are dropped")) << log.Joined();
}

} // namespace zqx_data_channel_socket_test
