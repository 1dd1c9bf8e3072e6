// Hostile descriptions in the real engine, run headless as a child
// process: sizes that once aborted the engine or took gigabytes are held to
// their bounds with a log line naming the key, and HUD handlers that free
// their own item or adjuster leave the engine running.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <sys/resource.h>

#include "PlatformImageWriter.h"

namespace {

// The pages' scripts make and walk the huge values once. Under the
// sanitizer a loaded machine stretches them several times, and the default
// limit of 10 s of the engine thread's CPU would stop a page before what it
// tests.
#if defined(__SANITIZE_ADDRESS__)
const char kTimeLimit[] = "ScriptTimeLimit=\"60\"";
#else
const char kTimeLimit[] = "";
#endif

class ZQXHostilePageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7", true, kTimeLimit);
        MakeDirs(dir / "bundle/res/res/t");
    }
    std::string Page(const std::string& name, const std::string& script) {
        dir.Write(
            "bundle/res/res/t/" + name,
            "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
            "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, camera: {} } ] } }</body>\n"
            "<script>\nvar w = UIBody.getElementById('world');\n" +
                script + "</script></html>\n");
        return "dod://res/t/" + name;
    }
    Result Run(const std::string& url) {
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "200", "--entry", url});
    }
    TempDir dir;
};

// Every one of lines is in the child's log.
void ExpectLines(const Result& r, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

// The largest resident set any child of this process reached, in MiB.
long ChildPeakMiB() {
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    return use.ru_maxrss / 1024;
}

TEST_F(ZQXHostilePageRunTest, HugeCountsAreHeldToTheirBoundsAndLogged) {
    const std::string url = Page(
        "counts.zml",
        "var sys = w.getParticleSys(); sys.reset({num: 2147483647});\n"
        "var g = w.initGame({type: 'sgame', bullets: {max_num: 2147483647, group: 2147483647},\n"
        "  unitmap: {w: 65536, h: 65536, cell_w: 1, cell_h: 1},\n"
        "  ground: {type: 'map', test: 1, raw_w: 1024, raw_h: 1024, view_min: 2147483647, view_max: 1000,\n"
        "           view_clip: 1000}});\n"
        "var shape = w.addHudItem({type: 'shape', mode: 'points'}), added = 0;\n"
        "for (var i = 0; i < 20000; ++i) if (shape.addPoint([i, i & 1, 0]) >= 0) ++added;\n"
        "var frames = [], big = []; big.length = 4000000000; for (var i = 0; i < 3; ++i) frames.push(big);\n"
        "DBOut('sprite type ', w.getAniSpSys().addType({name: 'x', frames: frames}));\n"
        "DBOut('counts ', typeof g, ' ', shape.getPointNum(), ' ', added);\n"
        "w.setFrameout(3, function () { DBOut('still running'); exitApp(); }, null);\n");
    Result r = Run(url);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"particles num 2147483647 is out of range 1 to 65536: 65536 used",
                    "bullets max_num 2147483647 is out of range 0 to 65536: 65536 used",
                    "bullets group 2147483647 is out of range 0 to 256: 256 used",
                    "unitmap w x h: 65536 x 65536 cells, more than 1048576: the map stays disabled",
                    "ground view_min 2147483647 is out of range -8192 to 8192: 8192 used",
                    "hud shape points: more than 16384: refused",
                    "sprite frames: 4000000000 elements, only the first 65536 are read",
                    "sprite frames: more than 65536 in one type: the rest dropped",
                    "counts object 16384 16384", "still running"});
    // The terrain's tree stops splitting at what its mesh can draw, the
    // bullet records at their bound: far below the gigabytes they took.
    EXPECT_LT(ChildPeakMiB(), 900);
}

// UI sizes as large as a page may write: a sprite pool of 2e9 items, a
// sprite program of 4e9 frames, a 1 x 1 picture tiled over 30000 x 30000
// pixels (its last 100 x 100 on the screen) and a division of 2e9 x 2e9
// with every kind of paint. Before their
// bounds the pool took gigabytes (and its teardown minutes), and the tiled
// and huge divisions froze the frames.
TEST_F(ZQXHostilePageRunTest, UISizesAreHeldToTheirBoundsAndDrawWhatShows) {
    ASSERT_EQ(PlatformImageWriter::WritePng(dir / "bundle/res/res/t/one.png", 1, 1, {255, 0, 0, 255}, nullptr), 0);
    dir.Write("bundle/res/res/t/ui.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: 'div', id: 'pool', w: 10, h: 10, sprite_buf: 2000000000 },\n"
              "  { type: 'div', x: -29900, y: -29900, w: 30000, h: 30000, img_repeat: 'both', image: 'one.png' },\n"
              "  { type: 'div', x: -1000000000, y: -1000000000, w: 2000000000, h: 2000000000,\n"
              "    background: 0x0000ff, bordersize: 2, corner: 4, exborder_size: [3, 3, 3, 3],\n"
              "    exborder_style: [1, 2, 1, 2], margins: [5, 5, 5, 5], clip: true, frame_image: 'one.png',\n"
              "    frame_size: [0, 0, 0, 0], ysort: true, items: [\n"
              "      { type: 'div', w: 2000000000, h: 2000000000, img_repeat: 'h', image: 'one.png' } ] } ] } }"
              "</body>\n<script>\n"
              "var big = []; big.length = 4000000000;\n"
              "var s = new UISprite({ w: 1, h: 1, image: 'one.png', frames: big });\n"
              "setTimeout(300, function () { DBOut('still running'); exitApp(); });\n"
              "</script></html>\n");
    Result r = Run("dod://res/t/ui.zml");
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"sprite_buf 2000000000 is out of range 0 to 65536: 65536 used (dod://res/t/ui.zml line 2)",
                    "frames: 4000000000 elements, only the first 65536 are read", "still running"});
    // Some 220 MiB in a plain build, several times that under the sanitizer;
    // the unbounded pool took gigabytes.
    EXPECT_LT(ChildPeakMiB(), 1536);
}

// "renderlist" and "particles" in the layer's own description.
TEST_F(ZQXHostilePageRunTest, LayerDescriptionsAskingForTooMuchStillShowThePage) {
    dir.Write("bundle/res/res/t/layer.zml",
              "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, camera: {}, renderlist: 2147483647,\n"
              "    particles: {num: 2147483647, types: [{name: 'a'}]} } ] } }</body>\n"
              "<script>\nvar w = UIBody.getElementById('world');\n"
              "DBOut('layer ', w.getParticleSys().getType('a'));\n"
              "w.setFrameout(3, function () { exitApp(); }, null);\n</script></html>\n");
    Result r = Run("dod://res/t/layer.zml");
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"renderlist 2147483647 is out of range 1 to 65536: 65536 used",
                    "particles num 2147483647 is out of range 1 to 65536: 65536 used", "layer 0"});
}

// The layer's timing: a step count, a gap the engine thread sleeps out and
// a catch-up lag, each as large as a page may write, from the description
// and from setUPF. Before their bounds the run stepped or slept for ever.
TEST_F(ZQXHostilePageRunTest, FrameTimingIsHeldToItsBoundsAndLogged) {
    const std::string url = Page(
        "timing.zml",
        "w.applyCSS({frame_min: 2147483647, frame_max: 2147483647});\n"
        "w.setFrameout(2, function () {\n"
        "  w.applyCSS({frame_min: 0, frame_update: 2147483647});\n"
        "  DBOut('steps from the description ', w.getUPF());\n"
        "  w.setUPF(2147483647); w.setUPF(2147483647);\n"
        "  DBOut('steps from setUPF ', w.getUPF());\n"
        "  w.setFrameout(10, function () { DBOut('still running'); exitApp(); }, null);\n"
        "}, null);\n");
    Result r = Run(url);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"frame_min 2147483647 is out of range -2147483648 to 1000: 1000 used",
                    "frame_max 2147483647 is out of range -2147483648 to 10000: 10000 used",
                    "steps from the description 64", "steps from setUPF 64", "still running"});
    // Once per value given: the description's and each setUPF call.
    EXPECT_EQ(Occurrences(r.err, "frame_update 2147483647 is out of range -2147483648 to 64: 64 used"), 3u)
        << r.err;
}

// Terrain sizes the map cannot take: a side that is no power of two (52),
// and a height-map file of side 52 for a map of 64. Each is refused with a
// log line; the world still steps, a ball rolls on, heights are asked.
TEST_F(ZQXHostilePageRunTest, TerrainOfSideFiftyTwoIsRefusedAndTheWorldRuns) {
    for (int side : {52, 64}) {
        std::string map(8, '\0');
        map[4] = char(52); // int32 N, little-endian
        map += std::string(52 * 52, char(40)) + std::string(4, '\0');
        dir.Write("bundle/res/res/t/h" + std::to_string(side) + ".map", map);
    }
    const std::string url = Page(
        "terrain.zml",
        "w.applyCSS({frame_update: 1});\n"
        "var worlds = [52, 64].map(function (side) {\n"
        "  w.freeGame();\n"
        "  var g = w.initGame({type: 'sgame', unitmap: {x: -64, y: -64, w: 16, h: 16, cell_w: 8, cell_h: 8},\n"
        "    ground: {type: 'map', test: 1, raw_w: side, raw_h: side, raw_size: 1, h_factor: 0.1,\n"
        "             view_min: 4, view_max: 16, view_clip: 32, map_url: 'dod://res/t/h' + side + '.map'}});\n"
        "  g.onLoad = function () { this.startGame(); }; g.waitForLoad();\n"
        "  var ball = g.addUnit({type: 'stone', map_kind: 'active', unit_id: 1, size: 0.5, pos: [51.5, 51.5, 4],\n"
        "    posz_mode: 2, z_offset: 0.5}, 1);\n"
        "  DBOut('world ', side, ' ', typeof g, ' ', !!ball);\n"
        "  return g;\n"
        "});\n"
        "w.setFrameout(20, function () { DBOut('still running'); exitApp(); }, null);\n");
    Result r = Run(url);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"ground raw_w x raw_h 52 x 52 refused: each side must be a power of two from 16 to 1024",
                    "world 52 object true", "world 64 object true",
                    "refused: its side is not the map's raw_w (64)", "still running"});
}

// HUD handlers that free what is running them: a list-box entry removing
// itself, another clearing its list, and move adjusters (of the item's
// place and of an icon's picture) removed by their own "onAniDone".
TEST_F(ZQXHostilePageRunTest, HudHandlersMayFreeTheirOwnEntryOrAdjuster) {
    std::vector<uint8_t> rgba(8 * 8 * 4, 255);
    ASSERT_EQ(PlatformImageWriter::WritePng(dir / "bundle/res/res/t/white.png", 8, 8, rgba, nullptr), 0);
    const std::string url = Page(
        "hud.zml",
        "var lb = w.addHudItem({type: 'listbox', pos: [10, 10, 0], w: 200, h: 200, item_w: 40, item_h: 40,\n"
        "  line_items: [{type: 'shape', w: 40, h: 40, face_a: 255,\n"
        "                onFadeDone: function () { DBOut('entry removes itself ', lb.removeItem(0)); }},\n"
        "               {type: 'shape', w: 40, h: 40, face_a: 255,\n"
        "                onFadeDone: function () { DBOut('entry clears the list ', lb.clearItems()); }}]});\n"
        "lb.itemAt(0).fadeOut(2, 0); lb.itemAt(1).fadeOut(3, 0);\n"
        "var icon = w.addHudItem({type: 'icon', pos: [100, 300, 0], w: 40, h: 40, tex: "
        "'dod://res/t/white.png',\n"
        "  tex_w: 1, tex_h: 1});\n"
        "function selfRemoving(add, remove) {\n"
        "  var m = add('move');\n"
        "  m.onAniDone = function () { remove(m); m = null; DBOut('adjuster removed'); };\n"
        "  m.startAni(3, [1, 1, 1], 2);\n"
        "}\n"
        "w.setFrameout(2, function () {\n"
        "  selfRemoving(function (k) { return icon.addAdTMLast(k); }, function (m) { icon.removeAdTM(m); "
        "});\n"
        "  selfRemoving(function (k) { return icon.addUVAdTMLast(k); }, function (m) { icon.removeUVAdTM(m); "
        "});\n"
        "}, null);\n"
        "w.setFrameout(20, function () { DBOut('entries left ', lb.itemAt(0)); exitApp(); }, null);\n");
    Result r = Run(url);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectLines(r, {"entry removes itself 0", "entry clears the list 0", "entries left null"});
    const size_t first = r.err.find("adjuster removed");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("adjuster removed", first + 1), std::string::npos) << r.err;
}

} // namespace
