// Values that ruin the call reading them, through every method of every
// script class a page reaches, in the real engine run headless (the
// sanitizer build checks every free). The page makes one object of each
// class the way a page makes it (its constructor or factory), each in a
// fresh 3D layer (and world), and calls every method its prototype chain
// carries with, in each argument position in turn, a Proxy whose every
// trap, and whose valueOf, toString and Symbol.toPrimitive, takes the
// object out of its father, its layer and its world, empties its tables
// (types, items, points), frees the world,
// removes the layer and replaces the page's items; once as a function and
// once as an array, the other arguments 1 or a second object of the class
// in the same layer and world (a native given as an argument, which the
// ruin takes away too). Then, in every place the call leaves unconverted,
// a native of each other family a ruin can free during a call, and one of
// the other classes a page makes or holds in turn (each made by its maker
// in a place of its own), while the ruin of that place, in a place the call
// converts, strips what the native was made from of its adjusters, tables
// and children, empties its layer's types and takes it out of its layer and
// world, freeing every kind of sub-object under the call while the call's
// own object stays whole. Every class a page can make is given so.
// Every call returns or raises an error the page catches, and the engine
// runs on to the page's last timer.
//
// Methods are found on the objects, so a method added later is swept
// without being named; every class the engine binds (the bound-class
// list) is either made here, or is a global object swept as one, or is
// named below with why no page calls its methods.
#include <iostream>
#include <set>
#include <string>

#include "FrameCosts.h"
#include "ScriptClassMakers.h"
#include "ShellFakes.h"
#include "SweepLimits.h"
#include "ZQXJSBinding.h"
#include "ZqxChild.h"

namespace {

// Classes no page makes an object of, so none is given as an argument:
// what the engine makes only while its callback runs, and bases.
const std::set<std::string> kNotMade = {
    "Payment",   // a store's result, made only when a purchase ends
    "DWRGlobal", // the scope a remote call's reply runs in, made only for a server's reply
    // Bases whose methods every kind made here carries on its prototype
    // chain, where the sweep finds them.
    "ZQX3DGameUnit",
    "ZQXSGameUnit",
    "ZQXHudTexItem",
};
// Classes made whose objects carry no methods a page calls on them.
const std::set<std::string> kNoMethods = {
    "Global",           // the page's global: its functions are swept as the globals
    "SocialNetRequest", // a handle (cancelRequest compares it)
};

const char* const kSweepPage =
    // What a sweep never calls: the calls that end the run or leave the page.
    "var SKIP = {exitApp: 1, appExit: 1, switchApp: 1, appBack: 1, shellExec: 1, openURL: 1, postURL: 1,\n"
    "  pageBack: 1, login: 1, publishFeed: 1, constructor: 1};\n"
    "function placed(c) { ++layers; c.l.onFree = function () { ++freedLayers; }; }\n";

// The sweep's steps, after the makers.
const char* const kSweepSteps =
    // A social request's handle, which the shared makers leave out.
    "MAKERS.push(['SocialNetRequest', function (c) { return SocialNet.request({method: 'ruin', params: {}}); }]);\n"
    // Takes the object out of everything that holds it, frees its world,
    // removes its layer and replaces the page's items: once a call.
    "function ruin(c) {\n"
    "  if (c.ruined) return;\n"
    "  c.ruined = true;\n"
    "  ++ruins;\n"
    "  c.objs.forEach(function (o) {\n"
    "    try { var f = o.getFather && o.getFather(); if (f) { if (f.freeSprite) f.freeSprite(o); "
    "f.removeChild(o); } }\n"
    "    catch (e) {}\n"
    "    try { c.l.removeHudItem(o); } catch (e) {}\n"
    "    try { c.l.removeNode(o); } catch (e) {}\n"
    "    try { if (c.g && o !== c.g) c.g.removeUnit(o); } catch (e) {}\n"
    "    ['stop', 'abort', 'cancel', 'free', 'close'].forEach(function (k) {\n"
    "      try { if (typeof o[k] == 'function') o[k](); } catch (e) {} });\n"
    // Tables the object keeps (its types, items, points) emptied under it.
    "    ['clearTypes', 'clearItems', 'clearPoints', 'reset'].forEach(function (k) {\n"
    "      try { if (typeof o[k] == 'function') o[k]({}); } catch (e) {} });\n"
    "  });\n"
    // What the objects were made from (the node of an adjuster, a mesh or a
    // material, the HUD item of an icon's adjuster) loses its adjusters and
    // children and leaves its layer: every kind of sub-object is freed.
    "  c.owners.forEach(function (o) {\n"
    "    [['getFirstAdTM', 'removeAdTM'], ['getFirstUVAdTM', 'removeUVAdTM'], ['firstChild', "
    "'removeChild'],\n"
    "     ['getFirstChild', 'removeChild']].forEach(function (p) {\n"
    "      try { for (var s, n = 0; typeof o[p[0]] == 'function' && (s = o[p[0]]()) && n < 16; ++n) "
    "o[p[1]](s); }\n"
    "      catch (e) {} });\n"
    "    ['removeAllChild', 'clearItems', 'clearPoints'].forEach(function (k) {\n"
    "      try { if (typeof o[k] == 'function') o[k](); } catch (e) {} });\n"
    "    try { c.l.removeNode(o); } catch (e) {}\n"
    // The page drops the creation reference of the nodes it made.
    "    try { if (o instanceof ZQX3DNode) o.release(); } catch (e) {}\n"
    "    try { c.l.removeHudItem(o); } catch (e) {}\n"
    "    try { if (c.g) c.g.removeUnit(o); } catch (e) {}\n"
    "  });\n"
    // The layer's sprite and particle types go, those of the objects'
    // meshes among them; the nodes' materials went with the nodes.
    "  ['getAniSpSys', 'getParticleSys', 'getSparks'].forEach(function (k) {\n"
    "    try { var t = c.l[k](); if (t && typeof t.clearTypes == 'function') t.clearTypes(); }\n"
    "    catch (e) {} });\n"
    "  try { c.l.freeGame(); } catch (e) {}\n"
    // The place of natives given to another object's call goes alone: that
    // object stays whole and goes on with what its arguments were.
    "  if (c.alone) try { UIBody.removeChild(c.l); UIBody.removeChild(c.d); } catch (e) {}\n"
    "  else try {\n"
    "    for (var k = UIBody.getFirstChild(); k; k = UIBody.getFirstChild()) UIBody.removeChild(k);\n"
    "    UIBody.appendChild(createItemByType('div'));\n"
    "  } catch (e) {}\n"
    "  c.g = c.l = c.d = null;\n"
    "}\n"
    // A value whose every trap ruins the call's object first.
    // With text given, a conversion to text answers it (a kind the engine
    // makes, so that a factory of kinds goes on to use its other arguments).
    "function ruining(c, target, text) {\n"
    "  function hit() { ruin(c); }\n"
    "  return new Proxy(target, {\n"
    "    get: function (t, k) {\n"
    "      hit();\n"
    "      if (k === Symbol.toPrimitive) return function (hint) { hit(); return text && hint == 'string' ? "
    "text : 1; };\n"
    "      if (k === 'valueOf') return function () { hit(); return 1; };\n"
    "      if (k === 'toString') return function () { hit(); return 'x'; };\n"
    "      if (k === 'length') return 2;\n"
    "      if (k === 'then' || typeof k == 'symbol') return undefined;\n"
    "      return 1;\n"
    "    },\n"
    "    has: function (t, k) { hit(); return true; },\n"
    "    ownKeys: function (t) { hit(); return Reflect.ownKeys(t); },\n"
    "    getOwnPropertyDescriptor: function (t, k) { hit(); return Reflect.getOwnPropertyDescriptor(t, k); "
    "},\n"
    "    set: function (t, k, v) { hit(); return true; },\n"
    "    defineProperty: function (t, k, d) { hit(); return false; },\n"
    "    deleteProperty: function (t, k) { hit(); return true; },\n"
    "    getPrototypeOf: function (t) { hit(); return Reflect.getPrototypeOf(t); },\n"
    "    apply: function (t, self, args) { hit(); return 1; },\n"
    "    construct: function (t, args) { hit(); return {}; }\n"
    "  });\n"
    "}\n"
    "function methodsOf(h) {\n"
    "  var o = [];\n"
    "  for (var p = h; p && p !== Object.prototype && p !== Function.prototype; p = "
    "Object.getPrototypeOf(p))\n"
    "    Object.getOwnPropertyNames(p).forEach(function (k) {\n"
    "      var d = Object.getOwnPropertyDescriptor(p, k);\n"
    "      if (!SKIP[k] && o.indexOf(k) < 0 && typeof d.value == 'function') o.push(k);\n"
    "    });\n"
    "  return o;\n"
    "}\n"

    // The steps: each class's methods, then each global object's.
    "var steps = [], made = [], ruins = 0, calls = 0, slow = [], global = this, layers = 0, freedLayers = "
    "0;\n"
    "var nativeCalls = 0, GLOBALS = [['Global', function () { return global; }]];\n"
    "MAKERS.forEach(function (m) {\n"
    "  var c = place(), o = null;\n"
    "  try { o = m[1](c); } catch (e) { DBOut('ruin sweep: no ' + m[0] + ': ' + e); return; }\n"
    "  if (!o || typeof o != 'object') { DBOut('ruin sweep: no ' + m[0]); return; }\n"
    "  made.push(m[0]);\n"
    "  methodsOf(m[2] || o).forEach(function (k) { steps.push([m, k]); });\n"
    "});\n"
    "var HOLDERS = [];\n"
    "Object.getOwnPropertyNames(global).forEach(function (k) {\n"
    "  var v = global[k];\n"
    "  if (v && typeof v == 'object' && v !== global && /^[A-Z]|^audio$|^dwr$|^zqxEngine$/.test(k)\n"
    "      && !/^(JSON|Math|Intl|Reflect|Atomics|WebAssembly|SKIP|WORLD|USER|MAKERS|HOLDERS)$/.test(k)\n"
    "      && !/^(FREEABLE|NATIVES|GLOBALS|OTHERS|POOLS)$/.test(k)) {\n"
    "    made.push(k);\n"
    "    var g = [k, function () { return v; }];\n"
    "    GLOBALS.push(g);\n"
    "    methodsOf(v).forEach(function (m) { steps.push([g, m]); });\n"
    "    if (k == 'dwr') {\n"
    "      var e = ['dwr.engine', function () { return v.engine; }];\n"
    "      GLOBALS.push(e);\n"
    "      methodsOf(v.engine).forEach(function (m) { steps.push([e, m]); });\n"
    "    }\n"
    "  }\n"
    "});\n"
    "var OWN = ['place', 'placed', 'world', 'own', 'node', 'item', 'hud', 'unit', 'ruin', 'ruining', "
    "'methodsOf',\n"
    "  'sweep', 'converted', 'nativeSteps', 'sweepNatives',\n"
    "  'next', 'eval', 'Function', 'Proxy'];\n"
    "Object.getOwnPropertyNames(global).forEach(function (k) {\n"
    "  if (!SKIP[k] && OWN.indexOf(k) < 0 && typeof global[k] == 'function' && /^[a-z]/.test(k)\n"
    "      && !/^(is|parse|escape|unescape|decodeURI|encodeURI)/.test(k))\n"
    "    steps.push([['the global', function () { return global; }], k]);\n"
    "});\n"

    "DBOut('ruin sweep made: ' + made.join(' ') + ' ;');\n"
    "var at = 0;\n"
    "function sweep(m, k) {\n"
    "  for (var p = 0; p < 4; ++p)\n"
    "    for (var v = 0; v < 4; ++v) {\n"
    "      var c = place(), o;\n"
    "      try { o = m[1](c); } catch (e) { continue; }\n"
    "      if (!o) continue;\n"
    "      var holder = m[2] || o, f = holder[k];\n"
    "      if (typeof f != 'function') continue;\n"
    // A second object of the class, in the same layer and world, stands in
    // the other places: a native given as an argument.
    "      var other = 1;\n"
    "      if (v & 2) try { other = m[1](c) || 1; } catch (e) {}\n"
    "      c.objs = [o, other];\n"
    "      var args = [other, other, other, other];\n"
    "      args[p] = ruining(c, v & 1 ? [] : function () {});\n"
    "      var t = Date.now();\n"
    "      try { f.apply(o, args); } catch (e) {}\n"
    "      try { UIBody.removeChild(c.at.d); UIBody.removeChild(c.at.l); } catch (e) {}\n"
    "      if (Date.now() - t > LIMIT)\n"
    "        slow.push(m[0] + '.' + k + ' with argument ' + p + ': ' + (Date.now() - t) + ' ms of '\n"
    "                  + LIMIT);\n"
    "      ++calls;\n"
    "    }\n"
    "}\n"
    // Natives of every other class, made by their makers in a place of
    // their own, stand in every place the call does not convert (a
    // recording value finds which it converts) while the ruin of their
    // place, in one it converts, frees them and what they were made from;
    // the call's object stays whole, so the call goes on to use them.
    "function converted(m, k) {\n"
    "  var c = place(), o, seen = [];\n"
    "  try { o = m[1](c); } catch (e) {}\n"
    "  var holder = m[2] || o;\n"
    "  if (o && typeof holder[k] == 'function') {\n"
    "    var args = [0, 1, 2, 3].map(function (i) {\n"
    "      function see() { seen[i] = true; }\n"
    "      return new Proxy(function () {}, {\n"
    "        get: function (t, key) { see(); if (key === 'length') return 2;\n"
    "          if (key === Symbol.toPrimitive || key === 'valueOf') return function () { return 1; };\n"
    "          return key === 'then' || typeof key == 'symbol' ? undefined : 1; },\n"
    "        has: function () { see(); return true; },\n"
    "        ownKeys: function (t) { see(); return Reflect.ownKeys(t); },\n"
    "        apply: function () { see(); return 1; }\n"
    "      });\n"
    "    });\n"
    "    try { holder[k].apply(o, args); } catch (e) {}\n"
    "  }\n"
    "  try { UIBody.removeChild(c.at.d); UIBody.removeChild(c.at.l); } catch (e) {}\n"
    "  return seen;\n"
    "}\n"
    // The natives a ruin can free while a call runs, one class a family (a
    // family shares its reader): a node and a node's part, adjusters, sprite
    // meshes, HUD items, a collision record, a world and a world's part, a
    // unit and a unit's part; and a sound item, whose object a collection
    // under the call moves (audio.playItem read it through a stale
    // pointer). Objects that own their native (matrices, sprites, requests,
    // files) live while the argument does, and UI items and a layer's parts
    // go at the next update, after the call.
    "var FREEABLE = ['ZQX3DNode', 'ZQX3DMtl', 'ZQXTMAdjuster', 'ZQXTMMover', 'ZQX3DSpMesh', 'ZQXHudIcon',\n"
    "  'UIColide', 'ZQXS3DGame', 'ZQXBullets', 'ZQXSGStaticUnit', 'ZQXWeapon', 'ZQXAudioItem'];\n"
    "var NATIVES = MAKERS.filter(function (n) { return FREEABLE.indexOf(n[0]) >= 0; });\n"
    // Every other class a page makes, and the global objects (the engine's
    // singletons and the classes' prototypes, given but never ruined), a few
    // a call in turn besides those, so that each is given across the sweep
    // without multiplying its calls.
    "var OTHERS = MAKERS.filter(function (n) { return FREEABLE.indexOf(n[0]) < 0; }).concat(GLOBALS);\n"
    "var given = {};\n"
    // Each list, its turn and how many a call: the others, and every class
    // (for calls no ruin reaches, the most of them getters).
    "var POOLS = [[OTHERS, 0, 4], [NATIVES.concat(OTHERS), 0, 2]];\n"
    // The ruin stands in the first place the call converts: a native read
    // before it, in argument order or in the reverse order a compiler may
    // evaluate a call's arguments in, is freed under the call; and in the
    // last, when a native's place lies between them (read after the first
    // conversion, before the last). A call that converts none (a remover, an
    // adder) is given a few natives of every class in turn all the same, and
    // their place goes after it.
    "function nativeSteps(m, k) {\n"
    "  var seen = converted(m, k), open = [0, 1, 2, 3].filter(function (q) { return !seen[q]; });\n"
    "  var conv = [0, 1, 2, 3].filter(function (p) { return seen[p]; });\n"
    "  if (!open.length) return [];\n"
    "  if (!conv.length) return [[m, k, -1, open]];\n"
    "  var first = conv[0], last = conv[conv.length - 1], ps = [first];\n"
    "  if (open.some(function (q) { return q > first && q < last; })) ps.push(last);\n"
    "  return ps.map(function (p) { return [m, k, p, open]; });\n"
    "}\n"
    "function sweepNatives(m, k, p, open) {\n"
    "  var c = place(), o;\n"
    "  try { o = m[1](c); } catch (e) { return; }\n"
    "  var holder = m[2] || o, others = [], pool = POOLS[p < 0 ? 1 : 0];\n"
    "  while (others.length < pool[2]) {\n"
    "    var n = pool[0][pool[1]++ % pool[0].length];\n"
    "    if (n !== m) others.push(n);\n"
    "  }\n"
    "  DBOut('ruining ' + m[0] + '.' + k + ' with natives freed by argument ' + p + ', among them '\n"
    "    + others.map(function (n) { return n[0]; }).join(' '));\n"
    "  if (o && typeof holder[k] == 'function')\n"
    "    (p < 0 ? others : NATIVES.concat(others)).forEach(function (n) {\n"
    "      if (n === m) return;\n"
    "      var d = place(), native;\n"
    "      try { native = n[1](d); } catch (e) {}\n"
    "      if (native && typeof native == 'object') {\n"
    "        d.objs = GLOBALS.indexOf(n) < 0 ? [native] : [];\n"
    "        d.alone = true;\n"
    "        var args = [1, 1, 1, 1];\n"
    "        open.forEach(function (q) { args[q] = native; });\n"
    "        if (p >= 0) args[p] = ruining(d, function () {}, 'tm');\n"
    "        var t = Date.now();\n"
    "        try { holder[k].apply(o, args); } catch (e) {}\n"
    "        if (Date.now() - t > LIMIT)\n"
    "          slow.push(m[0] + '.' + k + ' with a ' + n[0] + ' freed by ' + p + ': ' + (Date.now() - t)\n"
    "                    + ' ms of ' + LIMIT);\n"
    "        ruin(d);\n"
    "        var g = (GLOBALS.indexOf(n) < 0 ? '' : 'global.') + n[0];\n"
    "        given[g] = (given[g] || 0) + 1;\n"
    "        ++calls;\n"
    "        ++nativeCalls;\n"
    "      }\n"
    "      try { UIBody.removeChild(d.at.d); UIBody.removeChild(d.at.l); } catch (e) {}\n"
    "    });\n"
    "  try { UIBody.removeChild(c.at.d); UIBody.removeChild(c.at.l); } catch (e) {}\n"
    "}\n"
    // A script run sweeps for a second or 50 calls, then the next frame
    // goes on: the watchdog never stops a run, and the layers each call
    // made are freed (a removed item goes at the next update).
    "function next() {\n"
    "  if (at == steps.length) {\n"
    "    DBOut('ruin sweep natives given: ' + Object.keys(given).map(function (n) { return n + ':' + "
    "given[n]; })\n"
    "      .join(' ') + ' ;');\n"
    "    DBOut('ruin sweep done: ' + calls + ' calls (' + nativeCalls + ' with natives of '\n"
    "      + Object.keys(given).length + ' other classes), '\n"
    "      + ruins + ' ruined, ' + layers + ' layers made, ' + freedLayers + ' freed; slow: '\n"
    "      + slow.join('; '));\n"
    "    setTimeout(100, function () { DBOut('the engine ' + 'runs on'); exitApp(); });\n"
    "    return;\n"
    "  }\n"
    "  for (var start = Date.now(), first = calls; at < steps.length && Date.now() - start < 1000\n"
    "       && calls - first < 50;) {\n"
    "    var step = steps[at++], m = step[0], k = step[1];\n"
    "    if (step.length > 2) {\n"
    "      sweepNatives(m, k, step[2], step[3]);\n"
    "      continue;\n"
    "    }\n"
    "    DBOut('ruining ' + m[0] + '.' + k + ' (layers ' + layers + ', freed ' + freedLayers + ')');\n"
    "    sweep(m, k);\n"
    "    Array.prototype.splice.apply(steps, [at, 0].concat(nativeSteps(m, k)));\n"
    "  }\n"
    "  setTimeout(1, next);\n"
    "}\n"
    "next();\n";

class RuiningValuesRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals sweep's memory: the sweep's many request threads once
        // took it past 1 GiB of heaps mapped but never touched.
        WriteFixtureBundle(dir, "7", true,
                           "ScriptMemoryLimit=\"" + std::to_string(limits.scriptMemoryMiB) + "\"");
        MakeDirs(dir / "bundle/res/res/t");
    }
    const SweepLimits limits;
    TempDir dir;
};

TEST_F(RuiningValuesRun, EveryMethodOfEveryClassOutlivesValuesThatRuinIt) {
    dir.Write("bundle/res/res/t/ruin.zml", std::string("<html><body>{}</body>\n<script>\nvar LIMIT = ") +
                                               std::to_string(limits.callLimit.count()) + ";\n" + kSweepPage +
                                               kClassMakers + kSweepSteps + "</script></html>\n");
    // Twice a sweep's bound: the calls with natives of other classes add a
    // third to the classes' own.
    const int limitMs = 2 * static_cast<int>(std::chrono::milliseconds(limits.hangLimit).count());
    Result r = RunZqx(dir,
                      {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                       "--frames", "20000", "--entry", "dod://res/t/ruin.zml"},
                      nullptr, limitMs);
    // Where a sweep ended: from the last method it began.
    const std::string end = SweepEnd(r.err, "ch6: ruining ");
    EXPECT_EQ(r.status, 0) << end;
    EXPECT_NE(r.err.find("the engine runs on"), std::string::npos) << end;
    const size_t done = r.err.find("ruin sweep done: ");
    ASSERT_NE(done, std::string::npos) << end;
    const std::string summary = r.err.substr(done, r.err.find('\n', done) - done);
    std::cout << summary.substr(0, summary.find("; slow: ")) << "\n"; // the sweep's size, for the run's log
    EXPECT_EQ(FrameCosts::StillSlow(summary.substr(summary.find("; slow: ") + 8), r), "")
        << FrameCosts::Slowdowns(r) << summary;
    EXPECT_EQ(r.err.find("ruin sweep: no "), std::string::npos)
        << r.err.substr(r.err.find("ruin sweep: no "), 200);
    // Every class the engine binds was made (or is a global object).
    const size_t madeAt = r.err.find("ruin sweep made: ");
    ASSERT_NE(madeAt, std::string::npos) << end;
    const std::string made = " " + r.err.substr(madeAt + 17, r.err.find(" ;", madeAt) - madeAt - 17) + " ";
    for (int i = 0; i < zqxJSBoundClassCount(); ++i) {
        const std::string name = zqxJSBoundClassAt(i).clasp->name;
        if (kNotMade.count(name) || kNoMethods.count(name)) continue;
        EXPECT_NE(made.find(" " + name + " "), std::string::npos) << name << " is never swept:" << made;
    }
    // Every class a page makes was given as a native to calls of other
    // classes, and every other as a global object.
    const size_t givenAt = r.err.find("ruin sweep natives given: ");
    ASSERT_NE(givenAt, std::string::npos) << end;
    const std::string given =
        " " + r.err.substr(givenAt + 26, r.err.find(" ;", givenAt) - givenAt - 26) + " ";
    std::cout << "natives given, by class: " << given << "\n";
    for (int i = 0; i < zqxJSBoundClassCount(); ++i) {
        const std::string name = zqxJSBoundClassAt(i).clasp->name;
        if (kNotMade.count(name)) continue;
        EXPECT_TRUE(given.find(" " + name + ":") != std::string::npos ||
                    given.find(" global." + name + ":") != std::string::npos)
            << name << " is never given:" << given;
    }
    const std::string stopped = "stopped";
    EXPECT_EQ(r.err.find(stopped), std::string::npos)
        << r.err.substr(r.err.rfind("ruining ", r.err.find(stopped)), 4000);
}

// A native given as an argument and freed by the conversion of another
// argument while the call reads it: the call holds it, so nothing freed is
// read (the sanitizer build and valgrind see a use after free otherwise).
// Each case's script sees place() (a fresh 3D layer), node(l) (a node in
// it) and hud(l, type); it ends with the value its check expects true.
struct FreedArgumentCase {
    const char* name;
    const char* script;
};
const FreedArgumentCase kFreedArguments[] = {
    {"the node's insertAdTM",
     "var l = place(), n = node(l), b = n.addAdTMLast('tm');\n"
     "var r = n.insertAdTM({ toString: function () { n.removeAdTM(b); return 'tm'; } }, b);\n"
     "r && n.getFirstAdTM() === r"},
    {"the HUD's insertAdTM",
     "var l = place(), h = hud(l, 'icon'), b = h.addAdTMLast('tm');\n"
     "h.insertAdTM({ toString: function () { h.removeAdTM(b); return 'tm'; } }, b) === null"},
    {"the icon's insertUVAdTM",
     "var l = place(), h = hud(l, 'icon'), b = h.addUVAdTMLast('tm');\n"
     "h.insertUVAdTM({ toString: function () { h.removeUVAdTM(b); return 'tm'; } }, b) === null"},
    {"the camera's attachTo",
     "var l = place(), n = node(l);\n"
     "l.getCamera().attachTo(n, { valueOf: function () { l.removeNode(n); return 1; } }, 0) === 0"},
    {"the HUD's setAnchorNode",
     "var l = place(), n = node(l), h = hud(l, 'icon');\n"
     "h.setAnchorNode(n, { length: 3, get 0() { l.removeNode(n); return 1; }, 1: 1, 2: 1 }) === undefined"},
    {"the mover's setUpdate",
     "var l = place(), m = node(l).addAdTMLast('move');\n"
     "m.setUpdate({ valueOf: function () { UIBody.removeChild(l); return 1; } }, l) === undefined"},
    {"the world's showHiddenUnit",
     "var l = place(), g = l.initGame({type: 'sgame', unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, "
     "cell_h: 4}});\n"
     "var u = g.addHiddenUnit({type: 'static'}, 1);\n"
     "g.showHiddenUnit(u, { valueOf: function () { g.removeHiddenUnit(u); return 1; } }) === 0"},
    // A conversion that collects the nursery moves a sound item made just
    // before: the item is read from the arguments after it.
    {"the audio's playItem",
     "var a = new ZQXAudioItem(), big = { valueOf: function () { for (var i = 0, x = []; i < 300000; ++i) "
     "x.push({i: i}); return 1; } };\n"
     "audio.playItem(a, big) === -1 && audio.playItemEx(a, {volume: big}) === null"},
};

TEST_F(RuiningValuesRun, ANativeArgumentFreedByAnotherArgumentIsHeldForTheCall) {
    std::string page =
        "<html><body>{}</body>\n<script>\n"
        "function place() { var l = createItemByType('3dlayer'); UIBody.appendChild(l); return l; }\n"
        "function node(l) { var n = ZQX3DNode.createByCSS({}); l.addNode(n); return n; }\n"
        "function hud(l, type) { return l.addHudItem({type: type}); }\n"
        "var CASES = [\n";
    for (const FreedArgumentCase& c : kFreedArguments) {
        const std::string script = c.script;
        const size_t last = script.rfind('\n');
        page += std::string("  [\"") + c.name + "\", function () {\n" + script.substr(0, last + 1) +
                "return " + script.substr(last + 1) + ";\n  }],\n";
    }
    page += "];\n"
            "CASES.forEach(function (c) {\n"
            "  DBOut('freeing ' + c[0]);\n"
            "  try { DBOut('case ' + c[0] + ': ' + (c[1]() ? 'held' : 'wrong')); } catch (e) { DBOut('case ' "
            "+ c[0] + ': ' + e); }\n"
            "});\n"
            "setTimeout(100, function () { DBOut('the engine ' + 'runs on'); exitApp(); });\n"
            "</script></html>\n";
    dir.Write("bundle/res/res/t/freed.zml", page);
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio",
                            "none", "--frames", "200", "--entry", "dod://res/t/freed.zml"});
    const std::string end = SweepEnd(r.err, "ch6: freeing ");
    EXPECT_EQ(r.status, 0) << end;
    EXPECT_NE(r.err.find("the engine runs on"), std::string::npos) << end;
    for (const FreedArgumentCase& c : kFreedArguments)
        EXPECT_NE(r.err.find(std::string("case ") + c.name + ": held"), std::string::npos) << c.name << "\n"
                                                                                           << end;
}

} // namespace
