// Refusals told once a call in the real engine: a page hands one native
// call (a factory, a constructor, a global function) hundreds of items or
// names it refuses, and the log holds one line for the call, naming the
// page line that asked, whatever the number refused.
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct Call {
    const char* name;
    const char* give;   // script on the page's line 6; it sets answered when it can count answers
    const char* line;   // logged exactly once, on one line with the page's place
    const char* absent; // logged never (null: nothing checked)
    int answered;       // -1: not counted
};

const char* const kPlace = "dod://res/t/page.zml line 6";

const Call kCalls[] = {
    {"SceneNodeWithDeepItems",
     "var deep = []; for (var i = 0; i < 30; ++i) deep.push(nest(150));"
     " w.addNode(ZQX3DNode.createByCSS({items: deep}));",
     "items: nested deeper than 128 levels", nullptr, -1},
    {"SpriteWithTooManyFrames",
     "var many = []; for (var i = 0; i < 70000; ++i) many.push(i % 4);"
     " new UISprite({frames: many, offsets: many.concat(many)});",
     "frames: 70000 elements, only the first 65536 are read", nullptr, -1},
    {"DownloadOfBadNames",
     "var names = []; for (var i = 0; i < 1000; ++i) names.push('ftp://h/' + i);"
     " System.download(names, function (code) { if (code == 1) ++answered; });",
     "download: 1000 names of no scheme the loader serves refused", "Unknown scheme", 1000},
    // Names of a scheme the loader serves, refused frames later as it
    // serves them: the first name's lines, and one line counting the call's.
    {"DownloadOfBadLocalNames",
     "var names = []; for (var i = 0; i < 1000; ++i)"
     " names.push(i % 2 ? 'dod://res/none/' + i : 'res://../x' + i);"
     " want = 1000; System.download(names, function (code) { if (code == 1) ++answered; });",
     "LoadFile: 1000 names from one call, 1000 of them refused", nullptr, 1000},
};

// Lines of the bad local names the loader may write: the first name's, and
// the first refusal of each kind (a name outside the folders, a missing file).
const char* const kLocalNameLines[] = {"LoadFile, url : res://../x",
                                       "LoadFile, url : dod://res/none/",
                                       "Try to open \"res://\" file: res://../x",
                                       "Try to open \"dod://\" file: dod://res/none/",
                                       "Local file refused: res://../x",
                                       "Can't open \"dod://\" file: dod://res/none/"};

// The page: lines 1 to 5, the call on line 6, then five frames.
const char* const kHead =
    "<html><body>{ body: { w: 100, h: 100, items: [\n"
    "  { type: '3dlayer', id: 'world', w: 100, h: 100 } ] } }</body>\n<script>\n"
    "var w = UIBody.getElementById('world'), answered = 0, frames = 0, want = 0;\n"
    "function nest(n) { var d = {}; for (var i = 0; i < n; ++i) d = {items: [d]}; return d; }\n";
const char* const kTail = "function frame() {\n"
                          "  if ((++frames >= 5 && answered >= want) || frames == 700) {\n"
                          "    DBOut('answered ' + answered); exitApp(); return;\n"
                          "  }\n"
                          "  w.setFrameout(1, frame, null);\n"
                          "}\n"
                          "w.setFrameout(1, frame, null);\n"
                          "</script></html>\n";

void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

class ZQXCallRefusals : public ::testing::TestWithParam<Call> {};

TEST_P(ZQXCallRefusals, OneLineForTheCall) {
    const Call& c = GetParam();
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml", std::string(kHead) + c.give + "\n" + kTail);
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "800", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = LogLinesWith(r.err, c.line);
    ASSERT_EQ(1u, lines.size()) << r.err.substr(0, 4000);
    EXPECT_NE(std::string::npos, lines[0].find(kPlace)) << lines[0];
    if (c.absent) {
        EXPECT_EQ(0u, LogLinesWith(r.err, c.absent).size()) << r.err.substr(0, 4000);
    }
    for (const char* local : kLocalNameLines)
        EXPECT_LE(LogLinesWith(r.err, local).size(), 1u) << local;
    if (c.answered >= 0) {
        EXPECT_EQ(1u, LogLinesWith(r.err, "answered " + std::to_string(c.answered)).size())
            << r.err.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ZQXCallRefusals, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
