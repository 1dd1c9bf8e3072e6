/*
 * Checks how native C++ objects are bound to script objects, and how script is evaluated, called
 * and reported, by running small scripts in a real engine context. A native class is registered on
 * the global from tables of functions, then an object made for it carries a pointer to its native,
 * which the bound methods look up from `this`. The fixture registers two classes so that a method
 * can be tried on an object of the wrong one. The later tests read results through return codes,
 * the output value and the captured log, and check that no exception is left pending.
 */
#include "ScriptTestContext.h"
#include "ZQXJSHelper.h"
#include "ZQXJSRandom.h"

namespace {

// The example class of the binding header, built for real.
struct Counter {
    int n = 0;
    ZQXJSRoot iJSObj;
};
const JSClass kCounterClass = ZQXJS_CLASS("Counter");
const JSClass kOtherClass = ZQXJS_CLASS("Other");

} // namespace

ZQXJS_TRAITS(Counter, ZQXJSSlotTraits<Counter, kCounterClass,
                                     ZQXJS_NO_HOLD(Counter, "each test's counter outlives its script")>);

namespace {

ZQXJS_METHOD(Counter, CounterAdd) {
    int by = 0;
    // When the argument doesn't convert, the sum is skipped, so a bad argument leaves n as it was.
    if (zqxJSArgIntIf(cx, args, 0, by)) self->n += by;
}
ZQXJS_METHOD(Counter, CounterGet) {
    args.rval().setInt32(self->n);
}

struct Base {
    static void SetupDynaPSandFS(ZQXJSDynaPSandFS& inst, ZQXJSDynaPSandFS&) {
        static const JSFunctionSpec fs[] = {JS_FN("get", CounterGet, 0, 0), JS_FS_END};
        inst.AddFS(fs);
    }
};
struct Derived {
    static void SetupDynaPSandFS(ZQXJSDynaPSandFS& inst, ZQXJSDynaPSandFS& stat) {
        // The base goes first, so its entries precede the derived ones; BuildsTerminatedTables
        // relies on "get" at index 0 and "add" at index 1.
        Base::SetupDynaPSandFS(inst, stat);
        static const JSFunctionSpec fs[] = {JS_FN("add", CounterAdd, 1, 0), JS_FS_END};
        inst.AddFS(fs);
    }
};

class ScriptBinding : public ::testing::Test {
protected:
    ScriptTestContext t;
    // Declared after the context, so it is constructed later and destroyed earlier than the engine
    // it listens to.
    LogCapture log;
    void SetUp() override {
        // Registration has to come before zqxJSNewObject, which gives null for a class the context
        // doesn't know.
        ASSERT_TRUE(zqxJSInitDynaClass<Derived>(t.cx, t.Global(), kCounterClass));
        ASSERT_TRUE(zqxJSInitClass(t.cx, t.Global(), kOtherClass, nullptr, nullptr));
    }
    // obj must not be null, since it is dereferenced. A failed assertion here returns from this
    // helper, not from the test that called it.
    void Expose(const char* name, JSObject* obj) {
        JS::RootedValue v(t.cx, JS::ObjectValue(*obj));
        ASSERT_TRUE(JS_SetProperty(t.cx, t.Global(), name, v));
    }
};

TEST(ScriptDynaPSandFS, BuildsTerminatedTables) {
    ZQXJSDynaPSandFS inst, stat;
    Derived::SetupDynaPSandFS(inst, stat);
    static const JSFunctionSpec empty[] = {JS_FS_END};
    inst.AddFS(empty);
    inst.ClosPSandFS();
    stat.ClosPSandFS();
    // One "get", one "add" and one terminator; the empty table added above contributes nothing.
    ASSERT_EQ(3, inst.iFSs.Num());
    EXPECT_STREQ("get", inst.FS()[0].name.string());
    EXPECT_STREQ("add", inst.FS()[1].name.string());
    EXPECT_EQ(nullptr, inst.FS()[2].name.string());
    // A list that was given no entries still gets its terminator, so it holds one.
    EXPECT_EQ(1, inst.iPSs.Num());
    EXPECT_EQ(1, stat.iFSs.Num());
}

TEST_F(ScriptBinding, MethodsReachTheirNativeAndIgnoreForeignThis) {
    Counter counter;
    JS::RootedObject obj(t.cx, zqxJSNewObject(t.cx, kCounterClass, &counter));
    ASSERT_TRUE(obj);
    counter.iJSObj.Set(t.cx, obj);
    Expose("c", obj);
    // This object has the other class but the same native pointer, so a method that skipped the
    // class check would really change the counter.
    JS::RootedObject other(t.cx, zqxJSNewObject(t.cx, kOtherClass, &counter));
    Expose("o", other);
    // 2.5 rounds half up to 3 and 'x' adds nothing, which makes n 3.
    t.Eval("c.add(2.5); c.add('x');");
    EXPECT_EQ(3, counter.n);
    // Applied to another class's object, to plain objects, to nothing: no effect.
    t.Eval("Counter.add.call(o, 100); Counter.add.call({}, 100); Counter.add.call(null, 100);"
           "Counter.add(100); var f = c.add; f(100);");
    EXPECT_EQ(3, counter.n);
    EXPECT_EQ(3, t.Eval("c.get()").toInt32());
    // The global name Counter is the prototype object itself, which is why the calls above can
    // reach Counter.add directly.
    EXPECT_TRUE(t.Eval("c instanceof Object && Object.getPrototypeOf(c) === Counter").toBoolean());
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptBinding, ResetDetachesTheScriptObject) {
    Counter* counter = new Counter;
    JS::RootedObject obj(t.cx, zqxJSNewObject(t.cx, kCounterClass, counter));
    counter->iJSObj.Set(t.cx, obj);
    Expose("c", obj);
    // Reset must come before the delete: the global "c" keeps the script object alive, and its
    // methods must no longer find the freed native.
    counter->iJSObj.Reset();
    delete counter;
    // The script object outlives its native and does nothing.
    EXPECT_TRUE(t.Eval("c.add(1); c.get()").isUndefined());
}

TEST_F(ScriptBinding, RootKeepsObjectAcrossMovingCollections) {
    Counter counter;
    counter.iJSObj.Set(t.cx, zqxJSNewObject(t.cx, kCounterClass, &counter));
    JS::RootedObject props(t.cx, counter.iJSObj.Get());
    JS::RootedValue v(t.cx, JS::Int32Value(41));
    ASSERT_TRUE(JS_SetProperty(t.cx, props, "mark", v));
    // Drops the local root, so that iJSObj alone has to keep the object alive through the
    // collections.
    props = nullptr;
    for (int i = 0; i < 3; ++i) {
        t.Eval("var junk = []; for (var i = 0; i < 10000; i++) junk.push({i: i}); junk = null;");
        t.GC();
    }
    // Fetched again from the root, because a collection may have moved the object to a new
    // address.
    JS::RootedObject back(t.cx, counter.iJSObj.Get());
    ASSERT_TRUE(JS_GetProperty(t.cx, back, "mark", &v));
    EXPECT_EQ(41, v.toInt32());
    EXPECT_EQ(&counter, zqxJSNativeOf<Counter>(back).get());
    counter.iJSObj.Reset();
}

// The class check reads the native slot at the object's first fixed slot;
// that must be where SpiderMonkey keeps reserved slot 0 for every way a
// bound object comes to be: made by the engine, a class's prototype, a
// constructor's object, the global, and each of them after the collector
// moved it.
TEST_F(ScriptBinding, NativeSlotIsTheFirstFixedSlot) {
    // Provides the ZQXRandom constructor that the script below calls.
    ASSERT_EQ(0, InitJSRandom(t.cx));
    Counter counter;
    JS::RootedObject made(t.cx, zqxJSNewObject(t.cx, kCounterClass, &counter));
    JS::RootedObject proto(t.cx, zqxJSGetProto(t.cx, kCounterClass));
    JS::RootedObject constructed(t.cx, t.EvalObject("new ZQXRandom(5)"));
    JS::RootedObject global(t.cx, t.Global());
    // Round 0 compares the slots before this test forces a collection, round 1 after one.
    for (int round = 0; round < 2; ++round) {
        // These raw pointers are taken afresh from the roots in each round, as a collection would
        // leave older ones stale.
        for (JSObject* obj : {made.get(), proto.get(), constructed.get(), global.get()}) {
            ASSERT_TRUE(obj);
            // Compares addresses, not contents: two different slots holding equal values would
            // still fail.
            EXPECT_EQ(&JS::GetReservedSlot(obj, ZQXJS_NATIVE_SLOT), &zqxJSNativeSlot(*obj)) << round;
        }
        t.Eval("var junk = []; for (var i = 0; i < 10000; i++) junk.push({i: i}); junk = null;");
        t.GC();
    }
    EXPECT_EQ(&counter, zqxJSNativeOf<Counter>(made).get());
    // Neither the prototype nor an object of another class may pass for a Counter, so both give
    // null.
    EXPECT_EQ(nullptr, zqxJSNativeOf<Counter>(proto).get());
    EXPECT_EQ(nullptr, zqxJSNativeOf<Counter>(constructed).get());
}

TEST_F(ScriptBinding, UnregisteredClassIsReported) {
    const JSClass unknown = ZQXJS_CLASS("Unknown");
    EXPECT_EQ(nullptr, zqxJSNewObject(t.cx, unknown, nullptr));
    EXPECT_EQ(1u, log.Count("class Unknown is not registered"));
}

TEST_F(ScriptBinding, ErrorLineNamesMessageFileLineAndSource) {
    JS::RootedValue v(t.cx);
    // The percent sign must reach the log unchanged, which would fail if the message were used as
    // a format string.
    EXPECT_FALSE(t.Eval("var ok = 1;\nthrow new Error('boom 50%')", &v));
    EXPECT_EQ(1u, log.Count("Javascript error: Error: boom 50% in test.js line 2: "));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
    EXPECT_FALSE(t.Eval("var a = ;", &v));
    EXPECT_EQ(
        1u, log.Count(
                "Javascript error: SyntaxError: expected expression, got ';' in test.js line 1: var a = ;"));
    // A thrown number is no Error object, so the line has the "uncaught exception" wording and no
    // source text.
    EXPECT_FALSE(t.Eval("throw 5", &v));
    EXPECT_EQ(1u, log.Count("Javascript error: uncaught exception: 5 in test.js line 1: <no data>"));
}

TEST_F(ScriptBinding, WarningsUseTheSameLine) {
    JS::RootedValue v(t.cx);
    // A "use asm" module that does not validate is a warning, not an error.
    t.Eval("function m() { 'use asm'; return 1; }", &v);
    // The warning carries the same prefix as an error, so this count includes it.
    EXPECT_EQ(1u, log.Count("Javascript error: "));
    EXPECT_EQ(1u, log.Count("asm.js"));
}

TEST_F(ScriptBinding, CallReportsAndClears) {
    JS::RootedValue f(t.cx, t.Eval("(function(x) { if (x) throw new TypeError('bad'); return 7; })"));
    JS::RootedValue r(t.cx);
    JS::RootedValueArray<1> args(t.cx);
    args[0].setBoolean(false);
    EXPECT_EQ(0, zqxJSCall(t.cx, t.Global(), f, args, &r));
    EXPECT_EQ(7, r.toInt32());
    args[0].setBoolean(true);
    EXPECT_EQ(-1, zqxJSCall(t.cx, t.Global(), f, args, &r));
    // r held 7 from the first call; a failed call overwrites it, so no stale result remains.
    EXPECT_TRUE(r.isUndefined());
    EXPECT_EQ(1u, log.Count("TypeError: bad"));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

} // namespace

namespace {

TEST(ScriptEvaluate, OnTheGlobalOrOnAnObject) {
    ScriptTestContext t;
    LogCapture log;
    JS::RootedValue rv(t.cx);
    JS::RootedObject none(t.cx);
    // With a null object the text runs on the global, so g stays defined for the next evaluation.
    EXPECT_EQ(0, zqxJSEvaluate(t.cx, none, ZQXString("var g = 2; g * 3"), "page.zml", 5, &rv));
    EXPECT_EQ(6, rv.toInt32());
    JS::RootedObject page(t.cx, t.EvalObject("{base: 10}"));
    // base comes from page and g from the global, 10 + 2 = 12, while the var stays off the global.
    EXPECT_EQ(0, zqxJSEvaluate(t.cx, page, ZQXString("var local = base + g; local"), "page.zml", 1, &rv));
    EXPECT_EQ(12, rv.toInt32());
    EXPECT_TRUE(t.Eval("typeof local === 'undefined'").toBoolean());
    EXPECT_EQ(-1, zqxJSEvaluate(t.cx, none, ZQXString("\n\nthrow new Error('late')"), "page.zml", 5, &rv));
    EXPECT_TRUE(rv.isUndefined());
    EXPECT_EQ(1u, log.Count("Javascript error: Error: late in page.zml line 7: throw new Error('late')"));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

} // namespace
