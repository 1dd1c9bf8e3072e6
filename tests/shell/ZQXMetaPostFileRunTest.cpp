// MetaPost in the real engine: a file given as anything but an object
// with a "value" (its path) names no file. The part is sent empty, with one
// line naming the part, the page and the line; no refusal names a file
// "undefined". A form whose body would pass its bound is refused in the
// post's call with one line, and nothing is sent.
#include "../network/ScriptedServer.h"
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

struct Form {
    const char* name;
    int parts; // parameters of a million euro signs (3 bytes each in UTF-8)
    int sent;  // requests the server sees
    const char* answer;
};

const Form kForms[] = {
    {"UnderTheBound", 1, 1, "answered 200"},
    // 36,000,000 bytes: past the 32 MiB a body may take.
    {"PastTheBound", 12, 0, "answered 0"},
};

void PrintTo(const Form& f, std::ostream* os) {
    *os << f.name;
}

class ZQXMetaPostFormRun : public ::testing::TestWithParam<Form> {};

TEST_P(ZQXMetaPostFormRun, ABodyPastItsBoundIsRefusedInTheCallAndNothingIsSent) {
    const Form& f = GetParam();
    ScriptedServer server;
    server.SetResponder([](const std::string&) {
        return ScriptedServer::Script{
            ScriptedServer::Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")};
    });
    TempDir dir;
    WriteFixtureBundle(dir, "7");
    MakeDirs(dir / "bundle/res/res/t");
    dir.Write("bundle/res/res/t/page.zml",
              "<html>\n<script>\n"                                                     // 1, 2
              "var big = new Array(1000001).join('\\u20ac'), post = new MetaPost();\n" // 3
              "for (var i = 0; i < " +
                  std::to_string(f.parts) +
                  "; ++i) post.setParameter('p' + i, big);\n" // 4
                  "post.post('" +
                  server.URL("/form") + // 5
                  "', function (status) { DBOut('answered ' + status); exitApp(); });\n"
                  "</script></html>\n");
    Result r = RunZqx(dir, {"--headless", "--realtime", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "6000", "--entry", "dod://res/t/page.zml"});
    ASSERT_EQ(0, r.status) << r.err.substr(0, 4000);
    EXPECT_EQ(f.sent, server.Requests()) << r.err.substr(0, 4000);
    EXPECT_EQ(1u, LogLinesWith(r.err, f.answer).size()) << r.err.substr(0, 4000);
    const std::vector<std::string> refusals =
        LogLinesWith(r.err, "MetaPost.post: a body of more than 33554432 bytes");
    if (f.sent) {
        EXPECT_EQ(0u, refusals.size()) << r.err.substr(0, 4000);
    } else {
        ASSERT_EQ(1u, refusals.size()) << r.err.substr(0, 4000);
        EXPECT_NE(std::string::npos, refusals[0].find("refused (dod://res/t/page.zml line 5)"))
            << refusals[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ZQXMetaPostFormRun, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
