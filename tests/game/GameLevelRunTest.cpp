// Levels in the real zqx: a page makes its world through the 3D layer
// ("initGame"), waits for loading, starts the game and runs the simulation;
// the world's script surface as the product installs it.
#include <gtest/gtest.h>

#include "../audio/AudioFixtures.h"
#include "GameFixtures.h"
#include "LevelRun.h"
#include "TempDir.h"

namespace {

TEST(GameLevelRun, APageBuildsWaitsStartsAndRunsItsWorld) {
    LevelRun level;
    level.File("level.map", gamefix::HeightMap(16, {{4, 4, 12}}));
    level.File("sky.j3d", gamefix::SkyModel());
    const std::string url = level.Page(
        "level.zml",
        LevelRun::WorldScript(
            "{type: 'sgame', gvforce: -1, note: 'kept', units: [{type: 'stone'}],"
            " ground: {type: 'map', map_url: UIBody.genURL('level.map'), test: 1, raw_size: 1, h_factor: 1, raw_w: 16,"
            " raw_h: 16, onLoad: function () { DBOut('ground: loaded ', this.getZ([4, 4, 0]), ' ', this.getZ([0, 0, 0])); }},"
            " sky: {node: UIBody.genURL('sky.j3d'), fog_end: 40, u_speed: 0.01}}") +
            "DBOut('world: ', Object.getPrototypeOf(game) === ZQXS3DGame, ' ', game.note, ' ',"
            " game.getGround() !== null, ' ', game.units, ' ', game.getUnitMap(), ' ', game.addUnit({type: 'ai'}, 1));\n"
            "game.onLoad = function () { DBOut('loaded: start ', game.startGame()); };\n"
            "DBOut('wait: ', game.waitForLoad(), ' again ', game.waitForLoad());\n"
            "var frames = 0;\n"
            "game.onSimFrame = function () { return ++frames === 5 ? 1 : 0; };\n"
            "layer.setFrameout(3, function () {\n"
            "  DBOut('run: ', game.startSimRun(), ' ', frames, ' ', game.isSimRun());\n"
            "  DBOut('query: ', game.posColide(-1, [0, 0, 0], 1), ' ', game.vectorColide(-1, [0, 0, 5], [0, 0, -5], 1));\n"
            "  layer.freeGame();\n"
            "  DBOut('freed: ', game.startGame(), ' ', layer.getGame());\n"
            "  exitApp();\n"
            "}, null);\n");
    ZQXChildResult r = level.Run(url, 40);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"ch6: world: true kept true undefined null null"}),
              LevelRun::Lines(r.err, "ch6: world: "))
        << r.err;
    EXPECT_EQ((std::vector<std::string>{"loaded: start 0"}), LevelRun::Lines(r.err, "loaded: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"wait: 0 again -1"}), LevelRun::Lines(r.err, "wait: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"run: 0 5 0"}), LevelRun::Lines(r.err, "run: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"query: 0 0"}), LevelRun::Lines(r.err, "query: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"freed: undefined null"}), LevelRun::Lines(r.err, "freed: ")) << r.err;
    EXPECT_EQ((std::vector<std::string>{"ch6: ground: loaded 12 0"}), LevelRun::Lines(r.err, "ch6: ground: "))
        << r.err;
    // The world has no unit map: its own unit and the one added are refused
    // with their lines, and nothing else is.
    const std::string refused = "Javascript refusal: addUnit: the world has no unitmap to file the unit in; null "
                                "answered in Pre of " + url + " line ";
    EXPECT_EQ(2u, LevelRun::Lines(r.err, refused).size()) << r.err;
    EXPECT_EQ(2u, LevelRun::Lines(r.err, "Javascript ").size()) << r.err;
}

} // namespace

namespace {

// "playAudio" in the real engine: a sound at the camera plays at full
// volume into the chosen output; one beyond the audio range stays silent.
TEST(GameLevelRun, WorldSoundsReachTheEnginesOutput) {
    LevelRun level;
    level.File("beep.wav", gamefix::Sound(2000, 9000));
    const std::string url = level.Page(
        "sound.zml", LevelRun::WorldScript("{type: 'sgame'}") +
                         "audio.startDevice();\n"
                         "var item = new ZQXAudioItem();\n"
                         "item.onLoad = function () {\n"
                         "  var eye = []; layer.getCamera().getPos(eye);\n"
                         "  DBOut('sound: ', game.playAudio(item, [eye[0] + 100, eye[1], eye[2]], 1), ' ',"
                         " game.playAudio(item, eye, 1), ' ', game.playAudio(layer, eye, 1));\n"
                         "  layer.setFrameout(20, function () { exitApp(); }, null);\n"
                         "};\n"
                         "item.load(UIBody.genURL('beep.wav'));\n");
    const std::string out = level.dir / "out.wav";
    ZQXChildResult r = level.Run(url, 200, {"--audio", "wav:" + out});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"sound: 0 0 0"}), LevelRun::Lines(r.err, "sound: ")) << r.err;
    const std::string bytes = TempDir::Read(out);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_GT(wav::LoudSamples(bytes), 100);
}

// A sea's and a cloud's sheets are the elements of their ground's array: a
// sheet's keys written on the ground itself draw nothing, and the log names
// them with the page line that made the world; sheets in their array are
// taken without a word.
struct SheetKeysCase {
    const char* name;
    const char* ground;
    const char* line; // the warning, or empty for none
};

const SheetKeysCase kSheetKeys[] = {
    {"SeaKeysOnTheGround", "{type: 'sea', z: 1, url: 'water.png', grid_w: 8}",
     "layer keys on the ground itself: \"url\", \"grid_w\"; a layer's keys go in an element of \"layers\", "
     "so "
     "these draw nothing in Pre of dod://res/t/sheets.zml line 5: "},
    {"CloudKeysOnTheGround", "{type: 'cloud', url: 'sky.png', w: 4, h: 4, tex_du: 0.01}",
     "layer keys on the ground itself: \"url\", \"w\", \"h\", \"tex_du\"; a layer's keys go in an element of "
     "\"clouds\", so these draw nothing in Pre of dod://res/t/sheets.zml line 5: "},
    {"SeaSheetsInLayers", "{type: 'sea', z: 1, layers: [{url: 'water.png', grid_w: 8}]}", ""},
    {"CloudSheetsInClouds", "{type: 'cloud', clouds: [{url: 'sky.png', w: 4, h: 4}]}", ""},
};

class GroundSheets : public ::testing::TestWithParam<SheetKeysCase> {};

TEST_P(GroundSheets, KeysOutsideTheirArrayAreNamed) {
    const SheetKeysCase& c = GetParam();
    LevelRun level;
    const std::string url = level.Page(
        "sheets.zml", LevelRun::WorldScript(std::string("{type: 'sgame', ground: ") + c.ground + "}") +
                          "DBOut('has a ground: ', game.getGround() != null);\n");
    ZQXChildResult r = level.Run(url, 4);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ((std::vector<std::string>{"has a ground: true"}), LevelRun::Lines(r.err, "has a ground: "))
        << r.err;
    const std::vector<std::string> lines = LevelRun::Lines(r.err, "Javascript ");
    if (*c.line) {
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].find(std::string("Javascript warning: ") + c.line)) << lines[0];
    } else {
        EXPECT_TRUE(lines.empty()) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, GroundSheets, ::testing::ValuesIn(kSheetKeys),
                         [](const ::testing::TestParamInfo<SheetKeysCase>& info) { return info.param.name; });

} // namespace
