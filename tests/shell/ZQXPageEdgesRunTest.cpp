// Pages as authors write them, in a headless zqx run: a page at the root of
// a local scheme finds its files beside it, and a page text may open with
// its first script block or with its body.
#include "FramePng.h"
#include "PlatformImageWriter.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

class ZQXPageEdgesRun : public ::testing::Test {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7"); }
    Result Run(const std::string& entry, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home", dir / "home",
                                         "--audio", "none", "--frames", "30", "--entry", entry};
        args.insert(args.end(), more.begin(), more.end());
        return RunZqx(dir, args);
    }
    TempDir dir;
};

// res://NAME and dod://NAME (no "dktpath") are both BUNDLE/res/NAME.
TEST_F(ZQXPageEdgesRun, PageAtTheRootOfALocalSchemeFindsItsFilesBesideIt) {
    MakeDirs(dir / "bundle/res/t");
    dir.Write("bundle/res/t/lib.js", "var fromLib = 'the library';\n");
    std::vector<uint8_t> red(16 * 16 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_EQ(PlatformImageWriter::WritePng(dir / "bundle/res/t/red.png", 16, 16, red, nullptr), 0);
    dir.Write("bundle/res/root.zml",
              "<html><script><include check=\"1\">\"t/lib.js\"</include></script>\n"
              "<body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
              "  { type: 'div', x: 0, y: 0, w: 16, h: 16, image: 't/red.png' } ] } }</body>\n"
              "<script>DBOut('root page: ' + fromLib + ', ' + UIBody.getPath() + ', ' + UIBody.genURL('../up.png')"
              " + ', ' + UIBody.genURL('/t/a.png'));</script></html>\n");
    for (const std::string scheme : {"res", "dod"}) {
        const std::string frames = dir / ("frames-" + scheme);
        Result r = Run(scheme + "://root.zml", {"--dump-frames", frames});
        ASSERT_EQ(r.status, 0) << scheme << "\n" << r.err;
        const std::string root = scheme + "://";
        EXPECT_EQ(Occurrences(r.err, "root page: the library, " + root + ", " + root + "up.png, " + root + "t/a.png"),
                  1u)
            << r.err;
        Picture pic;
        ASSERT_TRUE(ReadPng(frames + "/frame-00030.png", pic)) << scheme;
        const uint8_t* p = pic.At(8, 8);
        EXPECT_TRUE(p[0] > 240 && p[1] < 16 && p[2] < 16)
            << scheme << ": the picture beside the page is shown, got " << int(p[0]) << "," << int(p[1]) << ","
            << int(p[2]);
    }
}

struct OpeningCase {
    const char* name;
    const char* page;
    const char* line; // what the page's scripts wrote
};

const OpeningCase kOpenings[] = {
    {"script", "<script>var ran = ['first'];</script><script>ran.push('second');</script>\n"
               "<body>{ body: { items: [ { type: 'div', id: 'box', w: 40 } ] } }</body>\n"
               "<script>DBOut('ran: ' + ran.join(' ') + ', box ' + UIBody.getElementById('box').getW());</script>\n",
     "ran: first second, box 40"},
    {"body", "<body>{ body: { items: [ { type: 'div', id: 'box', w: 40 } ] } }</body>\n"
             "<script>DBOut('ran: body, box ' + UIBody.getElementById('box').getW());</script>\n",
     "ran: body, box 40"},
    {"scriptonly", "<script>DBOut('ran: ' + typeof UIBody);</script>", "ran: object"},
};

// A page opening with "<script>" runs that block before its body, and one
// opening with "<body" loads, as with a newline before them.
TEST_F(ZQXPageEdgesRun, PageTextMayOpenWithItsScriptOrItsBody) {
    MakeDirs(dir / "bundle/res/t");
    for (const OpeningCase& c : kOpenings) {
        for (const std::string lead : {"", "\n"}) {
            dir.Write("bundle/res/t/open.zml", lead + c.page);
            Result r = Run("res://t/open.zml");
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
            EXPECT_EQ(Occurrences(r.err, c.line), 1u) << c.name << (lead.empty() ? "" : " after a newline") << "\n"
                                                       << r.err;
        }
    }
}

} // namespace
