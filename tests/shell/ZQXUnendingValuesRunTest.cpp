// Values that never finish being read, through every method a page reaches:
// a headless zqx run whose page finds its objects (the globals' holders, the
// global functions, one object of each item, HUD, 3D and game class made as
// a page makes them, and every object their argument-free getters answer,
// so a class added later is swept without being named) and calls each
// method of each prototype, in each argument position it declares in turn
// (at least the first), with a Proxy
// whose every trap runs for ever and with an array whose elements' getters
// do. Each call returns (or is stopped) within the script time limit plus
// a second, and the page's next timer runs; the run ends normally.
//
// A stop ends the script run that made the call, so each timer runs calls
// until one is stopped and the next timer goes on from the call after it;
// the run's time limit is short (20 ms of CPU, twice that under the
// sanitizer) so the sweep's some 1,700 stops add up to a minute or two,
// not the default 10 s each.
#include "FrameCosts.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace {

// The sweep run's script time limit, in milliseconds of the engine's CPU.
// Each stop costs the limit, so it is the sweep's time. The sanitizer's is
// twice the normal one, not eight times: its makes and scans fit in 20 ms
// too (none was stopped at that limit), and at 160 ms the sweep took 400 s.
constexpr int kTimeLimitMs = SweepLimits::slow > 1 ? 40 : 20;

const char* const kUnendingSweepPage =
    // The sweep goes on from its timers: the page's own script does no
    // more than set the first one and declare, since a slow machine may
    // stop anything longer at this limit. The rest is made by tasks, each
    // run again if it is stopped.
    "setTimeout(1, function () { next(); });\n"
    "var SKIP, OWN, traps, ENDLESS_LIST, VALUES, NAMES, L, global, tasks, made, functions, protos, steps;\n"
    "var at, calls, stopped, slow, pending;\n"
    "function forever() { for (;;) {} }\n"
    "function item(type) { var i = createItemByType(type); UIBody.appendChild(i); return i; }\n"
    "function begin() {\n"
    "  global = globalThis; tasks = [plan]; made = []; functions = {}; protos = []; steps = [];\n"
    "  at = 0; calls = 0; stopped = 0; slow = []; pending = null;\n"
    "}\n"
    // Filling the list runs for ever under no limit: it is its own tasks.
    "function endless(from) { return function () {\n"
    "  for (var i = from; i < from + 100; ++i)\n"
    "    Object.defineProperty(ENDLESS_LIST, i, {get: forever, enumerable: true, configurable: true});\n"
    "}; }\n"
    // What the page does before the sweep, a task at a time. A task stopped
    // part way is run again whole: it adds its tasks only as it ends.
    "function plan() {\n"
    "  var list = [];\n"
    // Calls that end the run or leave the page.
    "  SKIP = {exitApp: 1, appExit: 1, switchApp: 1, appBack: 1, shellExec: 1, openURL: 1, postURL: 1,\n"
    "    pageBack: 1, constructor: 1};\n"
    "  OWN = new RegExp('^(SKIP|forever|traps|ENDLESS_LIST|VALUES|NAMES|L|global|item|tasks|made|make|' +\n"
    "    'functions|OWN|methodsOf|protos|steps|add|at|calls|stopped|slow|pending|next|LIMIT|begin|endless|plan|scan)$');\n"
    "  traps = {};\n"
    "  ['get', 'set', 'has', 'deleteProperty', 'ownKeys', 'getOwnPropertyDescriptor', 'defineProperty',\n"
    "    'getPrototypeOf', 'setPrototypeOf', 'isExtensible', 'preventExtensions', 'apply', 'construct']\n"
    "    .forEach(function (t) { traps[t] = forever; });\n"
    "  ENDLESS_LIST = [];\n"
    "  for (var c = 0; c < 2000; c += 100) list.push(endless(c));\n"
    "  list.push(function () {\n"
    "    VALUES = [new Proxy(function () {}, traps), ENDLESS_LIST];\n"
    "    NAMES = ['a proxy whose traps run for ever', 'an array whose elements run for ever'];\n"
    "  });\n"
    "  L = UIBody.getElementById('world');\n"
    "  made = [['world', L]];\n"
    // One object of each class, made as a page makes it.
    "  function make(name, f) { list.push(function () {\n"
    "    try { var o = f(); if (o && typeof o == 'object') made.push([name, o]); else DBOut('cannot make ' + name); }\n"
    "    catch (e) { DBOut('cannot make ' + name + ': ' + e); } }); }\n"
    "  make('game', function () { return L.initGame({type: 'sgame', unitmap: {w: 4, h: 4, cell_w: 1, cell_h: 1},\n"
    "    groups: [{move: [1], attack: [1]}], bullets: {group: 1, max_num: 4, types: [{name: 'shot', group: 0}]}}); });\n"
    "  ['map', 'icon', 'shape', 'key', 'fliper', 'div3x3', 'text', 'score', 'txt_score', 'cdicon', 'bar', 'num',\n"
    "    'time', 'listbox', 'menu_dock'].forEach(function (t) {\n"
    "    make('hud ' + t, function () { return L.addHudItem({type: t}); }); });\n"
    "  ['div', 'text', 'input', 'map', 'page'].forEach(function (t) { make('item ' + t, function () { return item(t); }); });\n"
    "  make('node', function () { return ZQX3DNode.createByCSS({}); });\n"
    "  make('mesh', function () { return ZQX3DNode.createByCSS({}).getMesh(1); });\n"
    "  make('mtl', function () { return ZQX3DNode.createByCSS({}).getMtl(1); });\n"
    "  make('tm', function () { return ZQX3DNode.createByCSS({}).addAdTMLast('tm'); });\n"
    "  make('mover', function () { return ZQX3DNode.createByCSS({}).addAdTMLast('move'); });\n"
    "  make('matrix', function () { return new ZQX3DMatrix(); });\n"
    "  make('sprite mesh', function () { L.getAniSpSys().addType({name: 'coin', w: 1, h: 1, frames: [[0, 1]]});\n"
    "    return ZQX3DNode.createByCSS({sprite: {type: 'coin', w: 1, h: 1}}).getMesh(0); });\n"
    "  make('audio item', function () { return new ZQXAudioItem(); });\n"
    "  make('sprite', function () { return new UISprite({}); });\n"
    "  make('sprite div', function () { return UIBody.addSprite(new UISprite({w: 4, h: 4, frames: [0]}), 1, 1); });\n"
    "  make('animation', function () { return startAni(item('div'), 1, 1, 100, null, null, 0); });\n"
    "  make('colide', function () { return UIColide.addColide(item('div'), 1, 0, 0); });\n"
    "  make('remote call', function () { return DWREngine; });\n"
    "  make('social request', function () { return SocialNet.request({method: 'm', params: {}}, function () {}); });\n"
    // The globals' holders and the global functions (the page's own left out).
    "  list.push(scan);\n"
    "  tasks.push.apply(tasks, list);\n"
    "}\n"
    "function scan() {\n"
    "  var found = {}, holders = [], list = [];\n"
    "  Object.getOwnPropertyNames(global).forEach(function (k) {\n"
    "    var d = Object.getOwnPropertyDescriptor(global, k);\n"
    "    if (!d || !('value' in d) || SKIP[k] || OWN.test(k)) return;\n"
    "    if (typeof d.value == 'function' && /^[a-z]/.test(k)) found[k] = d.value;\n"
    "    else if (d.value && typeof d.value == 'object' && d.value !== global) holders.push([k, d.value]);\n"
    "  });\n"
    "  functions = found;\n"
    "  made.concat(holders).forEach(function (e) { list.push(function () { add(e[0], e[1]); }); });\n"
    "  list.push(function () {\n"
    "    var more = [];\n"
    "    Object.keys(functions).forEach(function (k) {\n"
    "      var f = functions[k], n = Math.max(1, Math.min(f.length, 6));\n"
    "      for (var p = 0; p < n; ++p) for (var v = 0; v < VALUES.length; ++v) more.push(['the global', global, k, p, v]);\n"
    "    });\n"
    "    steps.push.apply(steps, more);\n"
    "  });\n"
    "  tasks.push.apply(tasks, list);\n"
    "}\n"
    "function methodsOf(o) {\n"
    "  var names = [];\n"
    "  for (var p = o; p && p !== Object.prototype && p !== Function.prototype && p !== Array.prototype;\n"
    "       p = Object.getPrototypeOf(p))\n"
    "    Object.getOwnPropertyNames(p).forEach(function (k) {\n"
    "      var d = Object.getOwnPropertyDescriptor(p, k);\n"
    "      if (!SKIP[k] && names.indexOf(k) < 0 && d && typeof d.value == 'function') names.push(k);\n"
    "    });\n"
    "  return names;\n"
    "}\n"
    // Every object an argument-free getter answers is swept too. A class is
    // counted as swept only once its steps are all added.
    "function add(name, o) {\n"
    // A class's objects share their prototype's methods; a holder of
    // plain methods (System, DWREngine) carries its own.
    "  var proto = Object.getPrototypeOf(o);\n"
    "  if (proto === Array.prototype) return;\n"
    "  var key = proto === Object.prototype || proto === null ? o : proto;\n"
    "  if (protos.indexOf(key) >= 0) return;\n"
    "  var more = [], list = [];\n"
    "  methodsOf(o).forEach(function (m) {\n"
    "    var f = o[m], n = Math.max(1, Math.min(typeof f.length == 'number' ? f.length : 0, 6));\n"
    "    for (var p = 0; p < n; ++p) for (var k = 0; k < VALUES.length; ++k) more.push([name, o, m, p, k]);\n"
    "    if (/^get[A-Z]/.test(m) && f.length == 0) {\n"
    "      var got; try { got = f.call(o); } catch (e) {}\n"
    "      if (got && typeof got == 'object') list.push(function () { add(name + '.' + m + '()', got); });\n"
    "    }\n"
    "  });\n"
    "  protos.push(key);\n"
    "  steps.push.apply(steps, more);\n"
    "  tasks.push.apply(tasks, list);\n"
    "}\n"

    // A timer runs one task, or calls until one is stopped (or for 50 ms);
    // the next one, set first, measures the stopped call and goes on.
    "function next() {\n"
    "  if (!tasks) begin();\n"
    "  if (pending) {\n"
    "    ++stopped;\n"
    "    if (Date.now() - pending[1] > LIMIT)\n"
    "      slow.push(pending[0] + ': ' + (Date.now() - pending[1]) + ' ms of ' + LIMIT);\n"
    "  }\n"
    "  pending = null;\n"
    "  if (!tasks.length && at == steps.length) {\n"
    "    DBOut('endless sweep done: ' + protos.length + ' prototypes, ' + calls + ' calls, ' + stopped +\n"
    "      ' stopped; slow: ' + slow.join('; '));\n"
    "    exitApp();\n"
    "    return;\n"
    "  }\n"
    "  setTimeout(1, function () { next(); });\n"
    // A task runs alone in its timer, under a limit of its own, and leaves
    // the list only once it is done: one stopped (a slow machine's make or
    // scan) is run again, up to three times, not lost with all it adds.
    "  if (tasks.length) {\n"
    "    var t = tasks[0];\n"
    "    t.runs = (t.runs || 0) + 1;\n"
    "    if (t.runs > 3) { DBOut('cannot make: a task stopped three times: ' + t); tasks.shift(); return; }\n"
    "    try { t(); } catch (e) { DBOut('cannot make: a task failed: ' + e); }\n"
    "    tasks.shift();\n"
    "    return;\n"
    "  }\n"
    "  for (var start = Date.now(); at < steps.length && Date.now() - start < 50;) {\n"
    "    var s = steps[at++], args = [];\n"
    "    for (var i = 0; i <= s[3]; ++i) args.push(i == s[3] ? VALUES[s[4]] : undefined);\n"
    "    if (s[3] == 0 && s[4] == 0) DBOut('sweeping ' + s[0] + '.' + s[2]);\n"
    "    pending = [s[0] + '.' + s[2] + ' with ' + NAMES[s[4]] + ' as argument ' + s[3], Date.now()];\n"
    "    ++calls;\n"
    "    try { s[1][s[2]].apply(s[1], args); } catch (e) {}\n"
    "    if (Date.now() - pending[1] > LIMIT)\n"
    "      slow.push(pending[0] + ': ' + (Date.now() - pending[1]) + ' ms of ' + LIMIT);\n"
    "    pending = null;\n"
    "  }\n"
    "}\n";

class UnendingValuesRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7", true,
                           "ScriptTimeLimit=\"" + std::to_string(kTimeLimitMs / 1000.0) + "\" ScriptMemoryLimit=\"" +
                               std::to_string(limits.scriptMemoryMiB) + "\"");
    }
    const SweepLimits limits;
    TempDir dir;
};

TEST_F(UnendingValuesRun, EveryMethodReturnsWithinTheLimitAndTheNextTimerRuns) {
    MakeDirs(dir / "bundle/res/res/t");
    // A reader that went on past the stop ran each of the list's 2,000
    // getters to the watchdog's next look (a quarter of the limit): 10 s of
    // the engine thread's CPU at this limit, in the frame of the stop. The
    // frames are held to the limit and what a stop may take past it; the
    // page's own wall clock only lists a call that never came back in half
    // a minute (a loaded machine stretched a stopped call past 5 s).
    dir.Write("bundle/res/res/t/sweep.zml",
              "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
              "  { type: '3dlayer', id: 'world', w: 320, h: 480, top_layer: true, camera: {} } ] } }</body>\n"
              "<script>\nvar LIMIT = " +
                  std::to_string(kTimeLimitMs + 30000 * SweepLimits::slow) + ";\n" + kUnendingSweepPage + "</script></html>\n");
    const int limitMs = static_cast<int>(std::chrono::milliseconds(limits.hangLimit).count()) * 2;
    Result r = RunZqx(dir, {"--headless", "--frame-cost", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "100000", "--entry", "dod://res/t/sweep.zml"},
                      nullptr, limitMs);
    const std::string end = SweepEnd(r.err, "sweeping ");
    EXPECT_EQ(r.status, 0) << end;
    EXPECT_FALSE(r.killed) << end;
    const size_t done = r.err.find("endless sweep done: ");
    ASSERT_NE(done, std::string::npos) << end;
    const std::string summary = r.err.substr(done, r.err.find('\n', done) - done);
    EXPECT_EQ(FrameCosts::StillSlow(summary.substr(summary.find("; slow: ") + 8), r), "")
        << FrameCosts::Slowdowns(r) << summary;
    const FrameCosts::Cost cost = FrameCosts::Largest(r.err);
    ASSERT_GE(cost.cpuMs, 0) << end;
    EXPECT_LT(cost.cpuMs, FrameCosts::Stretched(kTimeLimitMs + FrameCosts::kAfterStopMs, r))
        << FrameCosts::Slowdowns(r) << summary;
    // The sweep reached the classes a page makes, and their values were
    // read: many calls were stopped.
    int prototypes = 0, calls = 0, stopped = 0;
    ASSERT_EQ(std::sscanf(summary.c_str(), "endless sweep done: %d prototypes, %d calls, %d stopped", &prototypes,
                          &calls, &stopped),
              3)
        << summary;
    EXPECT_GT(prototypes, 50) << summary;
    std::printf("%s\n", summary.c_str()); // how much was swept, for the test log
    EXPECT_GT(stopped, 100) << summary;
    EXPECT_EQ(Occurrences(r.err, "cannot make "), 0u) << r.err.substr(0, 6000);
}

} // namespace
