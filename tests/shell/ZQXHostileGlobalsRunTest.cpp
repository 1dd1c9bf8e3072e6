// Hostile values through every global the real engine gives a page: a
// headless zqx run whose page calls each global function, and each method
// of each global object (System, Dialogs, audio, SocialNet, Screen, UIBody,
// WidgetUtil, the class objects and the rest), with the binding rules'
// hostile values (each number also as every element of an array) in each
// argument position in turn, a second of calls a frame.
// The global constructors are also called with new. Every call returns or
// raises an error the page catches; the run ends normally, with no call
// that took long and no script the watchdog had to stop (under the
// sanitizer build any overflow or bad conversion ends it with a report).
//
// The outcome depends on the sweep's work, not on the machine's speed: a
// run that swept a whole holder (the global functions: some 9 s of the
// engine thread's CPU under the sanitizer, against the watchdog's 10 s)
// was stopped on busy cores, so the sweep never went on and the run ended
// when its frames ran out. Runs now last a second of wall-clock time.
#include "FrameCosts.h"
#include "PlatformDebugLog.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZqxChild.h"

namespace {

// Calls the page never makes, with their reasons: they end the run or
// leave the page (the headless harness's UI tests sweep those).
const char* const kSweepPage =
    "var SKIP = {exitApp: 'ends the run', appExit: 'ends the run', switchApp: 'replaces the application',\n"
    "  appBack: 'leaves the application', shellExec: 'opens a program outside the engine'};\n"
    "var LEAVES = {openURL: 'loads another page in place of this one', postURL: 'posts for another page',\n"
    "  pageBack: 'goes back to the page before'};\n"
    // Social network dialogs block for a third of a second a call: the ones
    // that read no argument, or texts only, are not called again with values
    // they all read the same way.
    "var ONCE = {login: 'reads no argument'};\n"
    "var TEXTS = {publishFeed: 'reads texts only, anything else is the empty text'};\n"
    // What such a call takes is the dialog's time on the main thread (shown,
    // then closed with its animation), which a loaded machine stretches past
    // any bound: those calls are not timed.
    "var WAITS = {login: 1, askPermission: 1, publishFeed: 1};\n"
    "var LANGUAGE = ['undefined', 'globalThis', 'Boolean', 'JSON', 'Date', 'Math', 'Number', 'String', 'RegExp',\n"
    "  'Error', 'InternalError', 'AggregateError', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError',\n"
    "  'TypeError', 'URIError', 'ArrayBuffer', 'Int8Array', 'Uint8Array', 'Int16Array', 'Uint16Array',\n"
    "  'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array', 'Uint8ClampedArray', 'BigInt64Array',\n"
    "  'BigUint64Array', 'BigInt', 'Proxy', 'WeakMap', 'Map', 'Set', 'DataView', 'Symbol', 'Intl', 'Reflect',\n"
    "  'WeakSet', 'Promise', 'WebAssembly', 'NaN', 'Infinity', 'isNaN', 'isFinite', 'parseFloat', 'parseInt',\n"
    "  'escape', 'unescape', 'decodeURI', 'encodeURI', 'decodeURIComponent', 'encodeURIComponent', 'Function',\n"
    "  'Object', 'eval', 'Array', 'SharedArrayBuffer', 'Atomics', 'FinalizationRegistry', 'WeakRef', 'window',\n"
    "  'SKIP', 'LEAVES', 'ONCE', 'TEXTS', 'WAITS', 'LANGUAGE', 'VALUES', 'BIG', 'NAMES', 'LIMIT', 'BIG_LIMIT',\n"
    "  'holders', 'steps', 'at', 'calls', 'slow',\n"
    "  'swept', 'sweep', 'next'];\n"
    "var deepArray = [], deepObject = {};\n"
    "for (var i = 0; i < 1e5; ++i) { deepArray = [deepArray]; deepObject = {a: deepObject, x: 1}; }\n"
    "var VALUES = [2147483647, -2147483648, -1, 1e308, -1e308, NaN, Infinity, -0, 4294967296, 65536 * 65536 * 16,\n"
    "  'x'.repeat(1e6), deepArray, deepObject];\n"
    // A text of a million characters and the deep nests take their time
    // (each call copies the text, a path made of it, a request holding it).
    "var BIG = [false, false, false, false, false, false, false, false, false, false, true, true, true];\n"
    "var NAMES = ['2147483647', '-2147483648', '-1', '1e308', '-1e308', 'NaN', 'Infinity', '-0', '4294967296',\n"
    "  '65536*65536*16', 'a long text', 'a deep array', 'a deep object'];\n"
    "for (var i = 0; i < 10; ++i) {\n"
    "  var e = VALUES[i];\n"
    "  VALUES.push([e, e, e, e, e, e]);\n"
    "  NAMES.push('an array of six ' + NAMES[i]);\n"
    "}\n"
    "var holders = [], global = this;\n"
    "function methodsOf(h) {\n"
    "  var o = [];\n"
    "  for (var p = h; p && p !== Object.prototype && p !== Function.prototype; p = Object.getPrototypeOf(p))\n"
    "    Object.getOwnPropertyNames(p).forEach(function (k) {\n"
    "      var d = Object.getOwnPropertyDescriptor(p, k);\n"
    "      if (k != 'constructor' && !LEAVES[k] && o.indexOf(k) < 0 && typeof d.value == 'function') o.push(k);\n"
    "    });\n"
    "  return o;\n"
    "}\n"
    "var functions = [];\n"
    "Object.getOwnPropertyNames(global).forEach(function (k) {\n"
    "  if (LANGUAGE.indexOf(k) >= 0 || SKIP[k] || k == 'deepArray' || k == 'deepObject' || k == 'global'\n"
    "      || k == 'functions' || k == 'methodsOf') return;\n"
    "  var v = global[k];\n"
    "  if (typeof v == 'function') functions.push(k);\n"
    "  else if (v && typeof v == 'object') holders.push([k, v, methodsOf(v)]);\n"
    "});\n"
    "holders.push(['the global', global, functions]);\n"
    // The methods in sweep order, each with its holder.
    "var steps = [], swept = [];\n"
    "holders.forEach(function (h) {\n"
    "  swept.push(h[0]);\n"
    "  h[2].forEach(function (m) { steps.push([h, m]); });\n"
    "});\n"
    "var at = 0, calls = 0, slow = [];\n"

    "function sweep(h, m) {\n"
    "  var f = h[1][m];\n"
    "  var n = ONCE[m] ? 1 : Math.max(4, Math.min(typeof f.length == 'number' ? f.length : 0, 8));\n"
    "  for (var p = 0; p < n; ++p)\n"
    "    for (var k = 0; k < VALUES.length; ++k) {\n"
    "      if ((ONCE[m] && k > 0) || (TEXTS[m] && k > 0 && typeof VALUES[k] != 'string')) continue;\n"
    "      var args = [];\n"
    "      for (var i = 0; i < n; ++i) args.push(i == p ? VALUES[k] : 1);\n"
    "      var t = Date.now();\n"
    "      try { f.apply(h[1], args); } catch (e) {}\n"
    "      if (h[1] === global && /^[A-Z]/.test(m)) try { Reflect.construct(f, args); } catch (e) {}\n"
    "      var took = Date.now() - t, limit = BIG[k] ? BIG_LIMIT : LIMIT;\n"
    "      if (!WAITS[m] && took > limit)\n"
    "        slow.push(h[0] + '.' + m + ' with ' + NAMES[k] + ' as argument ' + p + ': ' + took + ' ms of '\n"
    "                  + limit);\n"
    "      ++calls;\n"
    "    }\n"
    "}\n"

    // A script run sweeps methods for a second, then the next frame goes
    // on: a run's CPU time stays far below the watchdog's limit however
    // slow the machine (the wall clock runs at least as fast as the CPU
    // time), where a run sweeping a whole holder came near it.
    "function next() {\n"
    "  if (at == steps.length) {\n"
    "    DBOut('hostile sweep done ' + swept.join(' ') + ' ; slow: ' + slow.join('; '));\n"
    "    exitApp();\n"
    "    return;\n"
    "  }\n"
    // The next run is set once this one is over: the calls clear timers
    // by hostile numbers.
    "  for (var start = Date.now(); at < steps.length && Date.now() - start < 1000;) {\n"
    "    var h = steps[at][0], m = steps[at++][1];\n"
    "    DBOut('sweeping ' + h[0] + '.' + m);\n"
    "    sweep(h, m);\n"
    "  }\n"
    "  setTimeout(1, next);\n"
    "}\n"
    "next();\n";

class HostileGlobalsRun : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureBundle(dir, "7", true, "ScriptMemoryLimit=\"" + std::to_string(limits.scriptMemoryMiB) + "\"");
    }
    const SweepLimits limits;
    TempDir dir;
};

TEST_F(HostileGlobalsRun, EveryGlobalTakesHostileValuesAndTheRunEndsNormally) {
    MakeDirs(dir / "bundle/res/res/t");
    // The binding rules' bounds: a call with a number may take 2 s, one
    // with a big value 10 s (eight times as long under the sanitizer).
    dir.Write("bundle/res/res/t/sweep.zml",
              std::string("<html><body>{}</body>\n<script>\n") + "var LIMIT = " +
                  std::to_string(limits.callLimit.count()) + ", BIG_LIMIT = " +
                  std::to_string(limits.bigLimit.count()) + ";\n" + kSweepPage + "</script></html>\n");
    // The whole sweep may take as long as one hung call (a loaded machine
    // running the sanitizer build stretched it past two minutes). The page
    // ends the run when its work is done; a frame takes a run of a second
    // or more, so the frames end only a sweep that stopped going on.
    const int limitMs = static_cast<int>(std::chrono::milliseconds(limits.hangLimit).count());
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "2000", "--entry", "dod://res/t/sweep.zml"},
                      nullptr, limitMs);
    // Where a sweep ended or stalled: from the last method it began (and
    // what stopped it).
    const std::string end = SweepEnd(r.err, "ch6: sweeping ");
    EXPECT_EQ(r.status, 0) << end;
    const size_t done = r.err.find("hostile sweep done ");
    ASSERT_NE(done, std::string::npos) << end;
    const std::string summary = r.err.substr(done, r.err.find('\n', done) - done);
    for (const char* holder : {"System", "Dialogs", "audio", "SocialNet", "Screen", "UIBody", "WidgetUtil",
                               "the global"})
        EXPECT_NE(summary.find(std::string(" ") + holder + " "), std::string::npos) << holder << "\n" << summary;
    EXPECT_NE(summary.find("; slow: "), std::string::npos);
    EXPECT_EQ(FrameCosts::StillSlow(summary.substr(summary.find("; slow: ") + 8), r), "")
        << FrameCosts::Slowdowns(r) << summary;
    // A stopped run is shown from the step it stopped in.
    const size_t stopped = r.err.find("stopped");
    const size_t step = r.err.rfind("sweeping ", stopped);
    EXPECT_EQ(stopped, std::string::npos) << r.err.substr(step == std::string::npos ? 0 : step, 4000);
    // A text of a million characters does not make a log line of a
    // megabyte: lines are cut (the engine's complaints quote a page's values
    // cut shorter still).
    size_t longest = 0, longestAt = 0;
    for (size_t at = 0; at < r.err.size();) {
        const size_t end = std::min(r.err.find('\n', at), r.err.size());
        if (end - at > longest) longest = end - at, longestAt = at;
        at = end + 1;
    }
    EXPECT_LT(longest, PlatformDebugLog::kMostBytes + 200) << r.err.substr(longestAt, 400);
}

} // namespace
