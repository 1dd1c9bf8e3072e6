#include "ScriptTestContext.h"
#include "ZQXDate.h"
#include "ZQXJSRandom.h"

namespace {

class ScriptRandom : public ::testing::Test {
protected:
    ScriptTestContext t;
    void SetUp() override { ASSERT_EQ(0, InitJSRandom(t.cx)); }
    std::string Run(const char* expr) {
        JS::RootedValue v(t.cx, t.Eval(expr));
        return t.Text(v);
    }
};

TEST_F(ScriptRandom, StreamFromEvenSeeds) {
    t.Eval("function take(r, n) { var a = []; while (n--) a.push(r.getValue()); return a.join(','); }");
    EXPECT_EQ("38,7716,10486,6589,21712", Run("take(new ZQXRandom(0), 5)"));
    EXPECT_EQ("38,7716,10486", Run("take(new ZQXRandom(1), 3)"));
    EXPECT_EQ("38,7716", Run("var r = new ZQXRandom(5); r.getValue(); r.setSeed(0); take(r, 2)"));
    // Two objects keep their own state, whatever Math.random does.
    EXPECT_EQ("38,38,7716,7716", Run("var a = new ZQXRandom(0), b = new ZQXRandom(0);"
                                     "var s = [a.getValue(), b.getValue()]; Math.random();"
                                     "s.push(a.getValue(), b.getValue()); s.join(',')"));
    EXPECT_EQ("true", Run("var r = new ZQXRandom(123), ok = true;"
                          "for (var i = 0; i < 1000; i++) { var v = r.getValue();"
                          " ok = ok && v === (v | 0) && v >= 0 && v <= 32767; } ok"));
}

TEST_F(ScriptRandom, SeedsThatAreNotScriptIntegersTakeTheClock) {
    ZQXScopedClock clock(0x100000000LL + 2); // low 32 bits: 2
    t.Eval("function first(r) { return r.getValue(); }");
    const char* clockSeeded[] = {"new ZQXRandom()",           "new ZQXRandom(3.5)",
                                 "new ZQXRandom(1073741824)", "new ZQXRandom(-1073741825)",
                                 "new ZQXRandom('0')",        "new ZQXRandom(2147483648)",
                                 "new ZQXRandom(-0)"};
    JS::RootedValue expected(t.cx, t.Eval("first(new ZQXRandom(2))"));
    for (const char* expr : clockSeeded)
        EXPECT_EQ(expected.toInt32(), t.Eval((std::string("first(") + expr + ")").c_str()).toInt32()) << expr;
    EXPECT_EQ("38", Run("first(new ZQXRandom(-1073741824 + 1073741824))"));
    // setSeed ignores what is not a script integer.
    EXPECT_EQ("38", Run("var r = new ZQXRandom(0); r.setSeed(3.5); r.setSeed(); r.getValue()"));
}

// Integers from a loop the JIT compiles arrive as two 32-bit words: the
// seeds, the rejected ones and the stream are those of plain calls.
TEST_F(ScriptRandom, SeedsFromACompiledLoop) {
    EXPECT_EQ("38,38,38,38,7716", Run("var r = new ZQXRandom(9), firsts = [], n = 0;"
                                   "for (var i = 0; i < 20000; i++) {"
                                   "  r.setSeed(i % 2 ? 1 : 0); r.setSeed(i + 0.5); r.setSeed(1073741824 + i);"
                                   "  var v = r.getValue(); if (v !== 38) n++; if (i % 9999 == 0) firsts.push(v); }"
                                   "firsts.push(n ? 0 : 38, r.getValue()); firsts.join(',')"));
}

TEST_F(ScriptRandom, StateOnlyInItsOwnObjects) {
    // Called without new: a new random object all the same.
    EXPECT_EQ("38", Run("var r = ZQXRandom(0); r.getValue()"));
    EXPECT_EQ("true", Run("ZQXRandom(0) instanceof ZQXRandom"));
    // The methods do nothing on other objects, the global one included.
    EXPECT_EQ("undefined", Run("var r = new ZQXRandom(0); r.getValue.call({})"));
    EXPECT_EQ("undefined", Run("r.setSeed.call(globalThis, 4); r.getValue.call(this)"));
    EXPECT_EQ("38", Run("r.getValue()"));
}

TEST_F(ScriptRandom, StateSurvivesCollections) {
    t.Eval("var keep = new ZQXRandom(0); keep.getValue();");
    t.GC();
    EXPECT_EQ("7716", Run("keep.getValue()"));
}

} // namespace
