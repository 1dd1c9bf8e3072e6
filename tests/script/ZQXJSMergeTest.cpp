/*
 * Checks how properties are merged, how styles under css or CSS are folded into an object, and how
 * objects are cloned. Merging and styling change the target in place, and the result is compared
 * as written text. That text omits nulls, functions and integer keys, so those are looked up
 * directly. Clones are stored in the global c, because only a script comparison can show which
 * objects are shared and which are new.
 */
#include "ScriptTestContext.h"
#include "ZQXJSHelper.h"

namespace {

class ScriptMerge : public ::testing::Test {
protected:
    ScriptTestContext t;
    LogCapture log;

    std::string Json(JSObject* obj) {
        JS::RootedValue v(t.cx, JS::ObjectValue(*obj));
        ZQXString out;
        zqxToJASON(t.cx, v, out);
        return ScriptTestContext::Utf8(out);
    }
    // The style is applied to the object itself, and the text returned shows that same object
    // afterwards.
    std::string CSS(const std::string& expr) {
        JS::RootedObject obj(t.cx, t.EvalObject(expr));
        EXPECT_EQ(0, zqxApplyCSS(t.cx, obj));
        return Json(obj);
    }
};

TEST_F(ScriptMerge, NeverOverwritesOwnOrInheritedValues) {
    JS::RootedObject dst(t.cx, t.EvalObject("{a: 0, b: '', c: null, d: undefined}"));
    // Only a missing or undefined property is filled: 0, '' and null count as set. toString is
    // found through the prototype and so counts as set too, and the integer key 7 is not merged at
    // all.
    JS::RootedObject src(t.cx, t.EvalObject("{a: 1, b: 'x', c: 2, d: 3, e: 4, toString: 5, 7: 'int'}"));
    EXPECT_EQ(0, zqxMergeProperty(t.cx, dst, src));
    EXPECT_EQ("{a: 0, b: \"\", d: 3, e: 4}", Json(dst));
    JS::RootedValue v(t.cx);
    // The writer drops null members, so the text above can't tell a kept null from a lost
    // property.
    ASSERT_TRUE(JS_GetProperty(t.cx, dst, "c", &v));
    EXPECT_TRUE(v.isNull());
    ASSERT_TRUE(JS_GetElement(t.cx, dst, 7, &v));
    EXPECT_TRUE(v.isUndefined());
    // The inherited toString was not replaced.
    ASSERT_TRUE(JS_GetProperty(t.cx, dst, "toString", &v));
    EXPECT_TRUE(v.isObject());
}

TEST_F(ScriptMerge, ObjectValuesAreShared) {
    t.Eval("var src = {o: {n: 1}}; var dst = {};");
    JS::RootedObject dst(t.cx, t.EvalObject("dst")), src(t.cx, t.EvalObject("src"));
    zqxMergeProperty(t.cx, dst, src);
    EXPECT_TRUE(t.Eval("dst.o === src.o").toBoolean());
}

TEST_F(ScriptMerge, StylePrecedence) {
    // The object's own values come first, then the listed styles in order, each followed by its
    // own parents before the next one. That is why p is 'parent-a' and not 'b' in the fourth row.
    // When CSS is present, css is not merged, and a css that is no object stays as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{css: [{k: 'a'}, {k: 'b', j: 'b'}]}", "{k: \"a\", j: \"b\"}"},
        {"{k: 'own', css: [{k: 'a'}, {k: 'b'}]}", "{k: \"own\"}"},
        {"{CSS: {k: 'upper'}, css: {k: 'lower', m: 1}}", "{k: \"upper\"}"},
        {"{css: [{k: 'a', css: {p: 'parent-a', k: 'x'}}, {p: 'b'}]}", "{k: \"a\", p: \"parent-a\"}"},
        {"{css: {css: {css: {deep: 3}}}}", "{deep: 3}"},
        {"{css: 5, x: 1}", "{css: 5, x: 1}"},
        {"{css: null, x: 1}", "{x: 1}"},
        {"{x: 1}", "{x: 1}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, CSS(c.in)) << c.in;
}

TEST_F(ScriptMerge, StyleThatInheritsItselfStops) {
    JS::RootedObject obj(t.cx, t.EvalObject("(function(){ var s = {k: 1}; s.css = s; return {css: s}; })()"));
    EXPECT_EQ(0, zqxApplyCSS(t.cx, obj));
    // The chain is cut at a depth limit with one log line, and the call still reports success.
    EXPECT_EQ(1u, log.Count("style chain too deep"));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptMerge, StyleReadFailures) {
    JS::RootedObject upper(t.cx, t.EvalObject("{get CSS() { throw 1; }}"));
    // The code tells which read failed, -1 for CSS and -2 for css, and the thrown value is
    // cleared.
    EXPECT_EQ(-1, zqxApplyCSS(t.cx, upper));
    JS::RootedObject lower(t.cx, t.EvalObject("{get css() { throw 1; }}"));
    EXPECT_EQ(-2, zqxApplyCSS(t.cx, lower));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptMerge, ShallowCloneSharesValues) {
    t.Eval("var s = {a: 1, o: {n: 2}};");
    JS::RootedObject src(t.cx, t.EvalObject("s"));
    JS::RootedObject clone(t.cx, zqxCloneJSObj(t.cx, src, 0));
    ASSERT_TRUE(clone);
    JS::RootedValue cv(t.cx, JS::ObjectValue(*clone));
    ASSERT_TRUE(JS_SetProperty(t.cx, t.Global(), "c", cv));
    EXPECT_TRUE(t.Eval("c !== s && c.a === 1 && c.o === s.o").toBoolean());
}

TEST_F(ScriptMerge, DeepCloneKeepsSharingAndCycles) {
    // The object shared is reachable by three paths and points back to s, the list has a hole at
    // index 2, and f is a function.
    t.Eval("var shared = {n: 1}; var f = function(){};"
           "var s = {a: shared, b: shared, list: [shared, 2, , 4], f: f};"
           "s.self = s; shared.back = s;");
    JS::RootedObject src(t.cx, t.EvalObject("s"));
    JS::RootedObject clone(t.cx);
    ASSERT_TRUE(zqxDeepCloneJSObj(t.cx, src, &clone));
    ASSERT_TRUE(clone);
    JS::RootedValue cv(t.cx, JS::ObjectValue(*clone));
    ASSERT_TRUE(JS_SetProperty(t.cx, t.Global(), "c", cv));
    // Collecting before the checks shows that the clone holds on to everything it needs by itself.
    t.GC();
    EXPECT_TRUE(t.Eval("c !== s && c.a !== shared && c.a === c.b && c.list[0] === c.a").toBoolean());
    // Functions are not cloned: the copy refers to the same f.
    EXPECT_TRUE(t.Eval("c.self === c && c.a.back === c && c.f === f").toBoolean());
    // The hole must remain a hole; copying it as undefined would make "2 in c.list" true.
    EXPECT_TRUE(t.Eval("Array.isArray(c.list) && c.list.length === 4 && !(2 in c.list)").toBoolean());
    EXPECT_TRUE(t.Eval("c.a.n === 1 && c.list[3] === 4").toBoolean());
}

TEST_F(ScriptMerge, DeepCloneUnderCollections) {
    // Many objects, collected (and moved) between steps: the map of
    // sources to clones is rooted, so nothing in it goes stale.
    t.Eval("var big = []; for (var i = 0; i < 2000; i++) big.push({i: i, o: {j: i}});"
           "big.push(big);");
    JS::RootedObject src(t.cx, t.EvalObject("big"));
    JS_GC(t.cx);
    JS::RootedObject clone(t.cx);
    ASSERT_TRUE(zqxDeepCloneJSObj(t.cx, src, &clone));
    t.GC();
    JS::RootedValue cv(t.cx, JS::ObjectValue(*clone));
    ASSERT_TRUE(JS_SetProperty(t.cx, t.Global(), "c", cv));
    // The 2000 items plus big itself make 2001, and the last one must be the clone, not the
    // source.
    EXPECT_TRUE(t.Eval("c.length === 2001 && c[1999].o.j === 1999 && c[2000] === c").toBoolean());
}

} // namespace
