/*
 * Drives script timers under a hand-set clock and checks which callbacks run, in what order and on
 * which pass. A test sets timers, from script or by direct calls, moves the clock, and runs one
 * pass with Update; callbacks push marks onto a script array named fired, which is read back as
 * joined text. Time moves only when a test advances it, so due times can be checked to the
 * millisecond. Timers hold script values, so they are cleared while the context they were made in
 * is still alive. A separate test checks the identifier index against a std::map.
 */
#include "ScriptTestContext.h"
#include "ZQXDate.h"
#include "ZQXJSTimeouts.h"
#include "ZQXTimerIndex.h"

#include <map>
#include <random>

namespace {

class ScriptTimers : public ::testing::Test {
protected:
    ZQXScopedClock clock{1000000};
    ScriptTestContext t;
    LogCapture log;
    ZQXJSTimeouts timers{nullptr};

    void SetUp() override {
        ASSERT_EQ(0, timers.InitTimeouts(t.cx, t.Global()));
        t.Eval("var fired = []; function mark(x) { return function() { fired.push(x); }; }");
    }
    // Runs before the members are destroyed, so pending callbacks are let go while t still has its
    // context.
    void TearDown() override { timers.Clear(); }

    // The clock moves first, so the pass sees the new time. With 0 the pass runs at an unchanged
    // time, which still counts for frameouts but makes no new timeout due.
    void Pass(int64_t advanceMs = 0) {
        ZQXDate::AdvanceTime(advanceMs);
        timers.Update(t.cx, nullptr);
    }
    std::string Fired() {
        JS::RootedValue v(t.cx, t.Eval("fired.join(',')"));
        return t.Text(v);
    }
    int Int(const char* expr) { return t.Eval(expr).toInt32(); }
};

// Clearing a timer finds it by identifier in a table of runs: removals in
// the middle of a run (and of a run that wraps round the table's end) must
// leave every other timer findable. Checked against a map through many
// puts and removals with colliding identifiers.
TEST(ScriptTimerIds, TheIndexFindsEveryPendingTimerThroughRemovals) {
    ZQXTimerIndex<int> index(64); // 128 slots
    std::map<int32_t, int*> pending;
    std::vector<int> values(4096);
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        // Identifiers that share slots: multiples of the table's size apart.
        const int32_t id = 1 + int32_t(random() % 6) * 128 + int32_t(random() % 24) + (step % 3 ? 100 : 0);
        // At most 64 entries are pending, half the slots. An empty map forces a put, which also
        // keeps the modulo below from dividing by zero. An identifier may be put again while
        // pending; the map then holds the newer pointer, and Find must return that one.
        if (pending.size() < 64 && (random() % 2 || pending.empty())) {
            // Only the addresses matter; the ints are never read. Slots repeat after 4096 steps,
            // so a recent stale pointer differs from the right one.
            int* value = &values[size_t(step) % values.size()];
            index.Put(id, value);
            pending[id] = value;
        } else {
            auto it = pending.begin();
            std::advance(it, random() % pending.size());
            // The index goes first because it->first is unusable once the map entry is erased.
            index.Erase(it->first);
            pending.erase(it);
        }
        // The largest identifier made is 1 + 5 * 128 + 23 + 100 = 764, so probing up to 897 also
        // covers identifiers that were never put and must give null.
        for (int32_t probe = 1; probe < 6 * 128 + 130; ++probe) {
            auto found = pending.find(probe);
            ASSERT_EQ(index.Find(probe), found == pending.end() ? nullptr : found->second)
                << "step " << step << ", identifier " << probe;
        }
    }
    EXPECT_EQ(index.Find(0), nullptr);
}

TEST(ScriptTimerIds, CountAcrossKindsAndApplicationLoads) {
    ZQXScopedClock clock(1000);
    ZQXJSTimeouts timers(nullptr);
    {
        ScriptTestContext first;
        ASSERT_EQ(0, timers.InitTimeouts(first.cx, first.Global()));
        EXPECT_EQ(1, first.Eval("setTimeout(10, function() {})").toInt32());
        EXPECT_EQ(2, first.Eval("setInterval(10, function() {})").toInt32());
        EXPECT_EQ(3, first.Eval("setFrameout(1, function() {})").toInt32());
        timers.Update(first.cx, nullptr);
        EXPECT_EQ(1, timers.GetPassCount());
        // timers outlives the first context, so it must drop its callbacks before the block ends
        // and that context goes.
        timers.Clear(); // the application is torn down before its runtime
        EXPECT_EQ(0, timers.Pending());
    }
    // The next application runs in a new runtime and keeps counting.
    ScriptTestContext next;
    ASSERT_EQ(0, timers.InitTimeouts(next.cx, next.Global()));
    // The pass count starts again for the new application, while identifiers go on from 3 to 4, so
    // an old identifier cannot name a new timer.
    EXPECT_EQ(0, timers.GetPassCount());
    EXPECT_EQ(4, next.Eval("setTimeout(10, function() {})").toInt32());
    timers.Clear();
}

TEST_F(ScriptTimers, TimeoutFiresOnlyStrictlyAfterItsDueTime) {
    t.Eval("setTimeout(0, mark('zero')); setTimeout(5, mark('five'));");
    Pass();
    EXPECT_EQ("", Fired());
    Pass(1);
    EXPECT_EQ("zero", Fired());
    // The clock is now exactly 5 ms past the start, the due time of 'five'; equal is not yet late
    // enough, and the next millisecond fires it.
    Pass(4);
    EXPECT_EQ("zero", Fired());
    Pass(1);
    EXPECT_EQ("zero,five", Fired());
    Pass(100);
    EXPECT_EQ("zero,five", Fired());
    EXPECT_EQ(0, timers.Pending());
}

TEST_F(ScriptTimers, FrameoutCountsPasses) {
    // A frameout of n fires on pass n + 1 whatever the clock says: f0 on the first pass, f2 on the
    // third.
    t.Eval("setFrameout(0, mark('f0')); setFrameout(2, mark('f2'));");
    Pass();
    EXPECT_EQ("f0", Fired());
    Pass();
    EXPECT_EQ("f0", Fired());
    Pass();
    EXPECT_EQ("f0,f2", Fired());
    // Made during a pass: n + 1 passes later, never in the same pass.
    t.Eval("fired = []; setFrameout(0, function() { fired.push('outer'); setFrameout(1, mark('inner')); });");
    Pass();
    EXPECT_EQ("outer", Fired());
    Pass();
    EXPECT_EQ("outer", Fired());
    Pass();
    EXPECT_EQ("outer,inner", Fired());
}

TEST_F(ScriptTimers, IntervalReArmsFromThePassClock) {
    t.Eval("var n = 0; setInterval(10, function() { n++; });");
    // Due at 10, fired at 11, so the next due time is 21. The pass at 111 fires once and re-arms
    // for 121; the pass at 121 is not strictly later, and the one at 122 fires.
    Pass(11);
    EXPECT_EQ(1, Int("n"));
    Pass(100); // late: fires once, no catching up
    EXPECT_EQ(2, Int("n"));
    Pass(10);
    EXPECT_EQ(2, Int("n"));
    Pass(1);
    EXPECT_EQ(3, Int("n"));
    t.Eval("setInterval(0, function() { n += 100; });");
    Pass();
    EXPECT_EQ(3, Int("n"));
    Pass(1);
    EXPECT_EQ(103, Int("n"));
    Pass(1);
    EXPECT_EQ(203, Int("n"));
}

TEST_F(ScriptTimers, ClearingCancelsAnyKindAndSelfClearEndsOnce) {
    // The clear functions are interchangeable: clearInterval cancels a timeout and clearTimeout a
    // frameout. An unknown identifier such as 999 is ignored.
    t.Eval("var a = setTimeout(5, mark('a')); var b = setFrameout(0, mark('b'));"
           "clearInterval(a); clearTimeout(b); clearTimeout(999);");
    Pass(10);
    EXPECT_EQ("", Fired());
    EXPECT_EQ(0, timers.Pending());
    t.Eval("var self = setTimeout(0, function() { fired.push('t'); clearTimeout(self); });"
           "var iv = setInterval(0, function() { fired.push('i'); clearInterval(iv); });");
    Pass(1);
    // The second pass would show an interval that re-armed itself after being cleared inside its
    // own callback.
    Pass(1);
    EXPECT_EQ("t,i", Fired());
    EXPECT_EQ(0, timers.Pending());
    // The pool is intact: new timers work.
    t.Eval("setTimeout(0, mark('after'));");
    Pass(1);
    EXPECT_EQ("t,i,after", Fired());
}

TEST_F(ScriptTimers, DueTimersFireInCreationOrder) {
    t.Eval(
        "setTimeout(3, mark(1)); setTimeout(1, mark(2)); setFrameout(0, mark(3)); setTimeout(2, mark(4));");
    // All four are due in this pass, with due times 3, 1 and 2 out of order, so the result shows
    // that creation order decides.
    Pass(5);
    EXPECT_EQ("1,2,3,4", Fired());
}

TEST_F(ScriptTimers, CallbackClearingALaterTimerInTheSamePass) {
    t.Eval("var later; setTimeout(0, function() { fired.push('first'); clearTimeout(later); });"
           "later = setTimeout(0, mark('later')); setTimeout(0, mark('third'));");
    Pass(1);
    EXPECT_EQ("first,third", Fired());
}

TEST_F(ScriptTimers, ThisObjectAndCallbackSurviveCollections) {
    // The tagged object and the callbacks are reachable only through their timers, so a collection
    // would take them if the timers did not keep them alive. A missing or null third argument
    // gives the global object as this.
    t.Eval("setTimeout(10, function() { fired.push(this.tag); }, {tag: 'kept'});"
           "setTimeout(10, function() { fired.push(this === globalThis ? 'global' : 'other'); });"
           "setTimeout(10, function() { fired.push(this === globalThis ? 'null-global' : 'x'); }, null);");
    for (int i = 0; i < 3; ++i) {
        t.Eval("var junk = []; for (var i = 0; i < 20000; i++) junk.push({i: i}); junk = null;");
        t.GC();
    }
    Pass(11);
    EXPECT_EQ("kept,global,null-global", Fired());
}

TEST_F(ScriptTimers, FailingCallbacksAreReportedAndThePassGoesOn) {
    // A value that cannot be called is accepted when the timer is set and fails only when it
    // fires. The three failures must not stop the fourth timer.
    t.Eval("setTimeout(0, function() { throw new Error('cb failed'); });"
           "setTimeout(0, 'not a function'); setInterval(0, 42); setTimeout(0, mark('ok'));");
    Pass(1);
    EXPECT_EQ("ok", Fired());
    EXPECT_EQ(1u, log.Count("Error: cb failed"));
    EXPECT_EQ(3u, log.Count("Javascript error: "));
    Pass(1); // the interval fails again every period: counted, not written again
    EXPECT_EQ(3u, log.Count("Javascript error: "));
    // The failing interval stays armed; the failed timeouts are gone.
    EXPECT_EQ(1, timers.Pending());
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptTimers, BadCountsAreDefined) {
    // NaN and 'x' act as a delay of 0 and need the clock to move. The huge negative delay is
    // already past, so it fires at once; the huge positive one stays pending.
    t.Eval("setTimeout(NaN, mark('nan')); setTimeout('x', mark('str'));"
           "setTimeout(1e300, mark('huge')); setTimeout(-1e300, mark('neg'));");
    Pass();
    EXPECT_EQ("neg", Fired());
    Pass(1);
    EXPECT_EQ("neg,nan,str", Fired());
    EXPECT_EQ(1, timers.Pending());
}

TEST_F(ScriptTimers, FunctionsOnAnotherObjectReachTheSameSet) {
    t.Eval("var zqxEngine = {};");
    JS::RootedObject engineObj(t.cx, t.EvalObject("zqxEngine"));
    // A second call adds the functions to another object and leaves the global ones working. Both
    // share one identifier sequence, and the this value of the call does not matter, as
    // st.call({}, ...) shows.
    ASSERT_EQ(0, timers.InitTimeouts(t.cx, engineObj));
    EXPECT_EQ(1, Int("zqxEngine.setTimeout(0, mark('e'))"));
    EXPECT_EQ(2, Int("var st = setTimeout; st.call({}, 0, mark('g'))"));
    Pass(1);
    EXPECT_EQ("e,g", Fired());
    // The functions are read-only and permanent.
    t.Eval("setTimeout = null; delete zqxEngine.setTimeout;");
    EXPECT_TRUE(
        t.Eval("typeof setTimeout === 'function' && typeof zqxEngine.setTimeout === 'function'").toBoolean());
}

TEST_F(ScriptTimers, PoolGrowsAndClearRebuildsIt) {
    t.Eval("for (var i = 0; i < 30; i++) setTimeout(5, mark(i));");
    EXPECT_EQ(30, timers.Pending());
    timers.Clear();
    EXPECT_EQ(0, timers.Pending());
    // Past the due time of all 30 timers, so one that outlived Clear would fire here.
    Pass(10);
    EXPECT_EQ("", Fired());
}

// Works the layer's timer set straight from C++, with no script functions installed. The callback
// f is held in a persistent root between calls, and layer is cleared before the context goes.
class LayerTimers : public ::testing::Test {
protected:
    ZQXScopedClock clock{5000};
    ScriptTestContext t;
    ZQXSubTimeout layer{nullptr};
    JS::PersistentRootedValue f{t.cx};

    void SetUp() override {
        t.Eval("var fired = [];");
        // Pushes the name of its this object, or 'g' when there is none, so the text shows which
        // object the callback ran on.
        f = t.Eval("(function() { fired.push(this.name || 'g'); })");
    }
    void TearDown() override { layer.Clear(); }
    std::string Fired() {
        JS::RootedValue v(t.cx, t.Eval("fired.join(',')"));
        return t.Text(v);
    }
};

TEST_F(LayerTimers, IdentifiersStartAtOneAndClearReportsMisses) {
    JS::RootedObject none(t.cx);
    EXPECT_EQ(1, layer.SetTimeout(t.cx, 10, f, none));
    EXPECT_EQ(2, layer.SetFrameout(t.cx, 0, f, none));
    // 0 means the timer was found and removed, -1 that no such timer is pending.
    EXPECT_EQ(0, layer.ClearTimeout(t.cx, 1));
    EXPECT_EQ(-1, layer.ClearTimeout(t.cx, 1));
    layer.Update(t.cx);
    EXPECT_EQ("g", Fired());
}

TEST_F(LayerTimers, PauseShiftsTimedTimersOnly) {
    JS::RootedObject none(t.cx);
    JS::RootedObject named(t.cx, t.EvalObject("{name: 't'}"));
    // Set at 5000, so due at 6000. The pause from 5001 to 10001 moves that to 11000: the pass at
    // 10999 leaves it waiting and the one at 11001 fires it.
    layer.SetTimeout(t.cx, 1000, f, named);
    layer.SetFrameout(t.cx, 1, f, none);
    layer.Update(t.cx);
    ZQXDate::AdvanceTime(1); // the timeout still has 1000 ms left... minus 1
    layer.Pause();
    ZQXDate::AdvanceTime(5000);
    layer.Resume();
    layer.Update(t.cx); // pass 2: the frameout
    EXPECT_EQ("g", Fired());
    ZQXDate::AdvanceTime(998);
    layer.Update(t.cx);
    EXPECT_EQ("g", Fired());
    ZQXDate::AdvanceTime(2);
    layer.Update(t.cx);
    EXPECT_EQ("g,t", Fired());
}

TEST_F(LayerTimers, ResumeWithoutPauseDoesNothing) {
    JS::RootedObject none(t.cx);
    layer.SetTimeout(t.cx, 10, f, none);
    // The due time must stay at 5010, so the pass at 5011 fires it.
    EXPECT_EQ(0, layer.Resume());
    EXPECT_EQ(0, layer.IsPaused());
    ZQXDate::AdvanceTime(11);
    layer.Update(t.cx);
    EXPECT_EQ("g", Fired());
}

// An error with a script line of its own keeps it; one without (a callback
// that cannot be called, a library function) names the line that set the
// timer.
TEST_F(ScriptTimers, FailuresNameTheCallbacksLine) {
    t.Eval("function later() {\n"
           "  null.x;\n"
           "}\n"
           "setTimeout(0, 'no function');\n"
           "setTimeout(0, later);\n"
           "setTimeout(0, function () {\n"
           "  [].reduce(function () {});\n"
           "});\n"
           "setTimeout(0, [].reduce);\n");
    Pass(1);
    EXPECT_EQ(4u, log.Count("Javascript error: ")) << log.Joined();
    for (const char* at : {"in test.js line 4: ", "in test.js line 2: ", "in test.js line 7: ", "in test.js line 9: "})
        EXPECT_EQ(1u, log.Count(at)) << at << "\n" << log.Joined();
    EXPECT_EQ(0u, log.Count("line 0"));
}

} // namespace
