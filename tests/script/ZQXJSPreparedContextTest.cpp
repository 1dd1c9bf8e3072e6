#include <gtest/gtest.h>

#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <thread>

#include "ZQXJSBinding.h"
#include "ZQXJSPreparedContext.h"

namespace {

// Runs "6 * 7" in a fresh global of cx; the number, or -1 when it fails.
int SixTimesSeven(JSContext* cx) {
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return -1;
    JSAutoRealm realm(cx, global);
    JS::CompileOptions compile(cx);
    JS::SourceText<mozilla::Utf8Unit> source;
    JS::RootedValue v(cx);
    if (!source.init(cx, "6 * 7", 5, JS::SourceOwnership::Borrowed) || !JS::Evaluate(cx, compile, source, &v))
        return -1;
    return v.isInt32() ? v.toInt32() : -1;
}

// Each thread checks on its own: a context belongs to the thread that made it.
void OnThread(void (*check)()) {
    std::thread(check).join();
}

// The prepared context is handed over once, with the heap limit asked for
// then; the next context asked for is a new one.
TEST(ScriptPreparedContext, HandedOverOnceWithTheLimitAskedFor) {
    OnThread([] {
        ASSERT_TRUE(zqxJSPrepareContext());
        ASSERT_TRUE(zqxJSPrepareContext()); // already there
        JSContext* cx = zqxJSNewContext(6u << 20);
        ASSERT_NE(cx, nullptr);
        EXPECT_EQ(JS_GetGCParameter(cx, JSGC_MAX_BYTES), 6u << 20);
        EXPECT_EQ(SixTimesSeven(cx), 42);
        JS_DestroyContext(cx);
        zqxJSDropPreparedContext(); // nothing left to drop

        cx = zqxJSNewContext(5u << 20);
        ASSERT_NE(cx, nullptr);
        EXPECT_EQ(JS_GetGCParameter(cx, JSGC_MAX_BYTES), 5u << 20);
        EXPECT_EQ(SixTimesSeven(cx), 42);
        JS_DestroyContext(cx);
    });
}

// A prepared context nobody took is destroyed on its thread, which then
// makes contexts as before; meanwhile other threads make their own.
TEST(ScriptPreparedContext, DroppedWhenNotTaken) {
    OnThread([] {
        ASSERT_TRUE(zqxJSPrepareContext());
        OnThread([] {
            JSContext* other = zqxJSNewContext(4u << 20);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(SixTimesSeven(other), 42);
            JS_DestroyContext(other);
        });
        zqxJSDropPreparedContext();
        zqxJSDropPreparedContext();
        JSContext* cx = zqxJSNewContext(4u << 20);
        ASSERT_NE(cx, nullptr);
        EXPECT_EQ(SixTimesSeven(cx), 42);
        JS_DestroyContext(cx);
    });
}

} // namespace
