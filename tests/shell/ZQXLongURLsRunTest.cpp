// A URL as long as a page's text may be (32 Mi characters), given to every
// native that takes one, in the real engine run headless: each call is
// refused with one line naming the page and line, before the URL is
// parsed or copied, and the frames after it come at once. Texts a native
// builds from a page's text (genURL, genAppURL) hold to the text bound.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct LongURL {
    const char* name;
    const char* call; // made with u, a URL of 33,554,432 characters
};

const LongURL kLongURLs[] = {
    {"RemoteCallPath", "DWREngine.setPath(u); DWREngine.executeCall('/x', 'S', 'm', { callback: function () {} });"},
    {"RemoteCallProxy", "DWREngine.setProxy(u); DWREngine.executeCall('/x', 'S', 'm', { callback: function () {} });"},
    {"Picture", "spare.setImageURL(u);"},
    {"Node", "ZQX3DNode.create(u);"},
    {"Download", "System.download([u], function () {});"},
    {"Request", "var x = new XMLHttpRequest(); x.open('GET', u); x.send('');"},
    {"Lock", "System.lockRes(u);"},
    {"PageItem", "UIBody.openURL(u);"},
    {"Upload", "new MetaPost().post(u, function () {});"},
    {"Sound", "new ZQXAudioItem().load(u);"},
};

const char kLongURLPage[] =
    "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [] } }</body>\n<script>\n"
    "var spare = createItemByType('div'); UIBody.appendChild(spare);\n"
    "var u = 'http://127.0.0.1:9/' + 'a'.repeat(33554432 - 19);\n"
    "var frames = 0;\n"
    "function step() {\n"
    "  if (++frames == 3) { CALL DBOut('called ' + u.length); }\n"
    "  if (frames == 10) exitApp(); else setFrameout(1, step);\n"
    "}\n"
    "setFrameout(1, step);\n"
    "</script></html>\n";

class ZQXLongURLsRun : public ::testing::TestWithParam<LongURL> {
protected:
    void SetUp() override { WriteFixture3DBundle(dir, "7"); }
    TempDir dir;
};

TEST_P(ZQXLongURLsRun, RefusedWithOneLineAndNoFrameHeld) {
    const LongURL& c = GetParam();
    std::string page = kLongURLPage;
    page.replace(page.find("CALL"), 4, c.call);
    dir.Write("bundle/res/res/t/long.zml", page);
    const Result r =
        RunZqx(dir, {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home",
                     "--audio", "none", "--frames", "400", "--entry", "dod://res/t/long.zml"});
    EXPECT_EQ(r.status, 0) << SweepEnd(r.err, "called");
    ASSERT_NE(r.err.find("called 33554432"), std::string::npos) << SweepEnd(r.err, "called");
    const std::vector<std::string> refusals = LogLinesWith(r.err, "characters, past the bound of 65536");
    ASSERT_FALSE(refusals.empty()) << SweepEnd(r.err, "called");
    EXPECT_NE(refusals[0].find("a URL of 33554432 characters"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("long.zml line 7"), std::string::npos) << refusals[0];
    // The call held frames for seconds (4.5 to 19 s each). Read on the
    // engine thread's own clock: a loaded machine stretches the wall
    // clock's gaps between frames as much.
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << SweepEnd(r.err, "called");
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(FrameCosts::kBoundMs, r))
        << FrameCosts::Slowdowns(r) << SweepEnd(r.err, "called");
}

INSTANTIATE_TEST_SUITE_P(Natives, ZQXLongURLsRun, ::testing::ValuesIn(kLongURLs),
                         [](const ::testing::TestParamInfo<LongURL>& info) { return info.param.name; });

// genURL and genAppURL complete a page's text into a URL: given a text
// just under the bound they answered one past it.
TEST(ZQXBuiltTextsRun, CompletedURLsHoldToTheTextBound) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/gen.zml",
              "<html><body>{ body: { items: [] } }</body>\n<script>\n"
              "var s = 'a'.repeat(33554432 - 8);\n"
              "DBOut('genURL ' + UIBody.genURL(s).length);\n"
              "DBOut('genAppURL ' + UIBody.genAppURL(s).length);\n"
              "DBOut('short ' + UIBody.genURL('x.zml').length);\n"
              "exitApp();\n</script></html>\n");
    const Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                                  "none", "--frames", "100", "--entry", "dod://res/t/gen.zml"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("genURL 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("genAppURL 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("short 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(LogLinesWith(r.err, "characters refused: past the bound of 33554432").size(), 2u) << r.err;
    EXPECT_NE(r.err.find("gen.zml line 4"), std::string::npos) << r.err;
}

} // namespace
