/*
 * Runs short scripts in a started engine and compares the text of their results, so the global
 * functions are checked the way a page script meets them. Effects that a result can't show are
 * read from the captured log and from the test application's record of speeds, opened addresses
 * and exit requests. Scripts run within one test share the engine's global object, so variables
 * and settings from one run are there in the next. The closing tests free and restart the runtime,
 * and call engine functions on objects that are not theirs.
 */
#include "ScriptEngineFixture.h"
#include "ZQXSHACode.h"

namespace {

class ScriptGlobals : public ScriptEngineFixture {};

TEST_F(ScriptGlobals, TableOfGlobalFunctions) {
    // Results are in the notation of toJSON, where true is 1 and strings keep their quotes, except
    // that an undefined result stays "undefined". That tells fromJSON(), which gives null, from
    // parseXML(), which gives undefined.
    const Case cases[] = {
        {"fromJSON('{a:1}')", "{a: 1}"},
        {"fromJSON('{a:1}'); __JASONCODE.a", "1"},
        {"fromJSON(5)", "null"},
        {"fromJSON()", "null"},
        {"fromJASON(\"[1, 'x', true]\")", "[1, \"x\", 1]"},
        {"var o = {}; fromJSON.call(o, '[2]'); o.__JASONCODE[0]", "2"},
        {"toJSON({a: [1, null, 2], b: 'q\"'}) === toJASON({a: [1, null, 2], b: 'q\"'})", "1"},
        {R"(toJSON({a: [1, null, 2], b: "it's"}) === '{a: [1, 2], b: "it\\\'s"}')", "1"},
        {"toJSON(function() {})", "\"\""},
        {"toJSON()", "\"null\""},
        {"fromJSON(toJSON({s: 'a\\r\\n\\u2028', n: [1.5, -2]})).s === 'a\\r\\n\\u2028'", "1"},
        {"getSHACode('abc') >= 0", "1"},
        {"typeof getSHACode()", "\"number\""},
        {"parseXML('<a x=\"1\">hi<b/></a>')",
         "{name: \"a\", attribute: {x: \"1\"}, children: [{text: \"hi\"}, {name: \"b\"}]}"},
        {"parseXML('<a/>')", "{name: \"a\"}"},
        {"parseXML('not xml')", "undefined"},
        {"parseXML()", "undefined"},
        {"Object.keys(parseXML('<a x=\"1\"><b/></a>')).join()", "\"name,attribute,children\""},
        {"window === this && window === globalThis", "1"},
        {"typeof zqxEngine === 'object' && Object.keys(zqxEngine).length", "0"},
        {"parseWML('<wml/>')", "null"},
        {"typeof ZQXRandom", "\"function\""},
        {"function* g() { yield 1; } [...g()][0]", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, Run(c.script)) << c.script << "\n" << log.Joined();
    // Several rows feed in unusable input, and none of them may leave an exception behind for the
    // next caller.
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

TEST_F(ScriptGlobals, GlobalsAreReadOnlyPermanentAndEnumerable) {
    const char* names[] = {"DBOut", "getSHACode", "toJASON", "fromJASON", "toJSON", "fromJSON",
                           "exitApp", "parseWML", "parseXML", "window", "shellExec",
                           "setUpdateSpeed", "getWidgetList", "removeWidget", "zqxEngine"};
    for (const char* name : names) {
        std::string n = name;
        EXPECT_EQ("1", Run("var d = Object.getOwnPropertyDescriptor(this, '" + n + "');"
                           "d.enumerable && !d.configurable && d.writable === false"))
            << name;
        // Outside strict mode a refused assignment or delete passes silently; the result is
        // dropped here and the next run looks at what is left.
        Run(n + " = 1; delete " + n + ";");
        // The typeof test comes first so that a deleted name gives a clean 1 instead of a
        // ReferenceError.
        EXPECT_EQ("0", Run("typeof " + n + " === 'undefined' || " + n + " === 1")) << name;
    }
    EXPECT_EQ("0", Run("DBOut.length"));
}

TEST_F(ScriptGlobals, FromJSONRunsNoCode) {
    // A call to f would leave ran at 1, so the final 0 shows that neither text was executed.
    Run("var ran = 0; function f() { ran = 1; }");
    EXPECT_EQ("undefined", Run("fromJSON('f()')"));
    EXPECT_EQ("undefined", Run("fromJSON('{a: f()}')"));
    EXPECT_EQ("0", Run("ran"));
    EXPECT_EQ(2u, log.Count("Javascript error: SyntaxError"));
}

TEST_F(ScriptGlobals, SHACodeIsTheUnsignedFirstWord) {
    // Find texts on both sides of 2^31 and compare with the digest.
    for (int i = 0; i < 8; ++i) {
        std::string text = "t" + std::to_string(i);
        ZQXString z(text.c_str());
        uint32_t expected = ZQXSHACode::SHA(*z, z.Len());
        // A uint32_t never prints with a minus sign, so a word of 2^31 or more returned as a
        // signed number would not match.
        EXPECT_EQ(std::to_string(expected), Run("getSHACode('" + text + "')")) << text;
    }
}

TEST_F(ScriptGlobals, DBOutPrintsTextAsGiven) {
    Run("DBOut('50%', ' done', 7)");
    EXPECT_EQ(1u, log.Count("50% done7"));
    // Percent signs in the argument must not be taken as format directives: there are no further
    // arguments for them to consume.
    Run("DBOut('%d%s')");
    EXPECT_EQ(1u, log.Count("%d%s"));
    // Once both literals are unescaped the argument holds one backslash, while the expected line
    // holds two: a backslash comes out doubled in the log.
    Run("DBOut('back\\\\slash')");
    EXPECT_EQ(1u, log.Count("back\\\\slash"));
}

TEST_F(ScriptGlobals, UpdateSpeedLetters) {
    const struct {
        const char* call;
        int speed;
    } cases[] = {
        {"setUpdateSpeed('f')", 1},  {"setUpdateSpeed('m')", 33}, {"setUpdateSpeed('F')", 33},
        {"setUpdateSpeed('s')", 66}, {"setUpdateSpeed()", 66},    {"setUpdateSpeed('h')", 1},
        {"setUpdateSpeed('n')", 33}, {"setUpdateSpeed('l')", 66}, {"setUpdateSpeed('ss')", 66},
    };
    // The speed carries over from row to row. The rows for 'F', for no argument and for 'ss'
    // expect the value that the row before them set, so reordering the table can change what they
    // check.
    for (const auto& c : cases) {
        Run(c.call);
        EXPECT_EQ(c.speed, app.iUpdateSpeed) << c.call;
    }
}

TEST_F(ScriptGlobals, ShellExecOpensOnlyURLs) {
    // A URL here needs a scheme that starts with a letter: a leading dash, a missing or empty
    // scheme, a leading digit and a line break are all turned away, while a space after the scheme
    // is accepted.
    Run("shellExec('http://example.com/a b'); shellExec('mailto:x@y'); shellExec(5);"
        "shellExec('-n http://x'); shellExec('no scheme'); shellExec('http://a\\nb');"
        "shellExec('://x'); shellExec(''); shellExec('1http://x');");
    ASSERT_EQ(2u, app.iOpened.size());
    EXPECT_EQ("http://example.com/a b", app.iOpened[0]);
    EXPECT_EQ("mailto:x@y", app.iOpened[1]);
    // Nine calls less the two opened leave seven, so one of those is dropped without a refusal
    // line.
    EXPECT_EQ(6u, log.Count("shellExec refused"));
    EXPECT_EQ(2u, log.Count("shellExec (headless, not opened)"));
}

TEST_F(ScriptGlobals, ExitAppReachesTheApplication) {
    Run("exitApp()");
    EXPECT_EQ(1, app.iExitRequested);
}

TEST_F(ScriptGlobals, ErrorsAndWarningsAreLoggedInTheEngineLine) {
    Run("\nnull.x");
    EXPECT_EQ(1u, log.Count("Javascript error: TypeError: null has no properties in test.js line 2: "));
    Run("function r() { return r(); } r()");
    EXPECT_EQ(1u, log.Count("too much recursion"));
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

TEST_F(ScriptGlobals, LegacyLanguageFormsAreNotSupported) {
    // The first two forms fail while parsing and the last one while running; both kinds come back
    // as "<error>".
    EXPECT_EQ("<error>", Run("for each (var x in [1]) {}"));
    EXPECT_EQ("<error>", Run("var x = <a/>;"));
    EXPECT_EQ("<error>", Run("Iterator({})"));
}

TEST_F(ScriptGlobals, RuntimeRestartsCleanAndFreeNullsEverything) {
    Run("var leftover = 1;");
    JSObject* firstGlobal = engine->GetJSGlobalObj();
    EXPECT_NE(nullptr, engine->GetJSHiddenRoot());
    EXPECT_NE(nullptr, engine->GetJSRuntime());
    engine->FreeJSEngine();
    EXPECT_EQ(nullptr, engine->GetJSCX());
    EXPECT_EQ(nullptr, engine->GetJSGlobalObj());
    EXPECT_EQ(nullptr, engine->GetJSHiddenRoot());
    EXPECT_EQ(nullptr, engine->GetJSRuntime());
    engine->FreeJSEngine();   // twice is harmless
    // The first pass starts from the freed engine, the later two from a running one; each must
    // give a new global object without leftover.
    for (int i = 0; i < 3; ++i) {
        Restart();
        EXPECT_EQ("\"undefined\"", Run("typeof leftover"));
        EXPECT_EQ("{a: 1}", Run("fromJSON('{a: 1}')"));
    }
    (void)firstGlobal;
}

// The engine functions find their engine even when called on other objects,
// and never take another object's native for the engine.
TEST_F(ScriptGlobals, ForeignThisNeverStandsForTheEngine) {
    EXPECT_EQ("[]", Run("getWidgetList.call(new ZQXRandom(0))"));
    EXPECT_EQ("[]", Run("getWidgetList.call(Plugin)"));
    EXPECT_EQ("undefined", Run("removeWidget.call(Plugin, 'x')"));
    // An unknown plug-in name gives null on the real Plugin object, so undefined here means the
    // receiver was refused, not that 'x' was missing.
    EXPECT_EQ("undefined", Run("Plugin.getInfo.call(new ZQXRandom(0), 'x')"));
    EXPECT_EQ("undefined", Run("Plugin.getInfo.call(this, 'x')"));
}

} // namespace
