// MetaPost.setFile in the real engine: a file given as anything but an
// object with a "value" (its path) names no file. The part is sent empty,
// with one line naming the part, the page and the line; no refusal names a
// file "undefined".
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

struct NoPath {
    const char* name;
    const char* file; // script of setFile's second argument
};

const NoPath kNoPaths[] = {
    {"ObjectWithoutValue", "{path: '/etc/passwd'}"},
    {"PlainString", "'/etc/passwd'"},
    {"InputItem", "(function () { var t = createItemByType('input'); t.setText('/etc/passwd'); return t; })()"},
    {"NullValue", "{value: null}"},
};

void PrintTo(const NoPath& p, std::ostream* os) {
    *os << p.name;
}

class ZQXMetaPostFileRun : public ::testing::TestWithParam<NoPath> {};

TEST_P(ZQXMetaPostFileRun, AFileWithoutAPathIsNamedByItsPart) {
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml", std::string("<html>\n"                                    // 1
                                                       "<script>\n"                                  // 2
                                                       "var post = new MetaPost();\n"                // 3
                                                       "post.setFile('upload', ") +                  // 4
                                               GetParam().file + ");\nexitApp();\n</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "10", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1u, Occurrences(r.err, "MetaPost.setFile \"upload\": the file is no object with a \"value\" (its path): "
                                "the part is sent empty (dod://res/t/page.zml line 4)"))
        << r.err;
    EXPECT_EQ(0u, Occurrences(r.err, "undefined")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, ZQXMetaPostFileRun, ::testing::ValuesIn(kNoPaths),
                         [](const ::testing::TestParamInfo<NoPath>& info) { return std::string(info.param.name); });

} // namespace
