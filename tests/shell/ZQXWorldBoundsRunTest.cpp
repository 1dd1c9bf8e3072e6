// A page's 3D world is held to a size and to a frame's time, in the real
// engine run headless: nodes and HUD items past their bounds are refused
// with one line, and a world whose frame takes longer than the limit
// (WorldFrameLimit, seconds of CPU, never the wall clock) to update and
// draw stops its application with one line naming the page and the
// world's size, where before each frame of it took seconds and the page's
// own exitApp waited for them.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct World {
    const char* name;
    const char* build;   // runs once, with the layer in L
    const char* limit;   // WorldFrameLimit, or "" for the default
    const char* refusal; // a line of the log, or ""
    bool stopped;        // the world's frame passes the limit
};

const World kWorlds[] = {
    {"NodesPastTheBound",
     "for (var i = 0; i < 100000; ++i) { var n = ZQX3DNode.create('dod://res/t/cube.j3d'); if (n) L.addNode(n); }",
     "0.05", "ZQX3DNode.create refused: 16384 nodes live, the bound of a world", true},
    // Many small HUD items draw in time: past the bound they are refused,
    // and the world runs on.
    {"HudItemsPastTheBound",
     "for (var i = 0; i < 140000; ++i) L.addHudItem({ type: 'shape', w: 1, h: 1 });",
     "", "HUD item refused: the layer holds 131072 HUD items, the bound", false},
    {"LongHudTexts",
     "var s = 'x'.repeat(500);\n"
     "for (var i = 0; i < 3000; ++i) L.addHudItem({ type: 'text', w: 200, h: 100, text: s });",
     "0.05", "", true},
    // A small world draws on to the page's end; its one long text is wider
    // than 16.16 pixels reach (the sanitizer build checks its placing).
    {"SmallWorld",
     "for (var i = 0; i < 10; ++i) L.addNode(ZQX3DNode.create('dod://res/t/cube.j3d'));\n"
     "L.addHudItem({ type: 'text', w: 200, h: 100, text: 'x'.repeat(16000) });",
     "", "", false},
};

class ZQXWorldBoundsRun : public ::testing::TestWithParam<World> {
protected:
    TempDir dir;
};

TEST_P(ZQXWorldBoundsRun, TooLargeAWorldIsRefusedOrStopped) {
    const World& w = GetParam();
    WriteFixture3DBundle(dir, "7");
    // The floods take a while to make in a sanitizer build.
    WriteFixtureBundle(dir, "7", true,
                       std::string("ScriptTimeLimit=\"60\"") +
                           (*w.limit ? std::string(" WorldFrameLimit=\"") + w.limit + "\"" : std::string()));
    dir.Write("bundle/res/res/t/world.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, frame_update: 1,"
              " frame_time: 16, camera: {} } ] } }</body>\n<script>\n"
              "var L = UIBody.getElementById('world');\n" +
                  std::string(w.build) +
                  "\nvar frames = 0;\n"
                  "function step() { if (++frames == 20) { DBOut('page ends'); exitApp(); } else setFrameout(1, step); }\n"
                  "setFrameout(1, step);\n</script></html>\n");
    // The frames before held the run for minutes: a minute is a stall (three
    // under the sanitizer, where making the 131,072 HUD items alone took 49 s
    // of a loaded machine's wall clock).
#if defined(__SANITIZE_ADDRESS__)
    const int stallMs = 180000;
#else
    const int stallMs = 60000;
#endif
    const Result r = RunZqx(dir,
                            {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                             "--frames", "200", "--entry", "dod://res/t/world.zml"},
                            nullptr, stallMs);
    ASSERT_FALSE(r.killed) << SweepEnd(r.err, "world.zml");
    if (*w.refusal) {
        EXPECT_NE(r.err.find(w.refusal), std::string::npos) << SweepEnd(r.err, "world.zml");
    }
    const std::vector<std::string> stops = LogLinesWith(r.err, "the application is stopped");
    if (w.stopped) {
        EXPECT_EQ(r.status, 3) << SweepEnd(r.err, "world.zml");
        ASSERT_EQ(stops.size(), 1u) << SweepEnd(r.err, "world.zml");
        EXPECT_NE(stops[0].find("dod://res/t/world.zml: the page's 3D world ("), std::string::npos) << stops[0];
        EXPECT_NE(stops[0].find(std::string("past 50 ms")), std::string::npos) << stops[0];
        EXPECT_NE(r.err.find("too large to draw in time"), std::string::npos); // the player's alert
        EXPECT_EQ(r.err.find("page ends"), std::string::npos);
    } else {
        EXPECT_EQ(r.status, 0) << SweepEnd(r.err, "world.zml");
        EXPECT_TRUE(stops.empty()) << stops[0];
        EXPECT_NE(r.err.find("page ends"), std::string::npos) << SweepEnd(r.err, "world.zml");
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, ZQXWorldBoundsRun, ::testing::ValuesIn(kWorlds),
                         [](const ::testing::TestParamInfo<World>& info) { return info.param.name; });

} // namespace
