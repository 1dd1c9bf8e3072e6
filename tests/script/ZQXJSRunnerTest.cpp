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

// prefix goes before the runner (a wall-clock bound: "timeout 60 ").
Output RunRunner(const std::string& args, const std::string& prefix = "") {
    ShellRun r = RunShell(prefix + ZQX_JS_RUNNER + " " + args + " 2>&1");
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

// Promises, await and async functions run in zqx-js as in pages: after the
// file, in order, a timer settling one; import() is refused with a line.
// Each used to end the runner with a crash.
TEST(ScriptRunner, PromisesRunAndImportIsRefused) {
    TempDir root;
    const std::string file = root.Write(
        "promises.js", "var log = [];\n"
                       "Promise.resolve(1).then(function (v) { log.push('then ' + v); });\n"
                       "(async function () {\n"
                       "  log.push('async'); await null; log.push('await');\n"
                       "  await new Promise(function (r) { setTimeout(20, r); });\n"
                       "  log.push('timer'); DBOut('order ' + log.join());\n"
                       "})();\n"
                       "import('x.js').catch(function (e) { DBOut('import: ' + e.message); });\n"
                       "log.push('sync');\n"
                       "log.join()\n");
    Output out = RunRunner(file);
    EXPECT_EQ(0, out.status) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("promises.js: \"async,sync\"")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("ch6: order async,sync,then 1,await,timer")) << out.text;
    EXPECT_NE(std::string::npos, out.text.find("ch6: import: import(): this engine loads no modules")) << out.text;
    EXPECT_NE(std::string::npos,
              out.text.find("Javascript refusal: import() refused: this engine loads no modules (x.js) in " + file +
                            " line 8"))
        << out.text;
}

// toJSON and System.cloneObject are linear in the size of what they walk:
// half a million objects written and as many copied finish well inside the
// bounds. toJSON copied its whole text again as each object ended, and
// cloneObject searched a list of the objects it had met: quadratic, some
// hours and well over a minute for these. The bounds are processor time
// (ulimit -t), so a busy machine does not move them.
TEST(ScriptRunner, ToJSONAndCloneObjectOfLargeFlatArraysFinish) {
    TempDir root;
    // Made by the interpreter's own natives, so each file stays inside its
    // time limit in a sanitizer build too.
    const std::string array = root.Write("array.js", "var a = new Array(500000).fill({a: 1}); 0\n");
    const std::string json = root.Write("json.js", "var t = toJSON(a); [t.length, t.slice(0, 15)]\n");
    const std::string make =
        root.Write("make.js", "var b = JSON.parse('[' + new Array(500000).fill('{\"b\": 1}').join() + ']'); 0\n");
    const std::string clone = root.Write(
        "clone.js", "var c = System.cloneObject(b); [c.length, c[499999].b, c[7] !== b[7], c[7] !== c[8]]\n");
    Output written = RunRunner(array + " " + json, "ulimit -t 150; ");
    EXPECT_EQ(0, written.status) << written.text;
    EXPECT_NE(std::string::npos, written.text.find("json.js: [4000000, \"[{a: 1}, {a: 1}\"]")) << written.text;
    Output copied = RunRunner(make + " " + clone, "ulimit -t 60; ");
    EXPECT_EQ(0, copied.status) << copied.text;
    EXPECT_NE(std::string::npos, copied.text.find("clone.js: [500000, 1, 1, 1]")) << copied.text;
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
