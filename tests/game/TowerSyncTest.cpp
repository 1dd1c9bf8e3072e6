// The tower's rotation between devices: what the owner sends (the frame
// gap, then the angle gap with the counter kept, the first send after
// "setDCSyncRot", no send while disconnected, one network update per step)
// and what the others take (the angle carried forward by the speed, whole
// payloads only), through a recording channel and through the test relay.
#include <chrono>
#include <functional>
#include <thread>

#include "ChannelRelay.h"
#include "TowerFixture.h"
#include "ZQXDataChannel.h"
#include "ZQXStream.h"

namespace {

class TowerSync : public TowerFixture {
protected:
    RecordingChannel* ch = nullptr;

    void SetUp() override {
        TowerFixture::SetUp();
        ch = new RecordingChannel();
        ASSERT_EQ(0, game->SetDataChannel(ch));
        ch->Release(); // the world holds it
        tower->SetNetworkHost(1);
        tower->iRotMode = 1; // turns only as the test says
    }
    // Steps the world's units n times; the messages sent meanwhile.
    std::vector<std::vector<int>> Steps(int n) {
        ch->sent.clear();
        for (int i = 0; i < n; ++i)
            father->Update();
        return ch->sent;
    }
    int Receive(const std::vector<int>& words) {
        ZQXDataBuf* buf = Packet(words);
        const int r = game->ReceiveData(*buf);
        buf->Release();
        return r;
    }
};

TEST_F(TowerSync, SendsAfterTheFrameGapThenWhenTheAngleHasMovedBeyondTheGap) {
    EXPECT_EQ("\"1 5 3276\"", g.Eval("tower.setDCSyncRot(1, 5, 0.05);"
                                     " tower.isDCSyncRot() + ' ' + tower.getDCSyncRotFrame() + ' ' + tower.getDCSyncRotGap()"));
    // One network update per step: the sixth step sends, the first send
    // whatever the angle.
    EXPECT_TRUE(Steps(5).empty());
    EXPECT_EQ((std::vector<std::vector<int>>{{6, 0x10000003, 1, 3, 0, 0}}), Steps(1));
    // Within the angle gap nothing goes, however long the counter runs.
    tower->iCurAngle = 3276;
    EXPECT_TRUE(Steps(20).empty());
    // Beyond it, the next step sends: the counter kept counting.
    tower->iCurAngle = 3277;
    tower->iCurRotSpeed = 12;
    tower->iTgtRotSpeed = 12;
    EXPECT_EQ((std::vector<std::vector<int>>{{6, 0x10000003, 1, 3, 3289, 12}}), Steps(1));
    // The counter starts again: six steps to the next.
    tower->iCurRotSpeed = tower->iTgtRotSpeed = 4000;
    const auto sent = Steps(6);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(3289 + 6 * 4000, sent[0][4]);
}

TEST_F(TowerSync, AngleDifferencesAreTakenIn64Bits) {
    tower->SetDCSyncRot(1, 0, 3276);
    tower->iLastSentAngle = -2147483000;
    tower->iCurAngle = 2147483000; // 1296 apart when wrapped to 32 bits
    EXPECT_EQ(1u, Steps(1).size());
}

enum Spoil { kNotHost, kSyncOff, kNoSubNode, kDisconnected };

struct Silent {
    const char* name;
    Spoil spoil;
};

class TowerSyncSilent : public TowerSync, public ::testing::WithParamInterface<Silent> {};

TEST_P(TowerSyncSilent, SendsNothing) {
    tower->SetDCSyncRot(1, 2, 0);
    switch (GetParam().spoil) {
    case kNotHost: tower->SetNetworkHost(0); break;
    case kSyncOff: tower->iDCSyncRot = 0; break;
    case kNoSubNode: father->RemoveChild(tower), tower = nullptr; break;
    case kDisconnected: ch->connected = 0; break;
    }
    if (!tower) {
        // A tower without its sub-node: made alone, never bound.
        tower = ZQXSGameTowerUnit::Create(game);
        tower->SetNetworkHost(1);
        tower->SetDCSyncRot(1, 2, 0);
        father->AppendChild(tower);
        tower->Release();
    }
    EXPECT_TRUE(Steps(10).empty());
    // A disconnected channel still counts, restarting after each try.
    EXPECT_EQ(GetParam().spoil == kDisconnected ? 10 % 3 : 0,
              tower->iSyncFrameCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, TowerSyncSilent,
                         ::testing::Values(Silent{"NotHost", kNotHost}, Silent{"SyncOff", kSyncOff},
                                           Silent{"NoSubNode", kNoSubNode}, Silent{"Disconnected", kDisconnected}),
                         [](const ::testing::TestParamInfo<Silent>& i) { return std::string(i.param.name); });

TEST_F(TowerSync, TakesTheAngleCarriedForwardAndOnlyWholePayloads) {
    struct Case {
        std::vector<int> words;
        int angle; // the target rotation angle afterwards
    } cases[] = {
        {{6, 0x20000003, 1, 3, 10000, 1000}, 15000},
        {{6, 0x20000003, 1, 3, 20000}, 15000},             // no speed: dropped
        {{6, 0x20000003, 1}, 15000},                       // no tower id
        {{6, 0x20000003, 1, 7, 1, 1}, 15000},              // no such sub-unit
        {{6, 0x20000003, 3, 3, 1, 1}, 15000},              // the tower is no top-level unit
        {{6, 0x20000003, 1, 3, -5000, -2000}, -15000},
        {{6, 0x20000003, 1, 3, INT32_MAX, INT32_MAX},      // past 32 bits: its place on the circle
         int((int64_t(INT32_MAX) * 6) % 411774)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, Receive(c.words));
        EXPECT_EQ(c.angle, tower->iTgtRotAng) << testing::PrintToString(c.words);
    }
    EXPECT_EQ(1, tower->iRotMode) << "the message does not change the mode";
    EXPECT_TRUE(ch->sent.empty()) << "nothing is sent on receipt";
}

TEST_F(TowerSync, TravelsThroughTheRelay) {
    ChannelRelay relay;
    ASSERT_GT(relay.Port(), 0);
    ZQXDataChannel* real = ZQXDataChannel::Create(g.h.Engine());
    game->SetDataChannel(real);
    real->Connect(ZQXString(("127.0.0.1:" + std::to_string(relay.Port())).c_str()));
    auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i) {
            g.h.Engine()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto logged = [&](const std::string& line) {
        for (const std::string& l : relay.Log())
            if (l == line) return true;
        return false;
    };
    ASSERT_TRUE(pump([&] { return real->IsConnected() != 0 && !relay.Log().empty(); }));
    tower->SetDCSyncRot(1, 0, 0);
    tower->iCurRotSpeed = tower->iTgtRotSpeed = 100;
    father->Update();
    ASSERT_TRUE(pump([&] { return logged("conn 1: 6 0x10000003 1 3 100 100"); }))
        << testing::PrintToString(relay.Log());
    relay.Inject({6, 0x20000003, 1, 3, 10000, 1000});
    ASSERT_TRUE(pump([&] { return tower->iTgtRotAng == 10000; })); // the frame gap is 0 here
    real->Close();
    real->Release();
}

} // namespace
