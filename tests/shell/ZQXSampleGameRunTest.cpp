// The sample game played end to end: the real zqx, headless, on the source
// tree's bundle, driven by the match checked in beside the level
// (bundle/res/res/Trelk/match.input): log in, Play, two opponents destroyed
// with keys and on-screen keys while the turret shoots at the player, a
// pause on the way, the win, and back to the menu; the camera follows the
// player's unit all the way. And the idle player, whom nothing reaches at
// the start, holding out until the clock runs out.
#include "ShellFakes.h"
#include "FramePng.h"
#include "ZqxChild.h"

#include <array>
#include <filesystem>
#include <functional>

#include "../audio/AudioFixtures.h"

namespace {

using PixelTest = std::function<bool(const uint8_t*)>;

// Screen pixels in [x0, x1) x [y0, y1) that pass the test.
int Count(const Picture& pic, int x0, int y0, int x1, int y1, const PixelTest& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(pic.At(x, y)) ? 1 : 0;
    return n;
}

bool Is(const uint8_t* p, int r, int g, int b, int within = 24) {
    return std::abs(p[0] - r) <= within && std::abs(p[1] - g) <= within && std::abs(p[2] - b) <= within;
}

// The script lines (after "ch6: ") of the log that hold the text.
std::vector<std::string> LinesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const size_t says = line.find("ch6: ");
        if (says != std::string::npos && line.find(text, says) != std::string::npos) lines.push_back(line.substr(says + 5));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> LinesStarting(const std::string& log, const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : LinesWith(log, text))
        if (line.compare(0, text.size(), text) == 0) lines.push_back(line);
    return lines;
}

Picture Frame(const TempDir& dir, int n) {
    Picture pic;
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%05d.png", n);
    EXPECT_TRUE(ReadPng(dir / name, pic)) << name;
    return pic;
}

// One match serves every check: the run is the expensive part.
TEST(ZQXSampleGameRun, TheCheckedInMatchIsWonHeardAndShownThenTheMenuIsBack) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    const Result run = RunZqx(dir, {"--headless", "--bundle", source + "/bundle", "--home", dir / "home", "--audio",
                                    "wav:" + dir / "match.wav", "--frames", "920", "--every", "20", "--dump-frames",
                                    dir / "frames", "--input", source + "/bundle/res/res/Trelk/match.input"});
    const std::string& log = run.err;
    ASSERT_EQ(run.status, 0) << log;

    // The log: every score change, both opponents, the pause, the end;
    // no script line, and every weapon finds its muzzle.
    EXPECT_EQ(LinesWith(log, "Javascript "), std::vector<std::string>{}) << log;
    EXPECT_EQ(LinesWith(log, "Weapon \""), std::vector<std::string>{}) << log;
    EXPECT_EQ((std::vector<std::string>{"score 10 (opponent hit)", "score 20 (opponent hit)", "score 30 (opponent hit)",
                                        "score 130 (opponent destroyed)", "score 140 (opponent hit)",
                                        "score 150 (opponent hit)", "score 160 (opponent hit)",
                                        "score 260 (opponent destroyed)"}),
              LinesStarting(log, "score "))
        << log;
    std::vector<std::string> destroyed;
    for (const std::string& line : LinesStarting(log, "opponent "))
        if (line.find(" destroyed") == line.size() - 10) destroyed.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"opponent 321 destroyed", "opponent 320 destroyed"}), destroyed) << log;
    EXPECT_EQ((std::vector<std::string>{"game over: won, score 260 (all opponents destroyed)"}),
              LinesWith(log, "game over: "))
        << log;
    // The pause came and went between the two opponents.
    const size_t pausedAt = log.find("ch6: paused"), resumedAt = log.find("ch6: resumed");
    EXPECT_NE(pausedAt, std::string::npos) << log;
    EXPECT_LT(log.find("opponent 321 destroyed"), pausedAt);
    EXPECT_LT(pausedAt, resumedAt);
    EXPECT_LT(resumedAt, log.find("opponent 320 destroyed"));

    // The turret fires at the player standing in its reach, a round every
    // two seconds at most (the match lasts about twelve); each round that
    // hits takes 3 of the player's 100 hit points, and the hit points only
    // fall.
    const std::vector<std::string> fired = LinesWith(log, "turret fired");
    const std::vector<std::string> hits = LinesStarting(log, "turret hit the player, hp ");
    EXPECT_GE(fired.size(), 2u) << log;
    EXPECT_LE(fired.size(), 6u) << log;
    ASSERT_FALSE(hits.empty()) << log;
    EXPECT_LE(hits.size(), fired.size()) << log;
    EXPECT_EQ("turret hit the player, hp 97", hits[0]) << log;
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LT(std::stod(hits[i].substr(26)), std::stod(hits[i - 1].substr(26))) << hits[i];

    // The shots and explosions are heard.
    const std::string bytes = TempDir::Read(dir / "match.wav");
    EXPECT_GT(bytes.size(), 44u);
    EXPECT_GT(wav::LoudSamples(bytes), 2000);

    // Frame 160: the level with its HUD before the first shot; 320: the
    // pause menu; 800: the result over the level; 920: the menu again.
    const Picture level = Frame(dir, 160), paused = Frame(dir, 320), won = Frame(dir, 800), menu = Frame(dir, 920);
    // Frames are written as the screen shows them: opaque.
    for (const Picture* pic : {&level, &paused, &won, &menu})
        EXPECT_EQ(Count(*pic, 0, 0, pic->w, pic->h, [](const uint8_t* p) { return p[3] != 255; }), 0);
    EXPECT_TRUE(Is(level.At(5, 5), 0x10, 0x18, 0x20, 2)) << "the level's page";
    // The sky above, the terrain's grass below (the layer: y 70 to 390).
    auto sky = [](const uint8_t* p) { return p[2] > 90 && p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    auto grass = [](const uint8_t* p) { return p[1] > 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30; };
    EXPECT_GT(Count(level, 0, 70, 320, 390, sky), 3000);
    EXPECT_GT(Count(level, 0, 70, 320, 390, grass), 20000);
    // The hit points bar (green, full), the shells' digits and the clock
    // (amber and light blue), the score text (light green).
    auto green = [](const uint8_t* p) { return Is(p, 60, 220, 60); };
    auto amber = [](const uint8_t* p) { return Is(p, 255, 200, 0, 40); };
    auto blue = [](const uint8_t* p) { return Is(p, 90, 220, 255, 40); };
    auto yellow = [](const uint8_t* p) { return Is(p, 255, 220, 40, 40); };
    EXPECT_GT(Count(level, 9, 79, 107, 87, green), 600) << "hit points";
    EXPECT_GT(Count(level, 8, 94, 40, 110, amber), 40) << "shells";
    EXPECT_GT(Count(level, 120, 76, 200, 96, blue), 80) << "clock";
    auto light = [](const uint8_t* p) { return Is(p, 100, 255, 100, 40); };
    EXPECT_GT(Count(level, 110, 100, 210, 116, light), 30) << "score";
    // The mini-map (x 250 to 316, y 74 to 140): the player green, the two
    // opponents red, the turret orange. It turns with the player's unit:
    // its mark in the middle (283, 107) with the heading tick above it.
    auto mark = [](int r, int g, int b) { return [=](const uint8_t* p) { return Is(p, r, g, b, 30); }; };
    EXPECT_GE(Count(level, 280, 104, 287, 111, mark(60, 255, 60)), 30) << "the player's mark in the middle";
    EXPECT_GE(Count(level, 281, 95, 286, 104, mark(60, 255, 60)), 12) << "the heading tick";
    EXPECT_GE(Count(level, 250, 74, 316, 140, mark(60, 255, 60)), 20) << "the player's mark";
    EXPECT_GE(Count(level, 250, 74, 316, 140, mark(255, 40, 40)), 40) << "the opponents' marks";
    EXPECT_GE(Count(level, 250, 74, 316, 140, mark(255, 150, 0)), 20) << "the turret's mark";
    EXPECT_EQ(Count(won, 250, 74, 316, 140, mark(255, 40, 40)), 0) << "destroyed opponents leave the map";
    // At the start the player faces +x and the turret stands ahead, a
    // little to the left: its mark is above the player's.
    EXPECT_GE(Count(Frame(dir, 100), 272, 84, 286, 100, mark(255, 150, 0)), 20) << "the turret ahead";

    // The camera rides behind the player's unit: through the walks, turns
    // and shots its cube (red top over cyan back, about 30 pixels wide)
    // stands in the same place low in the middle of the layer, with ground
    // on either side. Frames of the pause are left out.
    auto face = [](const uint8_t* p) {
        for (const auto& c : {std::array<int, 3>{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255},
                              {0, 255, 255}})
            if (Is(p, c[0], c[1], c[2], 30)) return true;
        return false;
    };
    for (int n = 160; n <= 560; n += 20) {
        if (n > 300 && n < 380) continue;
        const Picture pic = Frame(dir, n);
        EXPECT_GE(Count(pic, 150, 270, 170, 284, face), 240) << "the player's unit, frame " << n;
        EXPECT_LT(Count(pic, 125, 270, 140, 284, face) + Count(pic, 180, 270, 195, 284, face), 20)
            << "the ground beside it, frame " << n;
    }
    // The on-screen keys: light blue outlines along the layer's bottom.
    auto key = [](const uint8_t* p) { return p[2] > 150 && p[2] > p[0] + 40 && p[1] > 110; };
    for (int x : {4, 52, 100, 270})
        EXPECT_GT(Count(level, x, 342, x + 44, 386, key), 150) << "the key at " << x;
    // The pause menu: its choices in amber text on the dark blue panel
    // (x 50 to 270, y 154 to 304).
    auto panel = [](const uint8_t* p) { return Is(p, 25, 35, 65, 20); };
    EXPECT_GT(Count(paused, 50, 154, 270, 304, panel), 15000) << "the panel";
    EXPECT_LT(Count(level, 50, 154, 270, 304, panel), 500);
    EXPECT_GT(Count(paused, 70, 182, 250, 246, yellow), 40) << "the list of choices";
    // The result: green text across the middle of the layer.
    auto result = [](const uint8_t* p) { return Is(p, 96, 255, 96, 40); };
    EXPECT_GT(Count(won, 0, 210, 320, 240, result), 150) << "the result";
    // Back in the menu.
    EXPECT_TRUE(Is(menu.At(5, 5), 0x1e, 0x6b, 0x3a, 2)) << "the menu";
}

// The losing side: from the menu, Play, then no input at all. The player's
// start lies out of the turret's and the opponents' reach: nothing hits it,
// and when the match's time runs out it is lost on time, the result over
// the level with the hit points bar still full. The bundle's configuration
// shortens the match to 25 s (two minutes by default), well past the 16 s
// an idle player once lasted.
TEST(ZQXSampleGameRun, AnIdlePlayerHoldsOutUntilTheTimeRunsOut) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    std::filesystem::copy(source + "/bundle", dir / "bundle", std::filesystem::copy_options::recursive);
    std::string config = TempDir::Read(dir / "bundle/config.xml");
    const size_t at = config.find("<Property ");
    ASSERT_NE(at, std::string::npos);
    config.insert(at + 10, "MatchSeconds=\"25\" ");
    dir.Write("bundle/config.xml", config);
    dir.Write("input.txt", "10 down 160 244\n11 up 160 244\n");
    // The level starts at about frame 30; its clock counts 16 ms a frame,
    // so it runs out at about frame 1590; the result shows for 120.
    const Result run = RunZqx(dir,
                              {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                               "--entry", "dod://res/Trelk/ui_home.zml", "--frames", "1680", "--every", "840",
                               "--dump-frames", dir / "frames", "--input", dir / "input.txt"},
                              nullptr, 600000);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "Javascript "), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(LinesStarting(run.err, "score "), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(LinesWith(run.err, "turret hit"), std::vector<std::string>{}) << run.err;
    EXPECT_EQ((std::vector<std::string>{"game over: lost, score 0 (time out)"}), LinesWith(run.err, "game over: "))
        << run.err;
    const Picture midway = Frame(dir, 840), over = Frame(dir, 1680);
    auto green = [](const uint8_t* p) { return Is(p, 60, 220, 60); };
    EXPECT_GT(Count(midway, 9, 79, 107, 87, green), 600) << "hit points, full";
    EXPECT_GT(Count(over, 9, 79, 107, 87, green), 600) << "hit points, still full";
    auto result = [](const uint8_t* p) { return Is(p, 255, 96, 64, 40); };
    EXPECT_GT(Count(over, 0, 210, 320, 240, result), 150) << "the result";
}

// The level with a watcher added to its page that logs, each second of the
// engine's clock, the player's shells and the turning model's frame.
std::string WatchedLevel(const std::string& source) {
    std::string level = TempDir::Read(source + "/bundle/res/res/Trelk/ui_3d.zml");
    const size_t end = level.rfind("</script>");
    EXPECT_NE(end, std::string::npos);
    level.insert(end, "var watchSecond = 0;\n"
                      "setInterval(1000, function () { ++watchSecond;\n"
                      "  if (player) DBOut('watch ' + watchSecond + ': shells ' +\n"
                      "    player.getAmmo('shells').getIntNum() + ', model ' + modelFrame); });\n");
    return level;
}

// The watcher's line for second n ("shells S, model M"), or "".
std::string Watched(const std::string& log, int n) {
    const std::vector<std::string> lines = LinesStarting(log, "watch " + std::to_string(n) + ": ");
    return lines.size() == 1 ? lines[0].substr(lines[0].find(": ") + 2) : "";
}

int Shells(const std::string& watched) {
    return std::atoi(watched.c_str() + watched.find("shells ") + 7);
}

// Space held empties the shells and, let go, they come back a shell a
// second; the pause menu stops what the player sees: the model stands and
// no shell comes back while it shows.
TEST(ZQXSampleGameRun, ShellsComeBackAndThePauseMenuStopsTheModel) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    std::filesystem::copy(source + "/bundle", dir / "bundle", std::filesystem::copy_options::recursive);
    dir.Write("bundle/res/res/Trelk/ui_3d.zml", WatchedLevel(source));
    // The level starts at about frame 30; seconds are 60 frames.
    dir.Write("input.txt", "12 key enter\n60 keydown space\n690 keyup space\n"
                           "1000 key escape\n");
    const Result run =
        RunZqx(dir,
               {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                "--entry", "dod://res/Trelk/ui_home.zml", "--frames", "1200", "--input", dir / "input.txt"},
               nullptr, 600000);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "Javascript "), std::vector<std::string>{}) << run.err;
    ASSERT_EQ(LinesWith(run.err, "game over: "), std::vector<std::string>{}) << run.err;
    const int held = Shells(Watched(run.err, 11)), rested = Shells(Watched(run.err, 16));
    EXPECT_LT(held, 20) << "Space held ten seconds empties the load\n" << run.err;
    EXPECT_GE(rested, held + 4) << "five seconds let go bring shells back\n" << run.err;
    const std::string paused = Watched(run.err, 18), later = Watched(run.err, 19);
    EXPECT_NE(paused, "") << run.err;
    EXPECT_EQ(paused, later) << "paused: neither the model nor the shells move\n" << run.err;
}

// The sample with the keyboard alone: Enter on the menu (which comes with
// "Play" focused) starts the level; there the arrows are the game's (the
// page's focus stays where it was), Escape pauses, Enter chooses "Resume",
// and neither that Enter nor one during play goes on to press the page's
// "Back" button.
TEST(ZQXSampleGameRun, KeysPlayTheLevelAndEnterNeverDropsThePlayerToTheMenu) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    dir.Write("input.txt",
              "12 key enter\n"
              "230 key right\n232 key right\n240 key escape\n250 key enter\n260 key enter\n270 key down\n"
              "272 key enter\n");
    const Result run =
        RunZqx(dir, {"--headless", "--bundle", source + "/bundle", "--home", dir / "home", "--audio", "none",
                     "--entry", "dod://res/Trelk/ui_home.zml", "--frames", "320", "--every", "40",
                     "--dump-frames", dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "Javascript "), std::vector<std::string>{}) << run.err;
    ASSERT_EQ(LinesWith(run.err, "level started: "), std::vector<std::string>{"level started: 0"}) << run.err;
    EXPECT_EQ(LinesStarting(run.err, "paused"), std::vector<std::string>{"paused"}) << run.err;
    EXPECT_EQ(LinesStarting(run.err, "resumed"), std::vector<std::string>{"resumed"}) << run.err;
    EXPECT_EQ(LinesWith(run.err, "quit to menu"), std::vector<std::string>{}) << run.err;
    const Picture end = Frame(dir, 320);
    EXPECT_TRUE(Is(end.At(5, 5), 0x10, 0x18, 0x20, 2)) << "still the level";
}

// Keys held across the way back to the menu act on nothing there: Enter
// chooses "Quit to menu" in the pause menu and is let go only once the
// menu is back, Down (held since the pause menu) repeats over the menu
// and comes up. "Play" stays focused and unpressed; Enter pressed on the
// menu then plays.
TEST(ZQXSampleGameRun, KeysHeldBackToTheMenuNeitherPlayNorMoveItsFocus) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    TempDir dir;
    dir.Write("input.txt",
              "2 key enter\n60 key escape\n62 keydown down\n64 keydown enter\n"
              "70 keyrepeat down\n72 keyrepeat down\n74 keyrepeat down\n76 keyrepeat enter\n"
              "80 keyup down\n84 keyup enter\n"
              "100 key enter\n");
    const Result run =
        RunZqx(dir, {"--headless", "--bundle", source + "/bundle", "--home", dir / "home", "--audio", "none",
                     "--entry", "dod://res/Trelk/ui_home.zml", "--frames", "130", "--every", "1", "--dump-frames",
                     dir / "frames", "--input", dir / "input.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "Javascript "), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(LinesWith(run.err, "quit to menu, score ").size(), 1u) << run.err;
    auto glow = [](const uint8_t* p) { return p[0] > 220 && p[1] > 170 && p[2] < 180; };
    const Picture menu = Frame(dir, 95);
    ASSERT_TRUE(Is(menu.At(5, 5), 0x1e, 0x6b, 0x3a, 2)) << "the menu at frame 95";
    EXPECT_GT(Count(menu, 57, 220, 60, 268, glow), 100) << "Play keeps the frame";
    EXPECT_EQ(Count(menu, 55, 290, 265, 358, glow), 0) << "Back is not framed";
    // The one play after the keys went up is Enter's at frame 100.
    const Picture before = Frame(dir, 99);
    EXPECT_TRUE(Is(before.At(5, 5), 0x1e, 0x6b, 0x3a, 2)) << "no second match before frame 100";
    EXPECT_EQ(LinesWith(run.err, "level started: ").size(), 2u) << run.err;
    EXPECT_TRUE(Is(Frame(dir, 130).At(5, 5), 0x10, 0x18, 0x20, 2)) << "the level";
}

// However the menu is reached (opened first, after the log-in page, back
// from the level), it comes with "Play" focused and framed by the glowing
// focus frame, so Enter on the next frame plays. Frame numbers: the menu's
// first frame (its focus pictures' files arrive a frame later, and being
// decoded off the engine thread they show from the frame after), read off
// runs of the sample; headless frames follow the engine's own clock.
TEST(ZQXSampleGameRun, TheMenuComesWithPlayFocusedSoEnterPlaysAtOnce) {
    const std::string source = std::string(ZQX_TEST_DATA_DIR) + "/../..";
    struct Case {
        const char* name;
        const char* entry; // the bundle's own when empty
        const char* input; // up to the menu's showing
        int shown;         // the menu's first frame
        int plays;         // "level started" lines at the end
    };
    const Case cases[] = {
        {"opened first", "dod://res/Trelk/ui_home.zml", "", 1, 1},
        {"after the log-in page", "", "15 down 160 394\n16 up 160 394\n", 17, 1},
        // Enter, then "Quit to menu" in the pause menu (Escape, Down, Enter).
        {"back from the level", "dod://res/Trelk/ui_home.zml", "2 key enter\n60 key escape\n62 key down\n64 key enter\n",
         65, 2},
    };
    auto glow = [](const uint8_t* p) { return p[0] > 220 && p[1] > 170 && p[2] < 180; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const int framed = c.shown + 2, enter = c.shown + 3;
        dir.Write("input.txt", std::string(c.input) + std::to_string(enter) + " key enter\n");
        std::vector<std::string> args = {"--headless", "--bundle", source + "/bundle", "--home", dir / "home",
                                         "--audio", "none", "--frames", std::to_string(enter + 30), "--every", "1",
                                         "--dump-frames", dir / "frames", "--input", dir / "input.txt"};
        if (*c.entry) args.insert(args.end(), {"--entry", c.entry});
        const Result run = RunZqx(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(LinesWith(run.err, "Javascript "), std::vector<std::string>{}) << run.err;
        const Picture before = Frame(dir, c.shown - 1), menu = Frame(dir, framed);
        EXPECT_FALSE(Is(before.At(5, 5), 0x1e, 0x6b, 0x3a, 2)) << "the menu shows from frame " << c.shown;
        ASSERT_TRUE(Is(menu.At(5, 5), 0x1e, 0x6b, 0x3a, 2) && Is(menu.At(64, 344), 0xe0, 0xe0, 0xe0, 2))
            << "the menu at frame " << framed;
        // "Play" spans x 60 to 260, y 220 to 268; the frame reaches 3
        // pixels out. "Back" (y 300 to 348) is not framed.
        EXPECT_GT(Count(menu, 57, 220, 60, 268, glow), 100) << "the frame left of Play";
        EXPECT_GT(Count(menu, 60, 217, 260, 220, glow), 400) << "the frame above Play";
        EXPECT_EQ(Count(menu, 55, 290, 265, 358, glow), 0) << "Back is not framed";
        EXPECT_EQ(LinesWith(run.err, "level started: ").size(), size_t(c.plays)) << run.err;
        EXPECT_TRUE(Is(Frame(dir, enter + 30).At(5, 5), 0x10, 0x18, 0x20, 2)) << "the level";
    }
}

} // namespace
