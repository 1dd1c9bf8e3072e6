// What the world answers: collision queries in order (ground, unit map,
// walls), positioned sounds in the audio play log, sparks and data-channel
// messages.
#include <gtest/gtest.h>

#include "../network/ChannelPeer.h"
#include "../network/ChannelTestKit.h"
#include "FixedOne.h"
#include "GameDoubles.h"
#include "GameHarness.h"
#include "ZQXGround.h"
#include "ZQXMath.h"

namespace game_query_test {

// A ground with a scripted answer that notes each query.
class TestGround : public ZQXGround {
public:
    int answer = 0;
    int ColideTest(ZQColideChecker*) override {
        GameTrace().push_back("ground test");
        return answer;
    }
    void Free() override {}
    void Releasei() override { delete this; }
};

class GameQueryTest : public ::testing::Test {
protected:
    GameHarness g;
    TestGame* game = nullptr;
    TestGround* ground = nullptr;
    TestWalls* walls = nullptr;

    void SetUp() override {
        GameHarness::Options o;
        o.maker = &TestGame::Make;
        ASSERT_EQ("", g.Start(o));
        game = static_cast<TestGame*>(g.InitGame("{type: 'sgame', unitmap: {}}"));
        ASSERT_NE(nullptr, game);
        GameTrace().clear();
    }
    void AddGroundAndWalls() {
        game->lpGround = ground = new TestGround();
        game->lpPolygons = walls = new TestWalls();
    }
    TestUnitMap* Map() { return game->Map(); }
};

TEST_F(GameQueryTest, ColideTestAsksGroundMapAndWallsInOrder) {
    AddGroundAndWalls();
    struct Case {
        int mask;
        unsigned kind;
        int ground, map, walls, result;
        std::vector<std::string> asked;
    } cases[] = {
        // The ground takes part for negative masks only; results are ORed.
        {int(0x80000001u), 7, 1, 2, 4, 7, {"ground test", "map test 0x80000001", "walls test"}},
        {1, 7, 1, 2, 4, 6, {"map test 0x1", "walls test"}},
        {int(0x80000000u), 7, 0, 0, 0, 0, {"ground test", "map test 0x80000000", "walls test"}},
        // Flag 128: the first non-zero answer ends the query.
        {int(0x80000000u), 0x87, 3, 2, 4, 3, {"ground test"}},
        {int(0x80000000u), 0x87, 0, 2, 4, 2, {"ground test", "map test 0x80000000"}},
        {5, 0x87, 1, 0, 4, 4, {"map test 0x5", "walls test"}},
    };
    for (const Case& c : cases) {
        GameTrace().clear();
        ground->answer = c.ground;
        Map()->answers = {c.map};
        walls->answer = c.walls;
        ZQColideChecker checker;
        checker.dwKind = c.kind;
        EXPECT_EQ(c.result, game->ColideTest(c.mask, &checker)) << c.mask << " " << c.kind;
        EXPECT_EQ(c.asked, GameTrace()) << c.mask << " " << c.kind;
    }
}

TEST_F(GameQueryTest, ShortFormsAskOnlyTheMapAndForPointsTheWalls) {
    AddGroundAndWalls();
    ground->answer = 1;
    walls->posAnswer = 8;
    Map()->answers = {2};
    EXPECT_EQ("10", g.Eval("game.posColide(-1, [1, 2, 3], 0.5)"));
    EXPECT_EQ((std::vector<std::string>{"map test 0xffffffff", "walls pos"}), GameTrace());
    EXPECT_EQ(133u, Map()->last.dwKind);
    EXPECT_EQ(2 * kOne, Map()->last.iPos1.y);
    EXPECT_EQ(kOne / 2, Map()->last.iRadius);
    GameTrace().clear();
    Map()->answers = {4};
    EXPECT_EQ("4", g.Eval("game.vectorColide(-1, [0, 0, 0], [0, 0, -5], 1)"));
    EXPECT_EQ((std::vector<std::string>{"map test 0xffffffff"}), GameTrace());
    EXPECT_EQ(135u, Map()->last.dwKind);
    EXPECT_EQ(-5 * kOne, Map()->last.iPos2.z);
    // Without a map and walls: nothing to hit.
    delete game->lpUnitMap;
    game->lpUnitMap = nullptr;
    delete game->lpPolygons;
    game->lpPolygons = nullptr;
    EXPECT_EQ("0", g.Eval("game.posColide(-1, [0, 0, 0], 1) + game.vectorColide(-1, [0, 0, 0], [1, 1, 1], 1)"));
}

TEST_F(GameQueryTest, SoundsPlayByDistanceFromTheCamera) {
    ASSERT_NE(nullptr, g.Sound("beep"));
    PlayLogDevice* audio = g.Audio();
    ASSERT_NE(nullptr, audio);
    ZQXFXVECTOR eye = {0, 0, 0};
    g.layer->GetCameraPos(eye);
    g.Eval("var eye = [" + std::to_string(eye.x / double(kOne)) + ", " + std::to_string(eye.y / double(kOne)) +
           ", " + std::to_string(eye.z / double(kOne)) + "];"
           " function at(dx) { return [eye[0] + dx, eye[1], eye[2]]; }");
    struct Case {
        const char* call;
        int volume; // -1: nothing played
    } cases[] = {
        {"game.playAudio(beep, at(0), 1)", 256},
        {"game.playAudio(beep, at(9), 1)", 192},   // a quarter of the squared range
        {"game.playAudio(beep, at(9), 2)", 128},
        {"game.playAudio(beep, at(9), 0.5)", 224},
        {"game.playAudio(beep, at(18), 1)", -1},   // exactly the range
        {"game.playAudio(beep, at(-17.9), 1)", 3},
        {"game.playAudio(beep, at(17), 2)", -1},   // a factor above 1 silences the far part
        {"game.playAudio(beep, at(9), -1)", 256},  // and one below 0 is never louder than full
        {"game.playAudio({}, at(0), 1)", -1},
        {"game.playAudio(new ZQXAudioItem(), at(0), 1)", -1}, // not loaded
        {"game.playAudio(7, at(0), 1)", -1},
    };
    for (const Case& c : cases) {
        audio->plays.clear();
        EXPECT_EQ("0", g.Eval(c.call)) << c.call;
        if (c.volume < 0) {
            EXPECT_TRUE(audio->plays.empty()) << c.call;
        } else {
            ASSERT_EQ(1u, audio->plays.size()) << c.call;
            EXPECT_EQ(c.volume, audio->plays[0].volume) << c.call;
        }
    }
    // The current group plays it.
    audio->plays.clear();
    audio->SetGroup(3);
    g.Eval("game.playAudio(beep, at(1), 1)");
    ASSERT_EQ(1u, audio->plays.size());
    EXPECT_EQ(3, audio->plays[0].group);
    // A layer heard nowhere plays nothing.
    audio->plays.clear();
    g.layer->iAudioRange2 = 0;
    g.Eval("game.playAudio(beep, at(0), 1)");
    EXPECT_TRUE(audio->plays.empty());
}

TEST_F(GameQueryTest, SparksStartAtThePositionGiven) {
    ZQXFXVECTOR p = {kOne, 0, 0};
    game->iSparkPos = {2 * kOne, 3 * kOne, 4 * kOne};
    game->GetSparkPos(p);
    EXPECT_EQ(3 * kOne, p.x);
    EXPECT_EQ(4 * kOne, p.z);
    // Fixed angles: a quarter turn from +z at yaw 0 is +x; at yaw 128, +y.
    ZQXFXVECTOR dir;
    int seed = 5;
    game->GetSparkDit(128, 128, 0, 0, dir, seed);
    EXPECT_EQ(5, seed);
    EXPECT_EQ(kOne, dir.x);
    EXPECT_EQ(0, dir.z);
    game->GetSparkDit(128, 128, 128, 128, dir, seed);
    EXPECT_NEAR(0, dir.x, 1);
    EXPECT_EQ(kOne, dir.y);
    // Random ranges draw the yaw first, then the pitch within its range.
    int s1 = 77, s2 = 77;
    game->GetSparkDit(0, 64, 0, 10, dir, s1);
    ZQXMath::Rand(s2);
    const int pitch = (64 * (ZQXMath::Rand(s2) & 255)) >> 8;
    EXPECT_EQ(ZQXMath::QCos(pitch), dir.z);
    EXPECT_EQ(s2, s1);
    // A random yaw spans the whole turn of 512: level sparks leave towards
    // -y as well as +y.
    int spread = 1, below = 0;
    for (int i = 0; i < 64; ++i) {
        int drawn = spread;
        game->GetSparkDit(128, 128, 0, 1, dir, spread);
        EXPECT_EQ(ZQXMath::QSin(ZQXMath::Rand(drawn) & 511), dir.y) << i;
        below += dir.y < 0;
    }
    EXPECT_GT(below, 0);
    EXPECT_EQ("\"1,2,3\"", g.Eval("var p = [1, 2, 3]; game.addSpark(0, p); p.join()"));
    EXPECT_EQ(kOne, game->iSparkPos.x);
}

TEST_F(GameQueryTest, ChannelMessagesReachTheUnitTheyName) {
    g.Eval("game.addUnit({type: 'test', unit_id: 4, map_kind: 'a'}, 0);"
           " game.addUnit({type: 'test', unit_id: 5, map_kind: 'l'}, 0)");
    auto* four = static_cast<TestUnit*>(Map()->units[0]);
    auto* five = static_cast<TestUnit*>(Map()->units[1]);
    using namespace ChannelWire;
    struct Case {
        std::string body;
        int result;
        int rest; // the integer after what the world read
    } cases[] = {
        {Int(7) + Int(0x20000001) + Int(4) + Int(99), 0, 0x20000001},
        {Int(6) + Int(0x20000001) + Int(4) + Int(99), 1, 0},
        {Int(6) + Int(0x20000003) + Int(5) + Int(98) + Int(42), 1, 98}, // large: not reached
        {Int(6) + Int(0x20000012) + Int(1) + Int(2) + Int(42), 1, 42},
        {Int(6) + Int(0x20000011) + Int(42), 1, 42},
        {Int(6) + Int(0x20000020) + Int(42), 1, 42},
    };
    for (const Case& c : cases) {
        ZQXDataBuf* packet = PacketOf(c.body);
        packet->Rewind();
        EXPECT_EQ(c.result, game->ReceiveData(*packet));
        EXPECT_EQ(c.rest, packet->ReadInt());
        packet->Release();
    }
    EXPECT_EQ((std::vector<int>{0x20000001, 99}), four->messages);
    EXPECT_TRUE(five->messages.empty());
}

TEST_F(GameQueryTest, TheWorldObservesOneChannelUntilItGoes) {
    ZQXDataChannel* first = ZQXDataChannel::Create(g.h.Engine());
    ZQXDataChannel* second = ZQXDataChannel::Create(g.h.Engine());
    auto observers = [](ZQXDataChannel* ch) {
        auto* gen = static_cast<ZQXGenDataChannel*>(ch);
        int n = 0;
        for (int i = 0; i < gen->iObservers.Num(); ++i)
            n += gen->iObservers[i] != nullptr;
        return n;
    };
    EXPECT_EQ(-1, game->SetDataChannel(nullptr));
    EXPECT_EQ(0, game->SetDataChannel(first));
    EXPECT_EQ(0, game->SetDataChannel(first));
    EXPECT_EQ(1, observers(first));
    EXPECT_EQ(0, game->SetDataChannel(second));
    EXPECT_EQ(0, observers(first));
    EXPECT_EQ(1, observers(second));
    EXPECT_EQ(2, second->iRefCount);
    // None is refused and the world stays on its channel.
    EXPECT_EQ(-1, game->SetDataChannel(nullptr));
    EXPECT_EQ(1, observers(second));
    EXPECT_EQ(2, second->iRefCount);
    EXPECT_EQ(0, game->SetDataChannel(second));
    EXPECT_EQ(1, observers(second));
    g.Eval("layer.freeGame()");
    EXPECT_EQ(0, observers(second));
    EXPECT_EQ(1, second->iRefCount);
    EXPECT_EQ("-1", g.Eval("game = layer.initGame({type: 'sgame'}); game.setDataChannel({})"));
    first->Release();
    second->Release();
}

// The terrain answers ground queries through the world: only for negative
// masks, and never through the short forms.
TEST(GameGroundQuery, TheTerrainTakesPartForNegativeMasksOnly) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', ground: {type: 'map', test: 1, raw_w: 16, raw_h: 16,"
                                  " raw_size: 1, h_factor: 1}}");
    ASSERT_NE(nullptr, game);
    ASSERT_NE(nullptr, game->lpGround);
    ZQColideChecker checker;
    checker.dwKind = ZQColideChecker::TEST_GROUND | ZQColideChecker::USE_RADIUS | ZQColideChecker::WANT_NORMAL;
    checker.iPos1 = {2 * kOne, 2 * kOne, kOne / 4};
    checker.iRadius = kOne / 2;
    EXPECT_EQ(0, game->ColideTest(1, &checker));
    EXPECT_EQ(nullptr, checker.lpResult);
    EXPECT_EQ(1, game->ColideTest(int(0x80000000u), &checker));
    EXPECT_EQ(static_cast<ZQXColideResultObj*>(game->lpGround), checker.lpResult);
    EXPECT_EQ(kOne, checker.iNormal.z);
    EXPECT_EQ("0", g.Eval("game.posColide(-1, [2, 2, 0.25], 0.5) + game.vectorColide(-1, [2, 2, 5], [2, 2, -5], 0)"));
    // Well above the ground: no hit.
    checker.iPos1.z = 3 * kOne;
    checker.lpResult = nullptr;
    EXPECT_EQ(0, game->ColideTest(-1, &checker));
}

// The sea answers segment queries through the world with its plane: the
// normal, the reflection term and the factor 0.5; the short forms and
// positive masks never reach it.
TEST(GameGroundQuery, TheSeaAnswersSegmentsCrossingItsLevel) {
    GameHarness g;
    ASSERT_EQ("", g.Start());
    ZQXS3DGame* game = g.InitGame("{type: 'sgame', ground: {type: 'sea', z: 2}}");
    ASSERT_NE(nullptr, game);
    ASSERT_EQ("true", g.Eval("Object.getPrototypeOf(game.getGround()) === ZQXSeaGround"));
    ZQColideChecker checker;
    checker.dwKind = ZQColideChecker::TEST_GROUND | ZQColideChecker::TWO_POINTS | ZQColideChecker::WANT_NORMAL |
                     ZQColideChecker::WANT_REFLECT;
    checker.iPos1 = {0, 0, 3 * kOne};
    checker.iPos2 = {0, 0, kOne};
    checker.iDir = {0, 0, -2 * kOne};
    EXPECT_EQ(0, game->ColideTest(0x3FF, &checker));
    EXPECT_EQ(1, game->ColideTest(-1, &checker));
    EXPECT_EQ(kOne, checker.iNormal.z);
    EXPECT_EQ(-4 * kOne, checker.iReflect);
    EXPECT_EQ(kOne / 2, checker.iFactor);
    EXPECT_EQ("0", g.Eval("game.vectorColide(-1, [0, 0, 3], [0, 0, 1], 0) + game.posColide(-1, [0, 0, 1], 1)"));
}

} // namespace game_query_test
