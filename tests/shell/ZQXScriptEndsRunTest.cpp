// How scripts end in a headless zqx run: a script stopped by the time limit
// leaves the next script call untouched, and a native method that cannot do
// what it was asked raises an exception the script can catch.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <iterator>

namespace {

class ScriptEnds : public ::testing::Test {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7"); }
    Result RunPage(const std::string& script, const std::string& properties = "") {
        dir.Write("bundle/config.xml",
                  "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" " + properties + "/></ZQX>\n");
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/page.zml", "<html>\n<script>\n" + script + "</script>\n<body>{}</body>\n</html>\n");
        return RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "12", "--entry", "dod://res/t/page.zml"});
    }
    TempDir dir;
};

// A timer that loops for ever, and one whose regular expression backtracks
// for ever, are stopped with one error line each; the innocent timers due in
// the same frame after them (each about a tenth of a second of work, so the
// watchdog looks in while they run) still run to their end.
TEST_F(ScriptEnds, TheCallAfterAStoppedScriptRunsNormally) {
    Result r = RunPage("function work(name) {\n"
                       "  var x = 0; for (var i = 0; i < 20000000; ++i) x += i;\n"
                       "  DBOut(name + ' done ' + /^(a+)$/.test('aaaa'));\n"
                       "}\n"
                       "setTimeout(0, function () { while (true) {} });\n"
                       "setTimeout(0, function () { work('after loop'); });\n"
                       "setTimeout(50, function () { /^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!'); });\n"
                       "setTimeout(50, function () { work('after regexp'); });\n"
                       "setTimeout(100, function () { try { work('next frame'); } catch (e) { DBOut('caught ' + e); } });\n",
                       "ScriptTimeLimit=\"0.5\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.5 s: stopped"), 2u) << r.err;
    EXPECT_NE(r.err.find("page.zml line 7"), std::string::npos) << r.err; // the loop's own line
    EXPECT_NE(r.err.find("page.zml line 9"), std::string::npos) << r.err; // the regular expression's
    for (const char* name : {"after loop", "after regexp", "next frame"})
        EXPECT_NE(r.err.find(std::string(name) + " done true"), std::string::npos) << name << "\n" << r.err;
}

// Native methods given what they cannot use raise an error naming the
// method: try/catch sees it, and uncaught it leaves an error line instead
// of ending the handler in silence.
TEST_F(ScriptEnds, NativeMethodsThatCannotGoOnRaiseAnError) {
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"div.setSpaces({})", "setSpaces: wants an array of four integers"},
        {"div.setOutter([1, 2])", "setOutter: wants an array of four integers"},
        {"text.setSpaces(1234)", "setSpaces: wants an array of four integers"},
        {"UIBody.setAutoW()", "setAutoW: wants a value"},
        {"early.getId()", "getId: its item was removed"},
        {"early.setX(5)", "setX: its item was removed"},
    };
    // An item appended before the body is built is gone once it is.
    std::string script = "var early = createItemByType('div'); UIBody.appendChild(early);\n"
                         "setTimeout(0, function () {\n"
                         "var div = createItemByType('div'), text = createItemByType('text');\n"
                         "UIBody.appendChild(div); UIBody.appendChild(text);\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        script += std::string("try { ") + cases[i].call + "; DBOut('went on: " + std::to_string(i) +
                  "'); } catch (e) { DBOut('caught: ' + e.message); }\n";
    script += "setTimeout(0, function () { div.setSpaces(5); DBOut('rest of the ' + 'handler'); });\n});\n";
    Result r = RunPage(script);
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NE(r.err.find(std::string("caught: ") + cases[i].message), std::string::npos)
            << cases[i].call << "\n" << r.err;
        EXPECT_EQ(r.err.find("went on: " + std::to_string(i)), std::string::npos) << cases[i].call;
    }
    EXPECT_NE(r.err.find("Javascript error: Error: setSpaces: wants an array of four integers"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("rest of the handler"), std::string::npos) << r.err;
}

} // namespace
