// The test relay: several connections at once, every frame logged, game
// messages forwarded to the other devices as 0x200000nn, scripted messages
// injected; and a level in the real zqx that talks to it through its
// world's data channel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "../network/ChannelPeer.h"
#include "ChannelRelay.h"
#include "LevelRun.h"
#include "PlatformSocket.h"
#include "RelayClient.h"

namespace game_relay_test {

using namespace ChannelWire;

using Client = RelayClient;

std::string Greeting() {
    return Frame(Int(1) + Str("zqx!"));
}

TEST(GameRelay, ForwardsGameMessagesToTheOtherDevicesAndInjectsScriptedOnes) {
    ChannelRelay relay({{2, {6, 0x20000012, 1, 2}}});
    ASSERT_GT(relay.Port(), 0);
    Client a(relay.Port()), b(relay.Port());
    ASSERT_TRUE(a.Ready());
    ASSERT_TRUE(b.Ready());
    a.Put(Greeting());
    relay.WaitLog(1);
    b.Put(Greeting());
    const std::string scripted = Plain(Int(6) + Int(0x20000012) + Int(1) + Int(2));
    EXPECT_EQ(scripted, a.Take(scripted));
    EXPECT_EQ(scripted, b.Take(scripted));
    // A stone move from a reaches b only; a script message is logged only.
    a.Put(Frame(Int(6) + Int(0x10000002) + Int(4) + Int(77)) + Frame(Int(2) + Int(9)));
    const std::string moved = Plain(Int(6) + Int(0x20000002) + Int(4) + Int(77));
    EXPECT_EQ(moved, b.Take(moved));
    // The next thing a hears is the injected message: nothing came back to it.
    relay.Inject({6, 0x20000001, 3});
    const std::string injected = Plain(Int(6) + Int(0x20000001) + Int(3));
    EXPECT_EQ(injected, a.Take(injected));
    // A frame no device sends ends that connection only.
    b.Put(Int(-5));
    EXPECT_EQ((std::vector<std::string>{"conn 1 greeting", "conn 2 greeting", "sent to 1: 6 0x20000012 1 2",
                                        "sent to 2: 6 0x20000012 1 2", "conn 1: 6 0x10000002 4 77",
                                        "conn 1 forwarded to 2", "conn 1: 2 9", "sent to 1: 6 0x20000001 3",
                                        "sent to 2: 6 0x20000001 3", "conn 2 bad frame length -5"}),
              relay.WaitLog(10));
}

TEST(GameRelay, ScriptsAreReadLineByLine) {
    std::vector<ChannelRelay::Scripted> script;
    ASSERT_TRUE(ChannelRelay::ParseScript("1: 6 0x20000001 5\n\n2: -1 7\n", script));
    ASSERT_EQ(2u, script.size());
    EXPECT_EQ(1, script[0].greetings);
    EXPECT_EQ((std::vector<int>{6, 0x20000001, 5}), script[0].message);
    EXPECT_EQ((std::vector<int>{-1, 7}), script[1].message);
    for (const char* bad : {"6 0x20000001", "1: six", "x: 6", "1:", "-1: 6"})
        EXPECT_FALSE(ChannelRelay::ParseScript(bad, script)) << bad;
    EXPECT_EQ(2u, script.size());
}

// A level's world listens on the page's channel, also after a refused
// setDataChannel: the relay's scripted game messages reach it (the place
// message moves the unit it names; one for no unit is dropped), script
// messages still reach the page, and what the page sends shows in the
// relay's log.
TEST(GameRelay, ALevelTalksToTheRelayThroughItsChannel) {
    ChannelRelay relay({{1, {6, 0x20000001, 99, 5 << 16, 6 << 16, 0, 0}},
                        {1, {6, 0x20000001, 98, 7 << 16, 7 << 16, 0, 0}},
                        {1, {6, 0x20000012, 1, 2}},
                        {1, {2, 42}}});
    ASSERT_GT(relay.Port(), 0);
    LevelRun level;
    const std::string url = level.Page(
        "net.zml", LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 8, cell_h: 8}}") +
                       "var u = game.addUnit({type: 'static', map_kind: 'active', unit_id: 99}, 1);\n"
                       "var ch = System.createDataChannel();\n"
                       "DBOut('net: set ', game.setDataChannel(ch), ' ', game.setDataChannel({}));\n"
                       "ch.setCallback(function () {\n"
                       "  var p = []; u.getPos(p);\n"
                       "  DBOut('net: unit at ', p.join());\n"
                       "  DBOut('net: message ', ch.readInt());\n"
                       "  ch.packInt(7); ch.send();\n"
                       "  layer.setFrameout(5, function () { exitApp(); }, null);\n"
                       "});\n"
                       "ch.connect('127.0.0.1:" + std::to_string(relay.Port()) + "');\n");
    ZQXChildResult r = level.Run(url, 400);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"net: set 0 -1", "net: unit at 5,6,0", "net: message 42"}),
              LevelRun::Lines(r.err, "net: "))
        << r.err;
    const std::vector<std::string> log = relay.WaitLog(7);
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "conn 1: 2 7")) << ::testing::PrintToString(log);
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace game_relay_test
