// Bullets fired by units on one device and on the others: the message a
// synchronised shot sends (through the test relay, and its layout), what a
// received message fires, and what it never does (echo, short payloads,
// unknown units, nodes and types, a world without a channel).
#include <chrono>
#include <thread>

#include "BulletFixture.h"
#include "ChannelRelay.h"
#include "RecordingChannel.h"
#include "ZQX3DUINode.h"
#include "ZQXDataChannel.h"
#include "ZQXStream.h"

namespace bullet_sync_test {

using namespace bulletfix;

// Works the bullet system from both ends in a world with a two-level unit tree. Shots fired here
// are checked as the word lists a channel receives, and hand-built messages go in through the
// game's ReceiveData and are checked as bullets in flight. Both directions share one payload
// order: root unit, firing unit, node, network type, tag, owner. Only the message word differs,
// 0x10000011 going out and 0x20000011 coming in. BuildUnits has to run before a test uses the
// units or the bullet types.
class BulletSync : public BulletFixture {
protected:
    DamageUnit* root = nullptr;
    DamageUnit* child = nullptr;
    DamageUnit* owner = nullptr;

    // Root unit 10 with sub-unit 11; both carry a node with id 5 and are
    // this device's (network host); unit 12 owns the shots. Type 1 is
    // synchronised as network type 3.
    void BuildUnits() {
        // Type index 1 and network type 3 differ on purpose: messages must carry 3 while the
        // bullets they fire must have iType 1, so a mix-up of the two shows.
        Build("{group: 1, max_num: 4, types: [{speed: 1}, {speed: 1, dcsync: 1, dcsync_id: 3}]}");
        root = Unit(10);
        child = new DamageUnit(game);
        child->iUnitID = 11;
        ASSERT_EQ(0, root->AppendChild(child));
        // The root holds the child from here on, so the plain pointer stays usable as long as the
        // root keeps it.
        child->Release();
        owner = Unit(12);
        for (DamageUnit* u : {root, child}) {
            ZQX3DUINode* node = ZQX3DUINode::Create(game->lp3DEnv, nullptr);
            node->iID = 5;
            // Element 12 is the x translation, so the nodes stand at x = 10 and x = 11. Both have
            // id 5, and a bullet's start position is what tells which unit's node fired it.
            node->iObjTM.m[12] = u->iUnitID * kOne;
            node->Transform(1);
            u->lpNode = node;
            u->SetNetworkHost(1);
        }
    }
    // Puts the two header words before the payload and returns what ReceiveData answers. The
    // header stays the same for short and empty payloads, so those cases reach the bullet code
    // with too few words behind it.
    int Receive(const std::vector<int>& payload) {
        std::vector<int> words = {6, 0x20000011};
        words.insert(words.end(), payload.begin(), payload.end());
        ZQXDataBuf* buf = Packet(words);
        const int r = game->ReceiveData(*buf);
        buf->Release();
        return r;
    }
};

TEST_F(BulletSync, ASynchronisedShotSendsItsRootUnitNodeTypeTagAndOwner) {
    BuildUnits();
    auto* ch = new RecordingChannel();
    ASSERT_EQ(0, game->SetDataChannel(ch));
    // The game keeps its own reference, which is why the channel can still be read through ch
    // below.
    ch->Release();
    EXPECT_GE(Sys().FireByUnit(child, child->lpNode, 1, 77, owner), 0);
    EXPECT_GE(Sys().FireByUnit(root, root->lpNode, 1, 78, nullptr), 0);
    EXPECT_GE(Sys().FireByUnit(root, root->lpNode, 0, 79, owner), 0) << "not synchronised: not sent";
    EXPECT_GE(Sys().FireByNode(root->lpNode, 1, 80, owner, V(1, 0, 0)), 0) << "only shots by units are sent";
    // The first shot reads root 10, unit 11, node 5, network type 3, tag 77, owner 12. A root that
    // fires is named twice, and a shot without an owner sends 0 in the last place.
    EXPECT_EQ((std::vector<std::vector<int>>{{6, 0x10000011, 10, 11, 5, 3, 77, 12}, {6, 0x10000011, 10, 10, 5, 3, 78, 0}}),
              ch->sent);
    EXPECT_EQ(1, Sys().DCSyncBlt(0));
    ch->connected = 0;
    Sys().FireByUnit(root, root->lpNode, 1, 81, nullptr);
    EXPECT_EQ(2u, ch->sent.size()) << "nothing while not connected";
    EXPECT_EQ(0, Sys().DCSyncBlt(0));
}

// A unit this device mirrors for another one fires (its scripts and weapons
// run here too) but its shots are the other device's to send.
TEST_F(BulletSync, OnlyTheNetworkHostOfTheFiringUnitSendsItsShots) {
    BuildUnits();
    auto* ch = new RecordingChannel();
    ASSERT_EQ(0, game->SetDataChannel(ch));
    ch->Release();
    // The root is still a network host here, so a check of the root's role instead of the child's
    // would send this shot.
    child->SetNetworkHost(0);
    EXPECT_GE(Sys().FireByUnit(child, child->lpNode, 1, 77, owner), 0) << "the shot still flies here";
    EXPECT_TRUE(ch->sent.empty());
    // The roles are now swapped: the root's shot stays local, while the child's is sent and still
    // names root 10.
    root->SetNetworkHost(0);
    child->SetNetworkHost(1);
    EXPECT_GE(Sys().FireByUnit(root, root->lpNode, 1, 78, nullptr), 0);
    EXPECT_TRUE(ch->sent.empty());
    EXPECT_GE(Sys().FireByUnit(child, child->lpNode, 1, 79, owner), 0);
    EXPECT_EQ((std::vector<std::vector<int>>{{6, 0x10000011, 10, 11, 5, 3, 79, 12}}), ch->sent)
        << "the firing unit's own role counts, not its root's";
}

TEST_F(BulletSync, AWorldWithoutAChannelSendsNothing) {
    BuildUnits();
    EXPECT_GE(Sys().FireByUnit(root, root->lpNode, 1, 1, owner), 0);
    EXPECT_EQ(0, Sys().DCSyncBlt(0));
}

TEST_F(BulletSync, ReceivedMessagesFireFromTheNamedUnitsNodeAndAreNeverSentBack) {
    BuildUnits();
    auto* ch = new RecordingChannel();
    game->SetDataChannel(ch);
    ch->Release();
    struct Case {
        const char* name;
        std::vector<int> payload;
        int fromX; // -1: nothing fired
        DamageUnit* owner;
    } cases[] = {
        {"sub-unit", {10, 11, 5, 3, 7, 12}, 11, owner},
        {"top-level unit naming itself", {10, 10, 5, 3, 7, 0}, 10, nullptr},
        {"unit 0 is the root", {10, 0, 5, 3, 7, 12}, 10, owner},
        {"unknown root", {99, 11, 5, 3, 7, 12}, -1, nullptr},
        {"unknown sub-unit", {10, 13, 5, 3, 7, 12}, -1, nullptr},
        {"unknown node", {10, 11, 6, 3, 7, 12}, -1, nullptr},
        {"network type 40", {10, 11, 5, 40, 7, 12}, -1, nullptr},
        {"negative network type", {10, 11, 5, -1, 7, 12}, -1, nullptr},
        {"unregistered network type", {10, 11, 5, 4, 7, 12}, -1, nullptr},
        {"cut short", {10, 11, 5, 3, 7}, -1, nullptr},
        {"empty", {}, -1, nullptr},
    };
    // Bullets of earlier cases stay in flight, so the count is taken anew for each case. The
    // answer is 1 even when nothing is fired: the message was this system's to handle, whatever
    // its payload.
    for (const Case& c : cases) {
        const int before = InFlight();
        EXPECT_EQ(1, Receive(c.payload)) << c.name;
        if (c.fromX < 0) {
            EXPECT_EQ(before, InFlight()) << c.name;
            continue;
        }
        ASSERT_EQ(before + 1, InFlight()) << c.name;
        // New bullets are appended, so the tail is the one just fired.
        const ZQXSGameBullet& b = *Sys().iPointLists[0].lpTail;
        EXPECT_EQ(c.fromX * kOne, b.iPos.x) << c.name;
        EXPECT_EQ(7, b.iTag) << c.name;
        EXPECT_EQ(1, b.iType) << c.name;
        EXPECT_EQ(c.owner, b.lpOwner) << c.name;
    }
    // Both units are network hosts and type 1 is synchronised, so the same shots fired locally
    // would have been sent. Only their arrival by message keeps them off the channel.
    EXPECT_TRUE(ch->sent.empty()) << "a shot from another device is not sent again";
    ZQXDataBuf* other = Packet({1, 2, 3});
    EXPECT_EQ(0, Sys().HandleNetworkMsg(0x20000012, *other));
    // The first word is still next to read, so a message with a foreign id can be offered to
    // another handler.
    EXPECT_EQ(1, other->ReadInt()) << "another message is not read";
    other->Release();
}

TEST_F(BulletSync, ShotsTravelThroughTheRelayAndInjectedOnesFireHere) {
    ChannelRelay relay;
    ASSERT_GT(relay.Port(), 0);
    BuildUnits();
    ZQXDataChannel* ch = ZQXDataChannel::Create(g.h.Engine());
    game->SetDataChannel(ch);
    ch->Connect(ZQXString(("127.0.0.1:" + std::to_string(relay.Port())).c_str()));
    // The connection moves on only while the engine is updated, so waiting means pumping. It gives
    // up after 10000 rounds of at least a millisecond and then asks once more, so the result is
    // the state at the end.
    auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 10000 && !done(); ++i) {
            g.h.Engine()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // The channel greets the relay first.
    ASSERT_TRUE(pump([&] { return ch->IsConnected() != 0 && !relay.Log().empty(); }));
    Sys().FireByUnit(child, child->lpNode, 1, 77, owner);
    const std::string sent = "conn 1: 6 0x10000011 10 11 5 3 77 12";
    auto logged = [&](const std::string& line) {
        for (const std::string& l : relay.Log())
            if (l == line) return true;
        return false;
    };
    ASSERT_TRUE(pump([&] { return logged(sent); })) << testing::PrintToString(relay.Log());
    // Counted after the local shot has been fired, so only the injected one can raise it.
    const int before = InFlight();
    relay.Inject({6, 0x20000011, 10, 10, 5, 3, 9, 12});
    ASSERT_TRUE(pump([&] { return InFlight() == before + 1; }));
    EXPECT_EQ(9, Sys().iPointLists[0].lpTail->iTag);
    // Give an echo every chance to arrive before looking.
    Sys().FireByUnit(root, root->lpNode, 1, 55, nullptr);
    // An echo would have been sent when the injected shot fired, before this one, so seeing tag 55
    // in the log means an echo had its turn.
    ASSERT_TRUE(pump([&] { return logged("conn 1: 6 0x10000011 10 10 5 3 55 0"); }));
    int sentLines = 0;
    // Matching at position 0 only makes this a prefix test. Tags 77 and 55 give two lines; an echo
    // of tag 9 would make three.
    for (const std::string& l : relay.Log())
        sentLines += l.rfind("conn 1: 6 0x10000011", 0) == 0;
    EXPECT_EQ(2, sentLines) << "the injected shot was not sent back";
    ch->Close();
    ch->Release();
}

} // namespace bullet_sync_test
