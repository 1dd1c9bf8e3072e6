/*
 * Checks the writer zqxToJASON and the reader zqxFromJASON for the engine's loose object notation,
 * which is not strict JSON. Values come from evaluated script expressions, go through the writer,
 * and are compared as UTF-8 text; reader tests mostly write the value they read and compare that.
 * A reading test therefore sees its value through the writer's rules, such as dropped nulls and
 * integer keys. Return codes matter as much as text: 0 is success, -1 is a failure already logged,
 * or a value with no text, and -2 leaves an exception pending for the script.
 */
#include "ScriptTestContext.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

namespace {

class ScriptJason : public ::testing::Test {
protected:
    ScriptTestContext t;
    LogCapture log;

    // The parentheses make a leading brace an object literal and a leading "function" an
    // expression. The return code is checked against expect, so a caller expecting a failure
    // passes it in and still gets whatever text was written.
    std::string Write(const std::string& expr, int expect = 0) {
        JS::RootedValue v(t.cx, t.Eval("(" + expr + ")"));
        ZQXString out;
        EXPECT_EQ(expect, zqxToJASON(t.cx, v, out)) << expr;
        return ScriptTestContext::Utf8(out);
    }
    // Reads text back and writes it again.
    std::string Reread(const std::string& text) {
        // Only the reading is checked here; the captured log is added to the failure message
        // because it holds the reader's reason.
        JS::RootedValue v(t.cx);
        EXPECT_EQ(0, zqxFromJASON(t.cx, ZQXString(text.c_str()), &v)) << text << log.Joined();
        ZQXString out;
        zqxToJASON(t.cx, v, out);
        return ScriptTestContext::Utf8(out);
    }
};

TEST_F(ScriptJason, WriterRules) {
    // In arrays null and functions are left out and later items move down, so [1, null, 2] has two
    // items when written, while undefined and holes keep their place as null. Objects lose null,
    // function and integer-keyed members. Keys are never quoted, even with a space inside, and a
    // carriage return stays raw although newline and tab are escaped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[1, null, 2]", "[1, 2]"},
        {"[1, undefined, 2]", "[1, null, 2]"},
        {"[1, , 2]", "[1, null, 2]"},
        {"[1, function(){}, 2]", "[1, 2]"},
        {"true", "1"},
        {"false", "0"},
        {"null", "null"},
        {"undefined", "null"},
        {"1.5", "1.5"},
        {"NaN", "NaN"},
        {"-Infinity", "-Infinity"},
        {"[]", "[]"},
        {"({})", "{}"},
        {"({a: 1, b: null, c: function(){}, d: 'x', 5: 'int'})", "{a: 1, d: \"x\"}"},
        {"({'not id': 1})", "{not id: 1}"},
        {"({a: [true, {b: undefined}]})", "{a: [1, {b: null}]}"},
        {"\"it's\"", "\"it\\'s\""},
        {"'a\\\\b\"c\\nd\\te\\rf'", "\"a\\\\b\\\"c\\nd\\te\rf\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, Write(c.in)) << c.in;
    // A function has no text of its own, so at the top level it is a failure with empty output
    // rather than a skipped item.
    EXPECT_EQ("", Write("(function(){})", -1));
}

// A log line's start: the walk ends at its bound, keeping what it wrote,
// and never visits the rest (a getter past it never runs).
TEST_F(ScriptJason, TheStartForALogEndsAtItsBound) {
    t.Eval("var visited = 0; var big = [];"
           "for (var i = 0; i < 2000; ++i) big.push({id: i});"
           "Object.defineProperty(big[1999], 'late', {enumerable: true, get: function () { return ++visited; }});");
    const struct {
        const char* expr;
        int units;
        int result;
        const char* written; // all of it, or its start
    } cases[] = {
        {"({a: 1, b: 'two'})", 64, 0, "{a: 1, b: \"two\"}"},
        {"big", 32, 0, "[{id: 0}, {id: 1}, {id: 2}"},
        {"(function () {})", 64, -1, ""},
    };
    for (const auto& c : cases) {
        JS::RootedValue v(t.cx, t.Eval("(" + std::string(c.expr) + ")"));
        // The text already in out must survive, as the writer appends to it; the bound counts only
        // what is added, so 32 units allow 5 + 32 = 37 characters in all.
        ZQXString out(ZQX_T("log: "));
        EXPECT_EQ(c.result, zqxToJASONStart(t.cx, v, out, c.units)) << c.expr;
        const std::string text = ScriptTestContext::Utf8(out);
        EXPECT_LE(text.size(), size_t(5 + c.units)) << c.expr;
        // rfind with position 0 is a prefix test. For big the expected start is 26 characters
        // long, which leaves up to 6 more of the next item before the bound of 32.
        EXPECT_EQ(0u, text.rfind("log: " + std::string(c.written), 0)) << c.expr << ": " << text;
    }
    JS::RootedValue visited(t.cx, t.Eval("visited"));
    EXPECT_EQ(0, visited.toInt32());
}

TEST_F(ScriptJason, CyclesAreWrittenAsNull) {
    // Only an object still being written counts as a cycle. In the next case the walk enters a,
    // then the inner array, and there meets a again while it is open, which gives [[null]].
    EXPECT_EQ("{a: 1, self: null}", Write("(function(){ var o = {a: 1}; o.self = o; return o; })()"));
    EXPECT_EQ("[[null]]", Write("(function(){ var a = []; a.push([a]); return a; })()"));
    // An object reached twice without a cycle is written twice.
    EXPECT_EQ("{x: {v: 1}, y: {v: 1}}", Write("(function(){ var s = {v: 1}; return {x: s, y: s}; })()"));
}

TEST_F(ScriptJason, ReaderReadsEverythingTheWriterWrites) {
    // Text is compared with text, so losses in the first writing don't matter: true becomes 1 and
    // stays 1. The values pick what strict JSON would reject or what rounds easily: raw carriage
    // returns, unquoted keys with spaces, NaN, and the smallest positive double.
    const char* values[] = {
        "({a: [1, 2, {b: 'x\\ny'}], c: true, d: 'q\\'u\"o\\\\te\\r', e: -0.5, f: [0]})",
        "'\\u2028\\u2029\\r\\n'",
        "[NaN, Infinity, -Infinity, 1e300, 5e-324]",
        "({'with space': 1})",
    };
    for (const char* expr : values) {
        std::string written = Write(expr);
        EXPECT_EQ(written, Reread(written)) << expr;
    }
}

TEST_F(ScriptJason, ReaderAcceptsHandWrittenLiterals) {
    // Expected texts are what the writer makes of the value read. In the row of constants the null
    // item disappears and the null shown is the undefined one. [,] is one hole and so [null],
    // whereas a comma after the last item adds nothing. A backslash before a line break joins the
    // lines, taking CR LF as one break.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{a:1}", "{a: 1}"},
        {"  /* lead */ {a: 1, // line\n b: 'x'} ; ", "{a: 1, b: \"x\"}"},
        {"({a: (2)})", "{a: 2}"},
        {"[0x1F, 1e3, .5, 5., +7, - 8, -0x10, 0o17, 0b101]", "[31, 1000, 0.5, 5, 7, -8, -16, 15, 5]"},
        {"[1, 2, ]", "[1, 2]"},
        {"[1, , 3]", "[1, null, 3]"},
        {"[,]", "[null]"},
        {"{a: 1, }", "{a: 1}"},
        {"{1: 'one', 1.5: 'x', 'q': 2, \"dq\": 3, $_: 4}", "{1.5: \"x\", q: 2, dq: 3, $_: 4}"},
        {"['\\x41\\u0042\\u{43}\\101\\q', \"a\\\r\nb\"]", "[\"ABCAq\", \"ab\"]"},
        // integer keys are read (and, as ever, left out when written)
        {"{with space: 1, a-b : 2, 0x10: 3}", "{with space: 1, a-b: 2}"},
        {"'raw\rCR\nLF'", "\"raw\rCR\\nLF\""},
        {"[true, false, null, undefined, NaN, -Infinity]", "[1, 0, null, NaN, -Infinity]"},
        {"{__proto__: {x: 1}}", "{__proto__: {x: 1}}"},
        {"5", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.out), Reread(c.in)) << c.in;
}

TEST_F(ScriptJason, ReaderKeepsProtoAsOwnData) {
    JS::RootedValue v(t.cx);
    ASSERT_EQ(0, zqxFromJASON(t.cx, ZQXString("{__proto__: {polluted: 1}}"), &v));
    JS::RootedObject o(t.cx, &v.toObject());
    JS::RootedValue p(t.cx);
    // Had the reader assigned __proto__ in the ordinary way, the object would inherit polluted and
    // this lookup would find 1.
    ASSERT_TRUE(JS_GetProperty(t.cx, o, "polluted", &p));
    EXPECT_TRUE(p.isUndefined());
}

TEST_F(ScriptJason, ReaderRunsNothingAndRefusesCode) {
    t.Eval("var ran = 0; function f() { ran = 1; return 1; }");
    const char* bad[] = {
        "f()",      "{a: f()}",      "ran = 1",
        "1 + 1",    "{a: 1} {b: 2}", "[1 2]",
        "'open",    "{a 1}",         "{get a() { ran = 1; }}",
        "`tpl`",    "/re/",          "new Object()",
        "010",      "3in",           "",
        ";",        "{a: 1};;",      "(1",
        "/* open",  "-'5'",          "this",
        "a",        "{a: b}",        "0x",
        "1e",       "'\\u12'",       "'\\u{110000}'",
        "[...[1]]",
    };
    for (const char* text : bad) {
        size_t before = log.Count("Javascript error: SyntaxError");
        // Starting from 7 shows that the reader itself sets the result to undefined when it fails.
        JS::RootedValue v(t.cx, JS::Int32Value(7));
        EXPECT_EQ(-1, zqxFromJASON(t.cx, ZQXString(text), &v)) << text;
        EXPECT_TRUE(v.isUndefined()) << text;
        EXPECT_EQ(before + 1, log.Count("Javascript error: SyntaxError")) << text;
        EXPECT_FALSE(JS_IsExceptionPending(t.cx));
    }
    JS::RootedValue ran(t.cx, t.Eval("ran"));
    EXPECT_EQ(0, ran.toInt32());
    // The line names where in the text the reader stopped, and shows it.
    EXPECT_NE(std::string::npos, log.Joined().find(" (line 1 of the text: {a: b})")) << log.Joined();
    JS::RootedValue v(t.cx);
    EXPECT_EQ(-1, zqxFromJASON(t.cx, ZQXString("{a: 1,\r\n b: wrong}"), &v));
    EXPECT_NE(std::string::npos, log.Joined().find(" (line 2 of the text:  b: wrong})")) << log.Joined();
}

TEST_F(ScriptJason, DeepNestingFailsCleanly) {
    std::string deep(100000, '[');
    JS::RootedValue v(t.cx);
    // Too deep a text leaves its error pending, for the script to catch.
    EXPECT_EQ(-2, zqxFromJASON(t.cx, ZQXString(deep.c_str()), &v));
    EXPECT_TRUE(v.isUndefined());
    JS::RootedValue error(t.cx);
    ASSERT_TRUE(JS_GetPendingException(t.cx, &error));
    // Clear the exception before going on, since the scripts evaluated below must not start with
    // one pending.
    JS_ClearPendingException(t.cx);
    EXPECT_EQ(0u, log.Count("nested deeper")) << log.Joined();
    // Within the limit nothing is cut or logged.
    const std::string levels = std::to_string(ZQXNesting::kMostLevels);
    // The loop starts at 1 because the empty array is already one level: for a limit of 3, two
    // wraps give [[[]]], exactly at the limit.
    Write("(function(){ var a = []; for (var i = 1; i < " + levels + "; i++) a = [a]; return a; })()");
    EXPECT_EQ(0u, log.Count("nesting deeper")) << log.Joined();
    // Past it the cut is logged once, however many branches it cuts.
    std::string out = Write("(function(){ function deep() { var a = []; for (var i = 0; i < " + levels +
                            "; i++) a = [a]; return a; } return [deep(), deep()]; })()");
    // Here the loop starts at 0, so deep() is one level past the limit and the enclosing array
    // adds another; the part cut off is written as null.
    EXPECT_NE(std::string::npos, out.find("null"));
    EXPECT_EQ(1u, log.Count("toJSON: nesting deeper than " + levels + " levels")) << log.Joined();
}

TEST_F(ScriptJason, ValuesSurviveCollectionsDuringReading) {
    // Strings and objects made while reading stay reachable: collect after
    // a large read and check every piece.
    std::string text = "[";
    for (int i = 0; i < 3000; ++i)
        text += "{k" + std::to_string(i) + ": 'v" + std::to_string(i) + "'},";
    text += "]";
    JS::RootedValue v(t.cx);
    ASSERT_EQ(0, zqxFromJASON(t.cx, ZQXString(text.c_str()), &v));
    t.GC();
    JS::RootedObject a(t.cx, &v.toObject());
    JS::RootedValue item(t.cx);
    // The text ends in a comma before the bracket, which adds no item, so 2999 is the last index.
    ASSERT_TRUE(JS_GetElement(t.cx, a, 2999, &item));
    ZQXString out;
    zqxToJASON(t.cx, item, out);
    EXPECT_EQ("{k2999: \"v2999\"}", ScriptTestContext::Utf8(out));
}

} // namespace
