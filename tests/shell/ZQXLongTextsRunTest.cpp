// Long texts in the real engine: a page hands an 8 MiB text to each kind of
// native item that lays a text out (HUD texts and score texts, list-box
// entries, UI texts and inputs, dialogs). Each is cut to its first 16,384
// characters before it is converted, with a log line naming the key, so no
// frame costs more than a text of that length and the process stays under
// 200 MB (the whole text took seconds a frame and grew to gigabytes).
// Frames run as fast as they go, so a gap between two frames is the work
// of one; the page's own string work (making and flattening the text) is
// done before. On an idle machine such a frame takes tens of milliseconds;
// the bound is 500 ms, and the cheapest of up to three runs counts, so that
// a machine loaded with parallel builds does not fail it while the whole
// text still does.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <algorithm>
#include <climits>

namespace {

struct Case {
    const char* name;
    const char* give; // script giving LONG to an item; "w" is a 3D layer
    const char* key;  // the key its cut is logged with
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
    {"UIText", "var t = createItemByType('text'); UIBody.appendChild(t); t.setText(LONG);", "setText"},
    {"UIInput", "var t = createItemByType('input'); UIBody.appendChild(t); t.setText(LONG);", "setText"},
    {"DialogAlert", "Dialogs.alert(LONG);", "alert"},
    {"DialogSelect", "Dialogs.getSelect(LONG, [LONG, 'b']);", "getSelect"},
};

const long kMostFrameMs = 500;

class ZQXLongTextsRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7"); }
    TempDir dir;
};

TEST_P(ZQXLongTextsRun, AnEightMebibyteTextIsCutAndFramesStayCheap) {
    const Case& c = GetParam();
    dir.Write("bundle/config.xml", "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\"/></ZQX>\n");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              std::string("<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
                          "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
                          "<script>\n"
                          "setUpdateSpeed('f');\n"
                          "var LONG = 'ab cd efg\\n'.repeat(838861); // 8 MiB\n"
                          "LONG.charAt(1); // flat\n"
                          "var w = UIBody.getElementById('world'), frames = 0, last = 0, worst = 0;\n"
                          "function frame() {\n"
                          "  var now = Date.now();\n"
                          "  if (frames > 1) worst = Math.max(worst, now - last);\n"
                          "  last = now;\n"
                          "  if (frames == 1) {\n") +
                  c.give +
                  "\n  }\n"
                  "  if (++frames == 30) { DBOut('worst frame ' + worst + ' ms'); exitApp(); return; }\n"
                  "  w.setFrameout(1, frame, null);\n"
                  "}\n"
                  "w.setFrameout(1, frame, null);\n"
                  "</script></html>\n");
    long cheapest = LONG_MAX;
    for (int run = 0; run < 3 && cheapest >= kMostFrameMs; ++run) {
        Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                                "--frames", "120", "--entry", "dod://res/t/page.zml"});
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t at = r.err.find("worst frame ");
        ASSERT_NE(at, std::string::npos) << r.err;
        cheapest = std::min(cheapest, std::stol(r.err.substr(at + 12)));
        EXPECT_LT(r.peakResidentKiB, 200L * 1024);
        EXPECT_NE(r.err.find(std::string(c.key) + ": a text of 8388610 characters, more than 16384: cut to its first"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_LT(cheapest, kMostFrameMs);
}

INSTANTIATE_TEST_SUITE_P(Items, ZQXLongTextsRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
