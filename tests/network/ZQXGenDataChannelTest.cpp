// The packet layer of the data channel, driven directly on the engine
// thread: packing and framing, the greeting, pings, packed packets and the
// observer list.
#include "ChannelPeer.h"
#include "ChannelTestKit.h"
#include "PlatformTime.h"
#include "SweepLimits.h"

#include <algorithm>
#include <chrono>

namespace zqx_gen_data_channel_test {

using namespace ChannelWire;

class GenDataChannel : public testing::Test {
protected:
    ChannelTestEngine iEngine;
    ZQXGenDataChannel* ch = static_cast<ZQXGenDataChannel*>(ZQXDataChannel::Create(&iEngine));
    void TearDown() override {
        if (ch) ch->Release();
    }
    void SetToken(const char* text) {
        ZQXString* value = ZQXString::Create(ZQXString(text));
        iEngine.SetProperty(ZQXString(ZQXDATACHANNEL_TOKEN_PROPERTY), value);
        value->Release(); // the property table holds it
    }
    void Feed(const std::string& body) {
        ZQXDataBuf* p = PacketOf(body);
        ch->NotifyData(*p);
        p->Release();
    }
};

const std::string kGreeting = Frame(Int(1) + Str("b7e04c19"));

TEST_F(GenDataChannel, SendFramesWhatWasPackedAndNothingWhenEmpty) {
    ch->Send();
    EXPECT_TRUE(TakeSendQueue(*ch).empty());

    ch->PackInt(2);
    ch->PackFixed(98304);
    ch->PackStr(ZQXString(u8"h\u00e9"));
    ch->PackData("xy", 2);
    ch->Send();
    ch->PackInt(-1);
    ch->Send();
    std::vector<std::string> frames = TakeSendQueue(*ch);
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(Frame(Int(2) + Int(98304) + Str(u8"h\u00e9") + "xy"), frames[0]);
    EXPECT_EQ(Frame(Int(-1)), frames[1]);
    EXPECT_EQ(0, ch->iPackBuf.iBufSize);
}

TEST_F(GenDataChannel, GreetingOnceAheadOfObserversWithPendingBytesInFront) {
    RecordingObserver o;
    std::vector<std::string> queuedAtEvent;
    o.iOnEvent = [&](int) { queuedAtEvent = TakeSendQueue(*ch); };
    ch->AddObserver(&o);

    ch->PackInt(7); // packed, not yet sent
    ch->NotifyEvent(1);
    ASSERT_EQ(1u, queuedAtEvent.size());
    EXPECT_EQ(Frame(Int(7) + Int(1) + Str("b7e04c19")), queuedAtEvent[0]);

    ch->NotifyEvent(-1);
    ch->NotifyEvent(1); // a later connection of the same object
    EXPECT_TRUE(queuedAtEvent.empty());
    EXPECT_EQ((std::vector<int>{1, -1, 1}), o.iEvents);
}

TEST_F(GenDataChannel, GreetingIsTwentyBytesWithTheDefaultToken) {
    ch->NotifyEvent(1);
    std::vector<std::string> frames = TakeSendQueue(*ch);
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(20u, frames[0].size());
    EXPECT_EQ(kGreeting, frames[0]);
}

TEST_F(GenDataChannel, GreetingTokenComesFromTheEngineProperty) {
    SetToken("0123abcd");
    ch->NotifyEvent(1);
    EXPECT_EQ(std::vector<std::string>{Frame(Int(1) + Str("0123abcd"))}, TakeSendQueue(*ch));

    // An empty property keeps the built-in token.
    ZQXGenDataChannel* other = static_cast<ZQXGenDataChannel*>(ZQXDataChannel::Create(&iEngine));
    SetToken("");
    other->NotifyEvent(1);
    EXPECT_EQ(std::vector<std::string>{kGreeting}, TakeSendQueue(*other));
    other->Release();
}

TEST_F(GenDataChannel, PingIsAnsweredInItsOwnFrameAndHiddenFromObservers) {
    RecordingObserver o;
    ch->AddObserver(&o);
    ch->PackInt(42); // a script's half-packed message stays where it is
    Feed(Int(0) + Int(3) + Int(-7));
    EXPECT_TRUE(o.iTypes.empty());
    EXPECT_EQ(std::vector<std::string>{Frame(Int(3) + Int(-7))}, TakeSendQueue(*ch));
    EXPECT_EQ(4, ch->iPackBuf.iBufSize);
}

TEST_F(GenDataChannel, PackedPacketReachesObserversAsIfSentPlain) {
    RecordingObserver o;
    ch->AddObserver(&o);
    const std::string message = Int(2) + Int(5) + Str("packed text") + std::string(3000, 'z');
    std::string packedFrame = Packed(message);
    Feed(packedFrame.substr(4));
    Feed(Int(0) + message);
    ASSERT_EQ(2u, o.iTypes.size());
    EXPECT_EQ(2, o.iTypes[0]);
    EXPECT_EQ(o.iBodies[1], o.iBodies[0]);
    EXPECT_EQ(message.substr(4), o.iBodies[0]);
}

TEST_F(GenDataChannel, MalformedPackedPacketsAreDroppedWithALogLine) {
    RecordingObserver o;
    ch->AddObserver(&o);
    const std::string good = Packed(Int(2) + Int(1)).substr(8);
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"negative packed size", Int(-5) + good},
        {"packed size above the cap", Int(ZQXDATACHANNEL_MAX_PACKET + 1) + good},
        {"packed size no stream that short can reach", Int(1032 * static_cast<int>(good.size()) + 1) + good},
        {"not a zlib stream", Int(8) + "this is not zlib"},
        {"packed size too small for the stream", Int(4) + good},
        {"stream cut short", Int(8) + good.substr(0, good.size() / 2)},
        {"no stream at all", Int(8)},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Feed(c.body);
        EXPECT_TRUE(o.iTypes.empty()) << c.what;
        EXPECT_NE(std::string::npos, log.Joined().find("packet dropped")) << c.what;
    }
    Feed(Int(8) + good); // the channel goes on
    EXPECT_EQ(std::vector<int>{2}, o.iTypes);
}

TEST_F(GenDataChannel, ShortPacketsReadAsZeros) {
    RecordingObserver o;
    ch->AddObserver(&o);
    Feed(std::string("\0\0", 2));
    Feed(Int(0) + Int(2) + std::string("\x05\x00", 2));
    ASSERT_EQ(2u, o.iTypes.size());
    EXPECT_EQ(0, o.iTypes[0]);
    EXPECT_EQ(2, o.iTypes[1]);
}

TEST_F(GenDataChannel, AConsumingObserverHidesThePacketFromLaterOnes) {
    RecordingObserver a, b, c;
    b.iConsume = 1;
    ch->AddObserver(&a);
    ch->AddObserver(&b);
    ch->AddObserver(&c);
    Feed(Int(0) + Int(0) + Int(9));
    EXPECT_EQ(1u, a.iTypes.size());
    EXPECT_EQ(1u, b.iTypes.size());
    EXPECT_TRUE(c.iTypes.empty());
    // Every observer starts reading at the type, whatever the one before read.
    EXPECT_EQ(a.iBodies, b.iBodies);
    ch->NotifyEvent(-1); // events reach everyone
    EXPECT_EQ(std::vector<int>{-1}, c.iEvents);
}

TEST_F(GenDataChannel, DuplicatesHearEverythingTwiceAndOneRemovalDropsBoth) {
    RecordingObserver o;
    ch->AddObserver(&o);
    ch->AddObserver(&o);
    Feed(Int(0) + Int(2));
    ch->NotifyEvent(-1);
    EXPECT_EQ(2u, o.iTypes.size());
    EXPECT_EQ((std::vector<int>{-1, -1}), o.iEvents);
    ch->RemoveObserver(&o);
    Feed(Int(0) + Int(2));
    EXPECT_EQ(2u, o.iTypes.size());
    EXPECT_EQ(0, ch->iObservers.Num());
}

TEST_F(GenDataChannel, ObserversChangingTheListInsideANotification) {
    RecordingObserver self, later, added;
    // Removing itself: no further calls, not even its own second entry.
    self.iOnEvent = [&](int) { ch->RemoveObserver(&self); };
    // The first observer also removes one registered after it, and adds one.
    RecordingObserver first;
    first.iOnEvent = [&](int) {
        ch->RemoveObserver(&later);
        ch->AddObserver(&added);
    };
    ch->AddObserver(&first);
    ch->AddObserver(&self);
    ch->AddObserver(&later);
    ch->AddObserver(&self);
    ch->NotifyEvent(1);
    EXPECT_EQ(std::vector<int>{1}, self.iEvents);
    EXPECT_TRUE(later.iEvents.empty());            // removed before its turn: it may already be gone
    EXPECT_EQ(std::vector<int>{1}, added.iEvents); // added during the pass: reached in it
    ASSERT_EQ(2, ch->iObservers.Num());
    EXPECT_EQ(&first, ch->iObservers[0]);
    EXPECT_EQ(&added, ch->iObservers[1]);
}

TEST_F(GenDataChannel, AnObserverMayDropTheLastReferenceMidNotification) {
    RecordingObserver a, b;
    a.iOnData = [&](ZQXDataBuf&) {
        ch->RemoveObserver(&a);
        ch->RemoveObserver(&b);
        ch->Release();
        ch = nullptr;
    };
    ch->AddObserver(&a);
    ch->AddObserver(&b);
    ZQXGenDataChannel* keep = ch;
    ZQXDataBuf* p = PacketOf(Int(0) + Int(2));
    keep->NotifyData(*p); // must not touch the freed channel (ASan watches)
    p->Release();
    EXPECT_EQ(nullptr, ch);
    EXPECT_TRUE(b.iTypes.empty());
}

// Packets one update cannot take wait for the next in order, each costing
// the same however many wait: before, every one went back to the front of
// the queue on its own, and with 200,000 waiting one update took seconds.
TEST_F(GenDataChannel, PacketsWaitingCostTheSameHoweverManyWait) {
    RecordingObserver o;
    ch->AddObserver(&o);
    // Each packet takes the observer 20 us: an update stops at its time
    // bound long before it has taken its share.
    o.iOnData = [](ZQXDataBuf&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    const int count = 200000;
    ch->iRecvQueue.Lock();
    for (int i = 0; i < count; ++i) {
        ZQXDataBuf* p = PacketOf(Int(0) + Int(5) + Int(i));
        ch->iRecvQueue.AddItem(p);
        ch->iRecvQueued += p->iBufSize + ZQXDATACHANNEL_PACKET_COST;
        p->Release();
    }
    ch->iRecvQueue.Unlock();
    // The quickest update on this thread's CPU clock, which other
    // processes' load does not move, while putting packets back one at a
    // time slowed each.
    const PlatformThreadCpuClock cpu;
    int64_t quickestNs = INT64_MAX;
    for (int update = 0; update < 20; ++update) {
        const int64_t start = cpu.NowNs();
        ch->DeliverQueued();
        quickestNs = std::min(quickestNs, cpu.NowNs() - start);
    }
    // The time bound and a packet.
    EXPECT_LT(quickestNs / 1000000, 100 * SweepLimits::slow);
    ASSERT_GT(o.iTypes.size(), 20u);
    for (size_t i = 0; i < o.iBodies.size(); ++i)
        ASSERT_EQ(Int(static_cast<int>(i)), o.iBodies[i]) << i;
    ch->RemoveObserver(&o);
}

} // namespace zqx_gen_data_channel_test
