// The "UnitMap" script class of a world's grid unit map, in process and in
// the real zqx, and the unit messages the world hands to the units it has
// filed: injected packets and one message through the test relay.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../network/ChannelPeer.h"
#include "../network/ChannelTestKit.h"
#include "ChannelRelay.h"
#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "LevelRun.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXDataChannel.h"

namespace unit_map_script_test {

using namespace ChannelWire;

// The real world and map; units of type "test" are TestUnits.
class MapGame : public ZQXS3DGame {
public:
    using ZQXS3DGame::ZQXS3DGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new MapGame(layer); }
    ZQX3DGameUnit* CreatUnit(JSContext* cx, JS::HandleObject desc) override {
        ZQXString type;
        zqxGetStringProperty(cx, desc, ZQXString("type"), type);
        ZQXS3DGame::CreatUnit(cx, desc); // deletes "type"
        return type == ZQXString("test") ? new TestUnit(lpLayer) : nullptr;
    }
};

class UnitMapScriptTest : public ::testing::Test {
protected:
    GameHarness g;
    ZQXS3DGame* game = nullptr;

    // A 10 x 10 grid of 10.0 cells with active units 1 ("me") and 2,
    // large unit 5 and hidden unit 6, placed at x, y and re-filed.
    void SetUp() override {
        GameHarness::Options o;
        o.maker = &MapGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = g.InitGame("{type: 'sgame', unitmap: {w: 10, h: 10, cell_w: 10, cell_h: 10}, units: ["
                          "{type: 'test', map_kind: 'active', unit_id: 2},"
                          "{type: 'test', map_kind: 'large', unit_id: 5},"
                          "{type: 'test', map_kind: 'active', unit_id: 7, group: 1}]}");
        ASSERT_NE(nullptr, game);
        ASSERT_NE(nullptr, game->lpUnitMap);
        g.Eval("var me = game.addUnit({type: 'test', map_kind: 'active', unit_id: 1, name: 'me'}, 1);"
               "var hid = game.addHiddenUnit({type: 'test', unit_id: 6}, 1);");
        Place(1, 25, 25);
        Place(2, 28, 29);
        Place(7, 22, 25);
        game->lpUnitMap->Update();
        GameTrace().clear();
    }
    void Place(int id, int x, int y) {
        ZQX3DGameUnit* u = game->lpUnitMap->GetUnitById(id, id);
        ASSERT_NE(nullptr, u);
        u->iPos = {x * kOne, y * kOne, 0};
    }
    TestUnit* Unit(int id) { return static_cast<TestUnit*>(game->lpUnitMap->GetUnitById(id, id)); }
};

TEST_F(UnitMapScriptTest, LooksUpUnitsByIdNameRangeAndDirection) {
    g.Eval("var m = game.getUnitMap();");
    EXPECT_EQ("true", g.Eval("m === game.getUnitMap() && Object.getPrototypeOf(m) === UnitMap"));
    EXPECT_EQ("\"1 null null\"", g.Eval("(m.getUnitById(1, 1) === me ? 1 : 0) + ' ' + m.getUnitById(2, 1) + ' ' +"
                                        " m.getUnitById(5, 6)"));
    EXPECT_EQ("\"2 1 null\"", g.Eval("m.getUnitById(2, 7).getUnitID() + ' ' + (m.getUnitByName('me') === me ? 1 : 0) +"
                                     " ' ' + m.getUnitByName('you')"));
    // At the asker's own position: never the asker, with or without it
    // excluded; a group mask of 2 finds only unit 7.
    EXPECT_EQ("\"2 2 7 null null\"",
              g.Eval("[m.getUnitByRange(1, [25, 25, 0], 10), m.getNewUnitByRange(1, [25, 25, 0], 10, me),"
                     " m.getNewUnitByRange(2, [25, 25, 0], 10, {}), m.getUnitByRange(1, [25, 25, 0], 'far'),"
                     " m.getUnitByRange(1, [25, 25, 0], 4)].map(function (u) { return u ? u.getUnitID() : 'null'; }).join(' ')"));
    // The direction comes back reduced to 16.16; behind counts with threshold 0.
    EXPECT_EQ("\"2 true 7\"",
              g.Eval("var dir = [0.1, 1, 0]; var u = m.getNewUnitByDit(-1, [25, 25, 0], dir, 10, 0.5, me);"
                     " u.getUnitID() + ' ' + (dir[0] === Math.trunc(Math.fround(0.1) * 65536) / 65536) + ' ' +"
                     " m.getUnitByDit(2, [25, 25, 0], [1, 0, 0], 10, 0).getUnitID()"));
    EXPECT_EQ("null", g.Eval("m.getUnitByDit(1, [25, 25, 0], [-1, 0, 0], 10, 0.5)"));
    // A call on anything but a map, or on a map whose world is gone, does
    // nothing and answers nothing (undefined), as every bound class does.
    EXPECT_EQ("undefined", g.Eval("UnitMap.getUnitById.call({}, 1, 1)"));
    g.Eval("layer.freeGame()");
    EXPECT_EQ("undefined", g.Eval("m.getUnitById(1, 1)"));
}

TEST_F(UnitMapScriptTest, HiddenUnitsAreShownOnlyFromTheHiddenList) {
    EXPECT_EQ("0", g.Eval("game.showHiddenUnit(me, 2)"));
    EXPECT_NE(nullptr, Unit(1)); // still active
    EXPECT_EQ("null", g.Eval("game.getUnitMap().getUnitById(6, 6)"));
    EXPECT_EQ("0", g.Eval("game.showHiddenUnit(hid, 1)"));
    EXPECT_EQ("6", g.Eval("game.getUnitMap().getUnitById(6, 6).getUnitID()"));
}

// A waited unit the world lets go of before its model arrives (removed, or
// shown as no kind) no longer holds the loading; one shown as a kind still
// does.
TEST_F(UnitMapScriptTest, AWaitedUnitLetGoBeforeItsModelNoLongerHoldsTheLoading) {
    g.Eval("var loads = 0; game.onLoad = function () { loads++; };"
           "var w1 = game.addHiddenUnit({type: 'test', unit_id: 20, wait: 1}, 1);"
           "var w2 = game.addHiddenUnit({type: 'test', unit_id: 21, wait: 1}, 1);"
           "var w3 = game.addHiddenUnit({type: 'test', unit_id: 22, wait: 1}, 1);");
    EXPECT_EQ(3, game->iPendingLoads);
    EXPECT_EQ("0", g.Eval("game.waitForLoad()"));
    EXPECT_EQ("0", g.Eval("game.removeHiddenUnit(w1) + game.showHiddenUnit(w2, 7) + game.showHiddenUnit(w3, 0)"));
    EXPECT_EQ(1, game->iPendingLoads);
    EXPECT_EQ(ZQXS3DGame::kWaiting, game->iState);
    // Letting go of a unit that is no longer hidden changes nothing.
    EXPECT_EQ("0", g.Eval("game.removeHiddenUnit(w3) + game.removeHiddenUnit(w1)"));
    EXPECT_EQ(1, game->iPendingLoads);
    ASSERT_NE(nullptr, Unit(22));
    game->UnitLoaded(Unit(22));
    EXPECT_EQ(ZQXS3DGame::kLoaded, game->iState);
    EXPECT_EQ(0, game->iPendingLoads);
    EXPECT_EQ("1", g.Eval("loads"));
}

TEST_F(UnitMapScriptTest, MessagesReachTheActiveOrStaticUnitTheyName) {
    struct Case {
        std::string body;
        int result;
        int rest; // the next integer left in the packet
    } cases[] = {
        {Int(5) + Int(0x20000001) + Int(1) + Int(10), 0, 0x20000001},
        {Int(6) + Int(0x20000001) + Int(1) + Int(11), 1, 0},
        {Int(6) + Int(0x20000003) + Int(2) + Int(12), 1, 0},
        {Int(6) + Int(0x20000005) + Int(5) + Int(13), 1, 13}, // large: never
        {Int(6) + Int(0x20000002) + Int(6) + Int(14), 1, 14}, // hidden: never
        {Int(6) + Int(0x20000004) + Int(99) + Int(15), 1, 15},
        {Int(6) + Int(0x20000001), 1, 0},                      // cut before its unit
        {Int(6) + Int(0x20000012) + Int(1) + Int(2) + Int(16), 1, 16},
        {Int(6) + Int(0x20000009) + Int(17), 1, 17},
        {Int(6) + Int(0x20000011) + Int(18), 1, 18}, // no bullet system yet
    };
    for (const Case& c : cases) {
        ZQXDataBuf* packet = PacketOf(c.body);
        packet->Rewind();
        EXPECT_EQ(c.result, game->ReceiveData(*packet));
        EXPECT_EQ(c.rest, packet->ReadInt());
        packet->Release();
    }
    EXPECT_EQ((std::vector<int>{0x20000001, 11}), Unit(1)->messages);
    EXPECT_EQ((std::vector<int>{0x20000003, 12}), Unit(2)->messages);
}

// The relay sends the message a peer would; the world hears it on its
// channel and hands it to unit 1.
TEST_F(UnitMapScriptTest, ARelayedMessageReachesItsUnit) {
    ChannelRelay relay({{1, {6, 0x20000001, 1, 77}}});
    ASSERT_GT(relay.Port(), 0);
    ZQXDataChannel* channel = ZQXDataChannel::Create(g.h.Engine());
    ASSERT_EQ(0, game->SetDataChannel(channel));
    channel->Connect(ZQXString(("127.0.0.1:" + std::to_string(relay.Port())).c_str()));
    TestUnit* unit = Unit(1);
    for (int i = 0; i < 5000 && unit->messages.empty(); ++i) {
        g.h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ((std::vector<int>{0x20000001, 77}), unit->messages);
    g.Eval("layer.freeGame()");
    channel->Close();
    channel->Release();
}

// The real zqx: a level's world hands its page the map, which answers
// look-ups (no unit kind files units yet); a map without its sizes stays
// disabled and finds nothing.
TEST(UnitMapLevelRun, APageLooksUpThroughItsWorldsMap) {
    LevelRun level;
    const std::string url = level.Page(
        "map.zml", LevelRun::WorldScript("{type: 'sgame', unitmap: {w: 8, h: 8, cell_w: 2, cell_h: 2, border: 1}}") +
                       "var m = game.getUnitMap();\n"
                       "DBOut('map: ', Object.getPrototypeOf(m) === UnitMap, ' ', m.getUnitById(0, 100), ' ',"
                       " m.getUnitByRange(-1, [1, 1, 0], 5), ' ', m.getUnitByName('x'));\n"
                       "var bad = createItemByType('3dlayer'); UIBody.appendChild(bad);\n"
                       "var other = bad.initGame({type: 'sgame', unitmap: {w: 8, h: 0, cell_w: 2, cell_h: 2}});\n"
                       "DBOut('bad: ', other.getUnitMap() !== null, ' ', other.getUnitMap().getUnitById(0, 100));\n"
                       "game.waitForLoad(); game.startGame();\n"
                       "layer.setFrameout(3, function () { exitApp(); }, null);\n");
    ZQXChildResult r = level.Run(url, 40);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"map: true null null null"}), LevelRun::Lines(r.err, "map: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"bad: true null"}), LevelRun::Lines(r.err, "bad: ")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Javascript ")) << r.err;
}

} // namespace unit_map_script_test
