// How scripts run and end in a headless zqx run: promise reactions run in
// order and under the time limit, a script stopped by the time limit
// leaves the next script call untouched, a handler it stopped is not called
// again until the page sets it anew, and a native method that cannot do
// what it was asked raises an exception the script can catch. The log line
// says which it was: an error the script raised, a value only ignored, a
// call refused.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <iterator>

namespace {

class ScriptEnds : public ::testing::Test {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7"); }
    Result RunPage(const std::string& script, const std::string& properties = "",
                   const std::vector<std::string>& more = {}) {
        dir.Write("bundle/config.xml",
                  "<?xml version=\"1.0\"?>\n<ZQX><Property dktmark=\"7\" " + properties + "/></ZQX>\n");
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/page.zml", "<html>\n<script>\n" + script + "</script>\n<body>{}</body>\n</html>\n");
        std::vector<std::string> args = {"--headless", "--bundle", dir / "bundle", "--home",  dir / "home",
                                         "--audio",    "none",   "--entry",      "dod://res/t/page.zml"};
        if (more.empty()) args.insert(args.end(), {"--frames", "12"});
        args.insert(args.end(), more.begin(), more.end());
        return RunZqx(dir, args);
    }
    TempDir dir;
};

// What a line says it is: only what the script raised (or could catch) is an
// error; an ignored value and a refusal that raises nothing say so, and a
// sound that cannot be played is told on the audio channel.
struct LineKindCase {
    const char* name;
    const char* statement;
    const char* line; // the whole line's start, channel included
};

const LineKindCase kLineKinds[] = {
    {"Thrown", "throw new Error('boom');", "ch6: Javascript error: Error: boom in "},
    {"HandlerWithoutCallback", "addEventHandler('key', UIBody);",
     "ch6: Javascript error: Error: No Callback! in "},
    {"IgnoredValue", "UIBody.setX('far');", "ch6: Javascript warning: can't convert far to an integer in "},
    {"RefusedShellText", "shellExec('no url');",
     "ch6: Javascript refusal: shellExec refused a text that is not a URL: no url in "},
    {"RefusedWrite", "WidgetUtil.getFile('res://t/page.zml').openFile(1);",
     "ch6: Javascript refusal: WidgetUtil.openFile refused: "},
    {"PictureAsSound", "audio.startDevice(); audio.play('res://t/strip.png');",
     "ch10: audio: res://t/strip.png is not a sound (a WAV file): not played"},
};

class ScriptLineKinds : public ScriptEnds, public ::testing::WithParamInterface<LineKindCase> {};

TEST_P(ScriptLineKinds, TheLineSaysWhatItReports) {
    const LineKindCase& c = GetParam();
    dir.Write("bundle/res/t/strip.png", TempDir::Read(ZQX_TEST_DATA_DIR "/ui/sprite_strip.png"));
    Result r = RunPage(std::string(c.statement) + "\n", "",
                       {"--frames", "20", "--audio", "wav:" + (dir / "out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, std::string("] ") + c.line), 1u) << r.err;
    // One line for one statement: no other kind names it too.
    EXPECT_EQ(Occurrences(r.err, "Javascript "),
              std::string(c.line).find("Javascript ") != std::string::npos ? 1u : 0u)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(Statements, ScriptLineKinds, ::testing::ValuesIn(kLineKinds),
                         [](const ::testing::TestParamInfo<LineKindCase>& info) { return info.param.name; });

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

// Promise reactions, "await" and async functions run in order once the
// script that made them ready has ended; a timer settles a promise and the
// async function goes on; the game goes on. The first "then" used to end
// the process.
TEST_F(ScriptEnds, PromiseReactionsRunInOrderAndTheGameGoesOn) {
    Result r = RunPage("var log = [];\n"
                       "Promise.resolve(1).then(function (v) { log.push('then ' + v); });\n"
                       "(async function () {\n"
                       "  log.push('async');\n"
                       "  await null; log.push('await');\n"
                       "  await new Promise(function (r) { setTimeout(30, r); });\n"
                       "  log.push('timer'); DBOut('order ' + log.join());\n"
                       "})();\n"
                       "log.push('sync');\n"
                       "setTimeout(0, function () { log.push('next'); });\n"
                       "setTimeout(100, function () { DBOut('game goes on'); });\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "order async,sync,then 1,await,next,timer"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "game goes on"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Javascript "), 0u) << r.err;
}

// import() loads nothing: a refusal line naming the page and line, a
// rejection the page sees, and the game goes on.
TEST_F(ScriptEnds, DynamicImportIsRefusedWithALine) {
    Result r = RunPage("var seen = 'nothing';\n"
                       "import('x.js').then(function () { seen = 'loaded'; }, function (e) { seen = e.message; });\n"
                       "setTimeout(0, function () { DBOut('seen ' + seen); });\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Javascript refusal: import() refused: this engine loads no modules (x.js) in "),
              1u)
        << r.err;
    EXPECT_NE(r.err.find("page.zml line 4"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("seen import(): this engine loads no modules"), std::string::npos) << r.err;
}

// A chain of reactions that never ends and a reaction that loops are each
// stopped by the time limit of the callback that queued them; the timer
// after them runs.
TEST_F(ScriptEnds, ReactionsThatNeverEndAreStoppedAndTheNextTimerRuns) {
    Result r = RunPage("function f() { Promise.resolve().then(f); }\n"
                       "setTimeout(0, f);\n"
                       "setTimeout(0, function () { Promise.resolve().then(function () {\n"
                       "  while (true) {} }); });\n"
                       "setTimeout(50, function () { DBOut('next timer'); });\n",
                       "ScriptTimeLimit=\"0.3\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.3 s: stopped"), 2u) << r.err;
    EXPECT_NE(r.err.find("page.zml line 6"), std::string::npos) << r.err; // the looping reaction's line
    EXPECT_NE(r.err.find("next timer"), std::string::npos) << r.err;
}

// toJSON of a value that shares its parts (a hundred million numbers in
// eight arrays) and a deep copy of four million elements are stopped by the
// time limit with its line, each ending its callback; the next timer runs.
// Both used to run to their end in one uninterruptible native call.
TEST_F(ScriptEnds, LongToJSONAndCloneObjectAreStoppedByTheTimeLimit) {
    Result r = RunPage("var o = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], bytes = new Uint8Array(1 << 22);\n"
                       "for (var i = 0; i < 7; ++i) o = [o, o, o, o, o, o, o, o, o, o];\n"
                       "setTimeout(0, function () { toJSON(o); DBOut('toJSON went on'); });\n"
                       "setTimeout(0, function () { System.cloneObject(bytes); DBOut('clone went on'); });\n"
                       "setTimeout(50, function () { DBOut('next timer'); });\n",
                       "ScriptTimeLimit=\"0.2\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.2 s: stopped"), 2u) << r.err;
    EXPECT_NE(r.err.find("page.zml line 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("page.zml line 6"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ch6: toJSON went on"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ch6: clone went on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("next timer"), std::string::npos) << r.err;
}

// The memory limit counts typed arrays, array buffers and strings from their
// allocation on, not once their pages are written: a script that fills
// memory past the limit, in one block or in many, is stopped while the
// process holds no more than a tenth over the limit (one 1.5 GiB typed
// array went on to fill half a gigabyte past it; untouched buffers were
// never seen).
TEST_F(ScriptEnds, FillingMemoryPastTheLimitIsStoppedWithinATenth) {
    const char* const fills[] = {
        "var a = new Uint8Array(1536 * 1024 * 1024);\n"
        "for (var i = 0; i < a.length; i += 4096) a[i] = 1;",
        "var keep = []; for (;;) keep.push(new Float64Array(2 << 20).fill(1));",
        "var keep = []; for (;;) keep.push(new ArrayBuffer(16 << 20));",
        "var keep = []; for (var i = 0;; ++i) keep.push(String(i).padEnd(16 << 20, 'x'));",
    };
    const long limitMiB = 512;
    for (const char* fill : fills) {
        Result r = RunPage(std::string("setTimeout(0, function () {\n") + fill + "\nDBOut('filled'); });\n",
                           "ScriptMemoryLimit=\"" + std::to_string(limitMiB) + "\" ScriptTimeLimit=\"30\"");
        ASSERT_EQ(r.status, 0) << fill << "\n" << r.err;
        EXPECT_NE(r.err.find("out of memory: the process holds more than 512 MiB"), std::string::npos)
            << fill << "\n" << r.err;
        EXPECT_EQ(r.err.find("filled"), std::string::npos) << fill;
        EXPECT_LE(r.peakResidentKiB, limitMiB * 1024 * 11 / 10) << fill;
    }
}

// A key handler that loops for ever is stopped once and then left out: the
// presses after it cost nothing (each used to freeze the game for the whole
// limit), until the page registers it again, which lets it run (and be
// stopped) once more. A timer's callback stopped once is not called again
// either, while a timer set anew with it is.
TEST_F(ScriptEnds, AHandlerStoppedOnceIsNotCalledAgainUntilSetAnew) {
    dir.Write("keys.input", "3 key enter\n4 key enter\n5 key enter\n9 key enter\n10 key enter\n11 key enter\n");
    Result r = RunPage("var presses = 0, ticks = 0;\n"
                       "function onKey(phase, key, pass) {\n"
                       "  if (phase != 0) return false;\n"
                       "  DBOut('pressed ' + (++presses)); while (true) {}\n"
                       "}\n"
                       "addEventHandler('key', UIBody, onKey);\n"
                       "setTimeout(100, function () {\n" // between the third press and the fourth
                       "  removeEventHandler('key', UIBody); addEventHandler('key', UIBody, onKey);\n"
                       "});\n"
                       "function tick() { DBOut('tick ' + (++ticks)); while (true) {} }\n"
                       "var interval = setInterval(0, tick);\n"
                       "setTimeout(0, function () { setTimeout(0, function () {\n"
                       "  clearInterval(interval); setTimeout(0, tick); }); });\n",
                       "ScriptTimeLimit=\"0.3\"", {"--input", dir / "keys.input"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pressed 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("pressed 3"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Handler onKey ("), 2u) << r.err;
    EXPECT_NE(r.err.find("Handler onKey (Pre of dod://res/t/page.zml line 4) was stopped: it is not called again "
                         "until the page sets it anew"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("tick 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tick 3"), std::string::npos) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Handler tick ("), 2u) << r.err;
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
