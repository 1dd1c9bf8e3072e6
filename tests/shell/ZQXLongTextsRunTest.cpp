// Long texts in the real engine: a page hands an 8 MiB text to each kind of
// native item that lays a text out (HUD texts and score texts, list-box
// entries, UI texts and inputs, dialogs). Each is cut to its first 16,384
// characters before it is converted (UI texts and inputs keep the whole
// text and lay out only those), with a log line naming the key, so a
// frame costs no more than a text of that length and the process stays
// under 200 MB (the whole text took seconds a frame and grew to
// gigabytes). The cost is the CPU time the run takes beyond the same page
// given a short text: under 50 ms a frame, counted over the frames from
// the one that hands the text on. CPU time, not the wall clock, so that a
// machine loaded with parallel builds does not stretch it.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "ZqxChild.h"


namespace {

struct Case {
    const char* name;
    const char* give; // script giving LONG to an item; "w" is a 3D layer
    const char* key;  // the key its cut is logged with
    const char* cut = "cut to its first"; // what the line says was done
};

const Case kCases[] = {
    {"HudTextDescription", "w.addHudItem({ type: 'text', w: 200, h: 100, text: LONG });", "text"},
    {"HudTextSetText", "w.addHudItem({ type: 'text', w: 200, h: 100 }).setText(LONG);", "setText"},
    {"HudTxtScore",
     "var s = w.addHudItem({ type: 'txt_score', w: 200, h: 100, prefix: LONG, score: 1, grow: 8 });\n"
     "s.setPostFix(LONG); s.setScore(99999);",
     "prefix"},
    {"HudListBoxEntry",
     "w.addHudItem({ type: 'listbox', w: 200, h: 100, items: [{ type: 'text', w: 200, h: 20, text: LONG }] });",
     "text"},
    {"UIText", "var t = createItemByType('text'); UIBody.appendChild(t); t.setText(LONG);", "setText",
     "only its first"},
    {"UIInput", "var t = createItemByType('input'); UIBody.appendChild(t); t.setText(LONG);", "setText",
     "only its first"},
    {"DialogAlert", "Dialogs.alert(LONG);", "alert"},
    {"DialogSelect", "Dialogs.getSelect(LONG, [LONG, 'b']);", "getSelect"},
    // The input box's button keeps the longest label a dialog keeps; it is
    // fitted to the button once, not measured anew each frame.
    {"InputBoxButtonLabel", "Dialogs.asyncInputLine('t', LONG);", "asyncInputLine"},
};

const long kMostFrameMs = 50;
// A sanitizer build (unoptimised, with shadow memory and quarantine) costs
// many times as much: there the run checks the cut and a clean run only.
#if defined(__SANITIZE_ADDRESS__)
const bool kMeasured = false;
#else
const bool kMeasured = true;
#endif
const int kFrames = 30; // the page's; the text goes to its items in the second

class ZQXLongTextsRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7"); }
    TempDir dir;
};

TEST_P(ZQXLongTextsRun, AnEightMebibyteTextIsCutAndFramesStayCheap) {
    const Case& c = GetParam();
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\"/></ZQX>\n");
    MakeDirs(dir / "bundle/res/res/t");
    auto run = [&](const char* text) {
        dir.Write("bundle/res/res/t/page.zml",
                  std::string("<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
                              "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
                              "<script>\n"
                              "var TEXT = 'ab cd efg\\n'.repeat(838861); // 8 MiB\n"
                              "TEXT.charAt(1); // flat\n"
                              "var LONG = ") +
                      text + ", w = UIBody.getElementById('world'), frames = 0;\n"
                             "function frame() {\n"
                             "  if (frames == 1) {\n" +
                      c.give +
                      "\n  }\n"
                      "  if (++frames == " + std::to_string(kFrames) + ") { exitApp(); return; }\n"
                      "  w.setFrameout(1, frame, null);\n"
                      "}\n"
                      "w.setFrameout(1, frame, null);\n"
                      "</script></html>\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "120", "--entry", "dod://res/t/page.zml"});
    };
    Result shortText = run("'ab cd efg'");
    ASSERT_EQ(shortText.status, 0) << shortText.err;
    Result longText = run("TEXT");
    ASSERT_EQ(longText.status, 0) << longText.err;
    EXPECT_NE(longText.err.find(std::string(c.key) + ": a text of 8388610 characters, more than 16384: " + c.cut),
              std::string::npos)
        << longText.err;
    if (!kMeasured) return;
    EXPECT_LT(longText.peakResidentKiB, 200L * 1024);
    // The machine's slowdown in the long text's run scales the bound.
    EXPECT_LT(longText.cpuMs - shortText.cpuMs, FrameCosts::Stretched(kMostFrameMs * (kFrames - 1), longText))
        << FrameCosts::Slowdowns(longText) << longText.cpuMs << " ms of CPU against " << shortText.cpuMs
        << " ms with a short text";
}

INSTANTIATE_TEST_SUITE_P(Items, ZQXLongTextsRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
