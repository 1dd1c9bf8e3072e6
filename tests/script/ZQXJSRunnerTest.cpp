#include "ShellRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "TempDir.h"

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
                            "broken.js line 2: undefinedFunction();"))
        << out.text;
}

TEST(ScriptRunner, ScriptsSeeTheScriptServices) {
    Output out = RunRunner(kData + "services.js");
    EXPECT_EQ(0, out.status) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("services.js: \"object,object,object,object,refused\"")) << out.text;
}

// The services zqx gives pages: engine properties, credentials kept in the
// cookie jars (under --home) from one run to the next, local files through
// the file loader.
TEST(ScriptRunner, ScriptsGetTheServicesOfZqx) {
    TempDir root;
    mkdir((root / "res").c_str(), 0700);
    root.Write("res/notes.txt", "first line\nsecond\n");
    const std::string save = root.Write(
        "save.js", "Security.setDefaultUser('ann'); Security.setPassword('pw'); Security.savePassword();\n"
                   "var f = WidgetUtil.getFile('res://notes.txt');\n"
                   "[System.getProperty('DeviceType'), System.getProperty('Version'),\n"
                   " System.getProperty('EntryURL') == '" +
                       (root / "save.js") + "', WidgetUtil.openFile.call(f, 0), WidgetUtil.readLine.call(f)].join(',');\n");
    const std::string folders = "--root " + root.Path() + " --home " + (root / "home") + " ";
    Output first = RunRunner(folders + save);
    EXPECT_EQ(0, first.status) << first.text;
    EXPECT_NE(std::string::npos, first.text.find("save.js: \"IPHONE,1.30.3688,true,1,first line\"")) << first.text;

    const std::string load = root.Write(
        "load.js", "Security.loadDefaultUser(); [Security.getUserId(), Security.hasPassword()].join(',');\n");
    Output second = RunRunner(folders + load);
    EXPECT_EQ(0, second.status) << second.text;
    EXPECT_NE(std::string::npos, second.text.find("load.js: \"ann,true\"")) << second.text;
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
