// Script error lines: the source line of runtime errors from the texts the
// engine evaluated, repeated errors written once with a count, natives'
// complaints placed at the calling line.
#include "ScriptTestContext.h"
#include "ZQXJSErrorLog.h"
#include "ZQXScriptPlace.h"

namespace {

class ScriptErrorLog : public ::testing::Test {
protected:
    ScriptTestContext t;
    LogCapture log;

    int Evaluate(const std::string& text, const char* file, int line) {
        JS::RootedValue rv(t.cx);
        JS::RootedObject global(t.cx, t.Global());
        return zqxJSEvaluate(t.cx, global, ZQXString(text.c_str()), file, line, &rv);
    }
};

bool Complain(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    zqxJSReportError(cx, ZQXString("complaint"));
    args.rval().setUndefined();
    return true;
}

TEST_F(ScriptErrorLog, RuntimeErrorsShowTheirSourceLine) {
    struct Case {
        const char* text;
        int first;
        const char* line;
    } cases[] = {
        {"var a = 1;\nnull.x;", 1, "Javascript error: TypeError: null has no properties in a.js line 2: null.x;"},
        // Counted from the line the text starts on; CR LF, CR and LS break lines.
        {"var b;\r\nvar c;\rmissing();", 10,
         "Javascript error: ReferenceError: missing is not defined in a.js line 12: missing();"},
        {"var d;\u2028  throw new Error('x')", 4, "Javascript error: Error: x in a.js line 5:   throw new Error('x')"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, Evaluate(c.text, "a.js", c.first)) << c.text;
        EXPECT_EQ(1u, log.Count(c.line)) << log.Joined();
    }
    // Another file's text never stands in; without one the line says so.
    JS::RootedValue v(t.cx);
    EXPECT_FALSE(t.Eval("\nnull.y", &v));
    EXPECT_EQ(1u, log.Count("in test.js line 2: <no data>")) << log.Joined();
}

TEST_F(ScriptErrorLog, ALaterTextOfTheSameNameAndLineReplacesTheOlder) {
    EXPECT_EQ(0, Evaluate("function f() { return g(); }", "page.zml", 3));
    EXPECT_EQ(0, Evaluate("function f() {\n  return h();\n}", "page.zml", 3));
    JS::RootedValue v(t.cx);
    EXPECT_FALSE(t.Eval("f()", &v));
    EXPECT_EQ(1u, log.Count("h is not defined in page.zml line 4:   return h();")) << log.Joined();
}

TEST_F(ScriptErrorLog, ALongLineIsShownAroundTheError) {
    const std::string pad(600, ' ');
    EXPECT_EQ(-1, Evaluate("var x = 1;" + pad + "nothingHere();" + pad + "var y;", "min.js", 1));
    ASSERT_EQ(1u, log.Count("nothingHere is not defined in min.js line 1: ...")) << log.Joined();
    for (const std::string& l : log.Lines())
        if (l.find("min.js") != std::string::npos) {
            const std::string shown = l.substr(l.find("line 1: ") + 8);
            EXPECT_NE(std::string::npos, shown.find("nothingHere();"));
            EXPECT_EQ(246u, shown.size()); // 240 units and an ellipsis on each side
        }
}

TEST_F(ScriptErrorLog, RepeatedErrorsAreWrittenOnceAndCountedAtTheEnd) {
    EXPECT_EQ(0, Evaluate("function tick(n) {\n  if (n > 0) boom();\n}", "game.js", 1));
    JS::RootedValue v(t.cx);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(t.Eval("tick(1)", &v));
        EXPECT_FALSE(t.Eval("null.other", &v));
    }
    const std::string line = "Javascript error: ReferenceError: boom is not defined in game.js line 2:   if (n > 0) boom();";
    EXPECT_EQ(1u, log.Count(line)) << log.Joined();
    EXPECT_EQ(1u, log.Count("null has no properties"));
    EXPECT_EQ(2u, log.Count("Javascript error: "));
    zqxJSEndErrorLog(t.cx);
    EXPECT_EQ(1u, log.Count("Repeated 4 more times: " + line)) << log.Joined();
    EXPECT_EQ(1u, log.Count("Repeated 4 more times: Javascript error: TypeError: null has no properties"));
    // A context without its record writes every line.
    EXPECT_FALSE(t.Eval("null.other", &v));
    EXPECT_EQ("Javascript error: TypeError: null has no properties in test.js line 1: <no data>", log.Lines().back());
}

TEST_F(ScriptErrorLog, ANativesComplaintNamesTheCallingLine) {
    ASSERT_TRUE(JS_DefineFunction(t.cx, t.Global(), "complain", Complain, 0, 0));
    EXPECT_EQ(0, Evaluate("var a;\n\n  complain();", "calls.js", 1));
    EXPECT_EQ(1u, log.Count("Javascript error: complaint in calls.js line 3:   complain();")) << log.Joined();
    // Outside any script there is no line to name.
    zqxJSReportError(t.cx, ZQXString("outside"));
    EXPECT_EQ(1u, log.Count("Javascript error: outside in  line 0: <no data>")) << log.Joined();
    zqxJSReportError(t.cx, ZQXString("named"), "a.xml");
    EXPECT_EQ(1u, log.Count("Javascript error: named in a.xml line 0: <no data>")) << log.Joined();
}

TEST_F(ScriptErrorLog, WhileADescriptionIsBuiltLinesStandWhereTheirKeyDoes) {
    // A description evaluated from line 5 of its page: key lines 5 to 9.
    EXPECT_EQ(0, Evaluate("({ raw_w: 3, width: 2,\n"
                          "  'w': 'big',\n"
                          "  W : 40, \"h\": {},\n"
                          "  w: 'odd' })",
                          "Body of p.zml", 5));
    ZQXJSErrorLog* errors = ZQXJSErrorLog::Of(t.cx);
    ASSERT_NE(errors, nullptr);
    std::string file;
    int line = -1;
    EXPECT_FALSE(errors->BuildPlace("w", ZQXString(), file, line)) << "nothing is being built";
    {
        ZQXJSBuildScope building(t.cx, "Body of p.zml");
        struct Case {
            const char* key;
            const char* value;
            int line;
        } cases[] = {
            {"w", "", 6},          // the first line the whole key stands on (not raw_w, not width)
            {"w", "odd", 8},       // the line that shows the value
            {"w", "40", 7},        // case and spaces before the colon do not matter
            {"h", "[object Object]", 7}, // a value not in the text: the key's first line
            {"speed", "", 5},      // a key that stands nowhere: the text's first line
            {"", "", 5},
        };
        for (const Case& c : cases) {
            EXPECT_TRUE(errors->BuildPlace(c.key, ZQXString(c.value), file, line)) << c.key;
            EXPECT_EQ(file, "Body of p.zml");
            EXPECT_EQ(line, c.line) << c.key << " " << c.value;
        }
        // The engine's own complaint without a script names the line too.
        ZQXScriptPlace::KeyScope key("h");
        zqxJSReportError(t.cx, ZQXString("no size"));
        EXPECT_EQ(1u, log.Count("Javascript error: no size in Body of p.zml line 7:   W : 40, \"h\": {},"))
            << log.Joined();
    }
    EXPECT_FALSE(errors->BuildPlace("w", ZQXString(), file, line)) << "the scope has ended";
}

} // namespace
