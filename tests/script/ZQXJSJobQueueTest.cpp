// Promise jobs through the real script host: the queue every engine context
// gets, run as a script entry ends and at a frame's end, under the entry's
// time limit; import() refused; rejections nobody handles logged.
#include "ScriptEngineFixture.h"

#include "ZQXJSJobQueue.h"
#include "ZQXLimits.h"

namespace {

class ZQXJSJobQueueTest : public ScriptEngineFixture {
protected:
    ZQXJSJobQueue* Queue() { return ZQXJSJobQueue::Of(cx); }
};

// Reactions wait for the entry to end, then run in the order they became
// ready, those queued by reactions in the same drain; "then", "await" and
// async functions alike. Each used to end the process on its first "then".
TEST_F(ZQXJSJobQueueTest, ReactionsRunInOrderAsTheEntryEnds) {
    ASSERT_NE(nullptr, Queue());
    EXPECT_EQ("2", Entry("var log = [];\n"
                         "Promise.resolve(1).then(function (v) { log.push('then ' + v); return v + 1; })\n"
                         "  .then(function (v) { log.push('then ' + v); });\n"
                         "(async function () { log.push('async'); await null; log.push('await');\n"
                         "  var v = await Promise.all([1, Promise.resolve(2)]); log.push('all ' + v); })();\n"
                         "log.push('sync'); log.length"));
    EXPECT_EQ("\"async,sync,then 1,await,then 2,all 1,2\"", Entry("log.join()"));
    EXPECT_TRUE(Queue()->empty());
    EXPECT_EQ(0u, Queue()->Dropped());
    EXPECT_EQ(0u, log.Count("Javascript error")) << log.Joined();
}

// Jobs made where no entry runs them (a getter a native read) run when the
// frame ends, as their own entry.
TEST_F(ZQXJSJobQueueTest, JobsQueuedOutsideAnEntryRunAtTheFrameEnd) {
    JS::RootedValue v(cx);
    ASSERT_TRUE(Eval("var ran = false; Promise.resolve().then(function () { ran = true; }); ran", &v));
    EXPECT_FALSE(v.toBoolean());
    EXPECT_FALSE(Queue()->empty());
    engine->Update();
    EXPECT_TRUE(Queue()->empty());
    EXPECT_EQ("1", Entry("ran"));
}

// A reaction that throws is logged with its page and line, as a thrown
// exception; the ones after it run. A rejection handled later in the same
// turn is not logged; one nobody handles is, once.
TEST_F(ZQXJSJobQueueTest, RejectionsNobodyHandlesAreLoggedOnce) {
    EXPECT_EQ("1", Entry("var after = false;\n"
                         "Promise.resolve().then(function () {\n"
                         "  throw new Error('in a reaction'); });\n"
                         "Promise.resolve().then(function () { after = true; });\n"
                         "(async function () {\n"
                         "  missingFunction(); })();\n"
                         "var late = Promise.reject(new Error('handled late'));\n"
                         "Promise.resolve().then(function () { late.catch(function () {}); });\n"
                         "1",
                         "react.js"));
    EXPECT_EQ("1", Entry("after"));
    EXPECT_EQ(1u, log.Count("Javascript error: Uncaught (in promise) Error: in a reaction in react.js line 3"))
        << log.Joined();
    EXPECT_EQ(1u, log.Count("Uncaught (in promise) ReferenceError: missingFunction is not defined in react.js "
                            "line 6"))
        << log.Joined();
    EXPECT_EQ(0u, log.Count("handled late")) << log.Joined();
    // Many at once: a few lines and a count, not a line each.
    Entry("for (var i = 0; i < 1000; ++i) Promise.reject(new Error('many ' + i));");
    EXPECT_EQ(8u, log.Count("Uncaught (in promise) Error: many")) << log.Joined();
    EXPECT_EQ(1u, log.Count("992 more promise rejections not handled")) << log.Joined();
}

// import() loads nothing: one refusal line naming the page and line, and a
// rejected promise the page catches. It used to end the process.
TEST_F(ZQXJSJobQueueTest, DynamicImportIsRefusedWithALine) {
    EXPECT_EQ("0", Entry("var seen = 'nothing';\n"
                         "import('x.js').then(function () { seen = 'loaded'; }, function (e) { seen = e.message; });\n"
                         "0",
                         "imp.js"));
    EXPECT_EQ("\"import(): this engine loads no modules\"", Entry("seen"));
    EXPECT_EQ(1u, log.Count("Javascript refusal: import() refused: this engine loads no modules (x.js) in imp.js "
                            "line 2"))
        << log.Joined();
    EXPECT_EQ("\"none\"", Entry("var r = 'none';\n"
                                "(async function () { try { await import('y.js'); } catch (e) { r = 'caught'; } })();\n"
                                "r"));
    EXPECT_EQ("\"caught\"", Entry("r"));
    EXPECT_EQ(2u, log.Count("import() refused")) << log.Joined();
}

// A reaction that loops, and a chain of reactions that never ends, are
// stopped by the time limit of the entry that queued them; what is still
// queued is dropped with a line, and the next entry runs as usual.
TEST_F(ZQXJSJobQueueTest, ReactionsAreStoppedByTheEntrysTimeLimit) {
    SetPropertyAndRestart(ZQXLimits::kScriptTimeProperty, "0.1");
    EXPECT_EQ("1", Entry("var after = false;\n"
                         "Promise.resolve().then(function () {\n"
                         "  for (;;) {} });\n"
                         "Promise.resolve().then(function () { after = true; });\n"
                         "1",
                         "loop.js"));
    EXPECT_EQ(1u, log.Count("script ran longer than 0.1 s: stopped in loop.js line ")) << log.Joined();
    EXPECT_EQ(1u, log.Count("1 promise reaction not run: the script was stopped")) << log.Joined();
    EXPECT_EQ("0", Entry("after"));
    EXPECT_EQ(1u, Queue()->Dropped());

    EXPECT_EQ("\"started\"", Entry("var n = 0; function f() { ++n; Promise.resolve().then(f); } f(); 'started'"));
    EXPECT_EQ(2u, log.Count("script ran longer than 0.1 s: stopped")) << log.Joined();
    EXPECT_EQ("1", Entry("n > 100"));
    EXPECT_TRUE(Queue()->empty());
    EXPECT_EQ("4", Entry("2 * 2"));
}

// An entry stopped by the limit runs none of the reactions it queued.
TEST_F(ZQXJSJobQueueTest, AStoppedEntryRunsNoneOfItsReactions) {
    SetPropertyAndRestart(ZQXLimits::kScriptTimeProperty, "0.1");
    EXPECT_EQ("<stopped>", Entry("var ran = false;\n"
                                 "Promise.resolve().then(function () { ran = true; });\n"
                                 "for (;;) {}"));
    EXPECT_EQ("0", Entry("ran"));
    EXPECT_EQ(1u, log.Count("1 promise reaction not run: the script was stopped")) << log.Joined();
}

// A rejection's reason is shown through its toString, which is the page's
// script: once that is stopped, the other reasons are only counted (each
// ran again until the watchdog's next look).
TEST_F(ZQXJSJobQueueTest, ReasonsAreOnlyCountedOnceTheirTextIsStopped) {
    SetPropertyAndRestart(ZQXLimits::kScriptTimeProperty, "0.1");
    Entry("for (var i = 0; i < 5; ++i) Promise.reject({toString: function () { for (;;) {} }});\n0", "reasons.js");
    EXPECT_EQ(1u, log.Count("script ran longer than 0.1 s: stopped")) << log.Joined();
    EXPECT_EQ(1u, log.Count("4 more promise rejections not handled")) << log.Joined();
    EXPECT_EQ("4", Entry("2 * 2"));
}

} // namespace
