#include "ShellRun.h"

#include <gtest/gtest.h>

#include <string>

// The zqx-js runner, run as a user would run it.
namespace {

struct Output {
    std::string text;
    int status;
};

Output RunRunner(const std::string& args) {
    ShellRun r = RunShell(std::string(ZQX_JS_RUNNER) + " " + args + " 2>&1");
    return Output{r.out, r.status};
}

const std::string kData = ZQX_TEST_DATA_DIR "/script/";

TEST(ScriptRunner, RunsFilesTimersAndReportsErrors) {
    Output out = RunRunner(kData + "runner.js " + kData + "broken.js");
    EXPECT_EQ(1, out.status);
    EXPECT_NE(std::string::npos, out.text.find("runner.js: {sum: 6, json: {a: [1, 2]}}")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("ch6: runner started")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("ch6: order t0,e0,iv,f0,f1")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("broken.js: error")) << out.text;
    EXPECT_NE(std::string::npos,
              out.text.find("Javascript error: ReferenceError: undefinedFunction is not defined in " + kData +
                            "broken.js line 2: <no data>"))
        << out.text;
}

TEST(ScriptRunner, ScriptsSeeTheScriptServices) {
    Output out = RunRunner(kData + "services.js");
    EXPECT_EQ(0, out.status) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("services.js: \"object,object,object,object,refused\"")) << out.text;
}

TEST(ScriptRunner, StatusCodes) {
    EXPECT_EQ(0, RunRunner(kData + "runner.js").status);
    EXPECT_EQ(2, RunRunner("").status);
    EXPECT_EQ(2, RunRunner("--bogus x.js").status);
    Output missing = RunRunner(kData + "no-such-file.js");
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.text.find("cannot read")) << missing.text;
}

} // namespace
