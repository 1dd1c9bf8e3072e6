// A stop belongs to the script run, in a headless zqx run: once a run's
// time limit fires, every read of the page's values answers "stopped", so a
// native given a list of endless getters returns within the limit plus a
// little rather than running each getter to the watchdog's next look; a
// stopped remote call is not sent; a handler entry keeps its own stop (a
// stopped onLoad stops that handler only, while a native given as a timer
// shares its stop with the handlers it calls); a remote call cancelled by
// a getter of its own answer or its id calls nothing; and the refusals of one call are
// logged once, whatever the number of items they refuse.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "ZqxChild.h"

namespace {

// A page's helpers: values whose every property or element is a getter
// that runs for ever.
const char* const kEndless =
    "function endless(n) { var o = {};\n"
    "  for (var i = 0; i < n; ++i) Object.defineProperty(o, 'k' + i, {get: function () { for (;;) {} },\n"
    "    enumerable: true});\n"
    "  return o; }\n"
    "function endlessList(n) { var a = [];\n"
    "  for (var i = 0; i < n; ++i) Object.defineProperty(a, i, {get: function () { for (;;) {} },\n"
    "    enumerable: true});\n"
    "  return a; }\n";

class StoppedRuns : public ::testing::Test {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7", true, "ScriptTimeLimit=\"0.5\""); }
    // A page with a 3D layer `w` and script; body items may be added.
    Result RunPage(const std::string& script, const std::string& items = "") {
        MakeDirs(dir / "bundle/res/res/t");
        dir.Write("bundle/res/res/t/page.zml",
                  "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
                  "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, camera: {} }" +
                      items + " ] } }</body>\n<script>\nvar w = UIBody.getElementById('world');\n" + kEndless +
                      script + "</script></html>\n");
        return RunZqx(dir, {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home",
                            "--audio", "none", "--frames", "40", "--entry", "dod://res/t/page.zml"});
    }
    TempDir dir;
};

// The number of milliseconds the line "<prefix><n> ms" gives, or -1.
long Millis(const std::string& log, const std::string& prefix) {
    const size_t at = log.find(prefix);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + prefix.size());
}

// A native reading one of the page's values, each getter of which runs
// for ever: once the first is stopped, the others are not called.
struct StopCase {
    const char* name;
    const char* statement;
};

const StopCase kStopCases[] = {
    {"RemoteCallParameters", "DWREngine.executeCall('http://127.0.0.1:9', 'S', 'm', endless(200), {});"},
    {"RemoteCallListParameter", "DWREngine.executeCall('http://127.0.0.1:9', 'S', 'm', endlessList(200), {});"},
    {"SocialRequestParams", "SocialNet.request({method: 'm', params: endless(200)}, function () {});"},
    {"WallPoints", "w.initGame({type: 'sgame', lines: {grid_w: 4, grid_h: 4, cell_w: 1, cell_h: 1,\n"
                   "  polys: [{name: 'wall', points: endlessList(200)}]}});"},
    {"SpriteFrames", "w.getAniSpSys().addType({name: 'x', frames: [endlessList(200)]});"},
    {"SpriteActions", "w.getAniSpSys().addType({name: 'x', frames: endlessList(200)});"},
    {"HudRichText", "w.addHudItem({type: 'text'}).setTextEx(endlessList(200));"},
    {"BulletSparks", "w.initGame({type: 'sgame', bullets: {group: 1, max_num: 1,\n"
                     "  types: [{name: 's', group: 0, hit_spark: endlessList(200)}]}});"},
    {"BulletTypes", "w.initGame({type: 'sgame', bullets: {group: 1, max_num: 1, types: endlessList(200)}});"},
    {"HudItems", "w.addHudItem({type: 'map', items: endlessList(200)});"},
    {"UIItems", "UIBody.setInnerItems(endlessList(200));"},
    {"Conversions", "for (var i = 0; i < 200; ++i) UIBody.setX({valueOf: function () { for (;;) {} }});"},
};

class StoppedRead : public StoppedRuns, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRead, TheCallReturnsWithinTheLimitAndTheNextTimerRuns) {
    Result r = RunPage(std::string("var start = 0;\n"
                                   "setTimeout(0, function () { start = Date.now(); ") +
                       GetParam().statement +
                       " });\n"
                       "setTimeout(50, function () { DBOut('next timer after ' + (Date.now() - start) + ' ms'); });\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const long ms = Millis(r.err, "next timer after ");
    ASSERT_GE(ms, 0) << r.err;
    // The time limit (0.5 s of the engine's CPU time) and what a stop may
    // take past it, on the engine thread's own clock: each getter run to
    // the watchdog's next look took 50 ms, 10 s for the 200. A loaded
    // machine stretches the wall clock's figure past 4 s, not this one.
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << r.err;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(500 + FrameCosts::kAfterStopMs, r))
        << FrameCosts::Slowdowns(r) << "next timer after " << ms << " ms\n"
        << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.5 s: stopped"), 1u) << r.err;
    // A stopped remote call is not sent: nothing goes out for it.
    EXPECT_EQ(Occurrences(r.err, "URL :"), 0u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "null:null"), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Readers, StoppedRead, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A stopped onLoad stops its own handler only: the page's later items are
// built and their onLoads run, and the stop's line names the handler.
TEST_F(StoppedRuns, AStoppedOnLoadStopsOnlyItsOwnHandler) {
    Result r = RunPage("setTimeout(100, function () {\n"
                       "  DBOut('second ' + (UIBody.getElementById('second') ? 'built' : 'missing'));\n"
                       "});\n",
                       ",\n  { type: 'div', id: 'first', w: 10, h: 10, onLoad: function () { for (;;) {} } },\n"
                       "  { type: 'div', id: 'second', w: 10, h: 10, onLoad: function () { DBOut('second loaded'); } }");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.5 s: stopped"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "Handler onLoad (Body of dod://res/t/page.zml line 3) was stopped"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "second loaded"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "second built"), 1u) << r.err;
}

// A bound native given as a timer is one run with what it calls: the
// endless onLoads of the items it builds share its limit, so the first
// stop ends them all (each one was once a run of its own, a limit apiece).
TEST_F(StoppedRuns, ANativeGivenAsATimerSharesItsLimitWithTheHandlersItCalls) {
    Result r = RunPage("var items = [];\n"
                       "for (var i = 0; i < 20; ++i) items.push({type: 'div', w: 1, h: 1,\n"
                       "  onLoad: function () { DBOut('onLoad began'); for (;;) {} }});\n"
                       "var holder = createItemByType('div'); UIBody.appendChild(holder);\n"
                       "var t0;\n"
                       "setTimeout(1, function () { t0 = Date.now(); });\n"
                       "setTimeout(2, Function.prototype.call.bind(UIBody.setInnerItems, holder, items));\n"
                       "setTimeout(3, function () { DBOut('the next timer after ' + (Date.now() - t0) + ' ms'); });\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "script ran longer than 0.5 s: stopped"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "ch6: onLoad began"), 1u) << r.err;
    const long ms = Millis(r.err, "the next timer after ");
    EXPECT_GE(ms, 0) << r.err;
    // Twenty limits took 10 s of the engine thread's CPU in the timer's
    // frame; one takes the limit and what a stop may take past it, on the
    // thread's own clock (the wall clock's figure is the machine's load).
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << r.err;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(500 + FrameCosts::kAfterStopMs, r))
        << FrameCosts::Slowdowns(r) << "the next timer after " << ms << " ms\n"
        << r.err;
}

// A remote call whose answer's getter, or whose call id's valueOf, cancels
// it calls nothing (the other call of its batch still hears its own answer).
TEST_F(StoppedRuns, ARemoteCallCancelledByItsAnswerOrItsIdCallsNothing) {
    Result r = RunPage("var a = DWREngine.executeCall('http://127.0.0.1:9', 'S', 'a',\n"
                       "  {callback: function (v) { DBOut('callback a ran'); }});\n"
                       "var b = DWREngine.executeCall('http://127.0.0.1:9', 'S', 'b',\n"
                       "  {callback: function (v) { DBOut('callback b ran'); }});\n"
                       "DWREngine._remoteHandleCallback(a[0], a[1],\n"
                       "  {get x() { DWREngine.cancel(a); DBOut('cancelled'); return 1; }});\n"
                       "DWREngine._remoteHandleCallback(b[0], b[1], 2);\n"
                       "var c = DWREngine.executeCall('http://127.0.0.1:9', 'S', 'c',\n"
                       "  {callback: function (v) { DBOut('callback c ran'); }});\n"
                       "DWREngine._remoteHandleCallback(c[0],\n"
                       "  {valueOf: function () { DWREngine.cancel(c); DBOut('id cancelled'); return c[1]; }}, 3);\n"
                       "DBOut('after the answers');\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "cancelled"), 2u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "callback c ran"), 0u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "after the answers"), 1u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "callback a ran"), 0u) << r.err;
    EXPECT_EQ(Occurrences(r.err, "callback b ran"), 1u) << r.err;
}

// One call's refusals: one line for each kind (and key), whatever the
// number of items refused.
struct RefusalCase {
    const char* name;
    const char* statement;
    const char* line; // a part of each refusal line
    size_t lines;     // how many the call writes
};

const RefusalCase kRefusals[] = {
    {"SharedUnknownSparks",
     "var names = ['nope', 'none']; var types = [];\n"
     "for (var i = 0; i < 4096; ++i) types.push({name: 't' + i, group: 0, core_spark: names, hit_spark: names,\n"
     "  die_spark: names, clear_spark: names});\n"
     "w.initGame({type: 'sgame', bullets: {group: 1, max_num: 1, types: types}});",
     "name no spark type of the layer", 4}, // one for each key
    {"BulletGroups",
     "var types = []; for (var i = 0; i < 4096; ++i) types.push({name: 't' + i, group: 7});\n"
     "w.initGame({type: 'sgame', bullets: {group: 1, max_num: 1, types: types}});",
     "is not below the bullets' group count", 1},
    {"SpritePools",
     "var items = []; for (var i = 0; i < 200; ++i) items.push({type: 'div', sprite_buf: 65536});\n"
     "UIBody.setInnerItems(items);",
     "ch3: sprite_buf: ", 1}, // the pools are items of the call: the first takes what the call may build
};

// These calls are not stopped: they build thousands of records, which takes
// a sanitizer's build longer than the half second the stops use.
class CallRefusals : public StoppedRuns, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override { WriteFixtureBundle(dir, "7", true, "ScriptTimeLimit=\"20\""); }
};

TEST_P(CallRefusals, AreLoggedOnceACall) {
    Result r = RunPage(std::string(GetParam().statement) + "\nDBOut('the page goes on');\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Occurrences(r.err, "the page goes on"), 1u) << r.err.substr(0, 4000);
    EXPECT_EQ(Occurrences(r.err, GetParam().line), GetParam().lines) << r.err.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Refusals, CallRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
