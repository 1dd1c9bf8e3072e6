// The page fuzzer's library (fuzz/page_script.cpp): what a generated page
// calls. The page's body holds the 3D layer "world" in the 3D division
// "box" and a second 3D division "spare"; the harness defines CLASSES, the
// names of every script class the engine binds. Objects made or answered
// are kept in O, so later steps give them as arguments, call them after
// their container is gone and link them to each other.
var O = [], PLACE = null, MADE = {}, PROTO_METHODS = [];
var WORLD_LAYER = UIBody.getElementById('world');
// What no step calls: the calls that end the run, leave for the network or
// block on a dialog.
var SKIP = { exitApp: 1, appExit: 1, switchApp: 1, appBack: 1, shellExec: 1, openURL: 1, postURL: 1,
  pageBack: 1, login: 1, publishFeed: 1, constructor: 1, asyncInputLine: 1, asyncInputMemo: 1,
  alert: 1, prompt: 1, confirm: 1, getText: 1, getPassword: 1, takePhoto: 1, openFile: 1 };

// Descriptions, made anew for each use: a reader deletes the keys it took.
var MODEL = 'res://cube.j3d', TEX = 'res://t.png';
function WORLD() {
  return { type: 'sgame', unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 },
    groups: [{ move: [1], attack: [1] }],
    bullets: { group: 1, max_num: 4, types: [{ name: 'shot', speed: 0.5, life: 20, size: 0.1 }] },
    lines: { grid_w: 8, grid_h: 8, cell_w: 1, cell_h: 1, polys: [{ id: 5, name: 'wall', flags: 128,
      points: [{ pos: [2, 2, 0] }, { pos: [4, 2, 0] }, { pos: [4, 4, 0] }] }] } };
}
function USER() {
  return { type: 'user', map_kind: 'active', size: 0.3, engine: { gears: [{}] }, ammos: [{ name: 'shell' }],
    weapons: [{ name: 'gun', ammo: 'shell', bullet: 'shot' }], jsn_node: { items: [{ url: MODEL }] } };
}
var DESCS = [
  function () { return { type: 'shape', w: 20, h: 20 }; },
  function () { return { type: 'icon', w: 20, h: 20, tex: TEX }; },
  function () { return { type: 'ai', map_kind: 'active', size: 0.3, jsn_node: { items: [{ url: MODEL }] } }; },
  USER,
  WORLD,
  function () { return { url: MODEL, id: 1, flags: 1 }; },
  function () { return [{ type: 'div', w: 10, h: 10 }, { type: 'text', text: 'x' }]; },
  function () { return { type: '3dlayer', w: 32, h: 32, frame_update: 1 }; },
  function () { return { type: 'static', pos: [1, 1, 0], hp: [{ full: 10 }] }; },
  function () { return { name: 'sp', tex: TEX, w: 0.25, h: 1, frames: [[0, 1]] }; },
  function () { return { type: 'listbox', w: 20, h: 20, items: [{ type: 'shape' }, { type: 'icon' }] }; },
  function () { return { x: 1, y: 2, w: 3, h: 4, text: 'tm', id: 'a', items: [] }; },
];
function D(i) { return DESCS[i % DESCS.length](); }

// A fresh place: a division and a 3D layer on the page.
function place() {
  var d = createItemByType('div'), l = createItemByType('3dlayer');
  UIBody.appendChild(d); UIBody.appendChild(l);
  return (PLACE = { d: d, l: l, g: null });
}
function here() { return PLACE || (PLACE = { d: UIBody, l: WORLD_LAYER, g: null }); }
function world(c) { return c.g || (c.g = c.l.initGame(WORLD())); }
function node(c) { var n = ZQX3DNode.createByCSS({ url: MODEL }); c.l.addNode(n); return n; }
function bare(c) { var n = ZQX3DNode.createByCSS({}); c.l.addNode(n); return n; }
function ground(c, d) { var w = WORLD(); w.ground = d; return (c.g = c.l.initGame(w)).getGround(); }
function item(c, type) { var i = createItemByType(type); c.d.appendChild(i); return i; }
function hud(c, type) { return c.l.addHudItem({ type: type, w: 20, h: 20 }); }
function unit(c, d) { return world(c).addUnit(d, 1); }
// Each class by its bound name: how a page makes one of it.
var MAKERS = {
  ZQX3DCamera: function (c) { return c.l.getCamera(); },
  ZQX3DLight: function (c) { return c.l.getLight(0); },
  ZQX3DParticleSys: function (c) { return c.l.getParticleSys(); },
  ZQXSparks: function (c) { return c.l.getSparks(); },
  ZQX3DAniSpSys: function (c) { return c.l.getAniSpSys(); },
  ZQX3DMatrix: function (c) { return new ZQX3DMatrix(); },
  ZQX3DNode: node,
  ZQX3DMesh: function (c) { return bare(c).getMesh(1); },
  ZQX3DMtl: function (c) { return bare(c).getMtl(1); },
  ZQXTMAdjuster: function (c) { return node(c).addAdTMLast('tm'); },
  ZQXTMMover: function (c) { return node(c).addAdTMLast('move'); },
  ZQX3DSpMesh: function (c) {
    c.l.getAniSpSys().addType({ name: 'coin', w: 1, h: 1, frames: [[0, 1, 0, 0, 1, 1]] });
    var n = ZQX3DNode.createByCSS({ sprite: { type: 'coin', w: 1, h: 1 } }); c.l.addNode(n); return n.getMesh(0);
  },
  ZQXHudListBox: function (c) { var b = hud(c, 'listbox'); b.addItems([{ type: 'shape' }, { type: 'icon' }]); return b; },
  ZQXHudMenuDock: function (c) { var m = hud(c, 'menu_dock'); m.addItem({ id: 'a' }); m.addItem({ id: 'b' }); return m; },
  ZQXAudioItem: function (c) { return new ZQXAudioItem(); },
  audioitem: function (c) { return audio.play('res://none.wav'); },
  UIAutoAni: function (c) { return startAni(item(c, 'div'), 1, 1, 100, null, null, 0); },
  UIColide: function (c) { return UIColide.addColide(item(c, 'div'), 1, 0, 0); },
  UISprite: function (c) { return new UISprite({ w: 4, h: 4, frames: [0] }); },
  DownloadItem: function (c) { return System.download(['res://none.png']); },
  ZQX3DLayer: function (c) { return c.l; },
  ZQXJSUIDiv: function (c) { return item(c, 'div'); },
  ZQXJSUIText: function (c) { return item(c, 'text'); },
  ZQXJSUIInput: function (c) { return item(c, 'input'); },
  ZQXJSUITileMap: function (c) { return item(c, 'map'); },
  ZQXUIPage: function (c) { return item(c, 'page'); },
  ZQXJSUISpriteDiv: function (c) { return c.d.addSprite(new UISprite({ w: 4, h: 4, frames: [0] }), 1, 1); },
  ZQXS3DGame: world,
  UnitMap: function (c) { return world(c).getUnitMap(); },
  ZQXBullets: function (c) { return world(c).getBullets(); },
  ZQXPolySys: function (c) { return world(c).getPolySys(); },
  ZQXPolygon: function (c) { return world(c).getPolySys().getPolygon('wall'); },
  ZQXGridGround: function (c) { return ground(c, { type: 'map', test: 1, raw_w: 16, raw_h: 16, raw_size: 1, h_factor: 1 }); },
  ZQXSeaGround: function (c) { return ground(c, { type: 'sea' }); },
  ZQXCloudGround: function (c) { return ground(c, { type: 'cloud' }); },
  ZQXStarGround: function (c) { return ground(c, { type: 'star', w: 1, h: 1, num: 4 }); },
  ZQXGroundMark: function (c) { return ground(c, { type: 'sea' }).getMark(0); },
  ZQXSGStaticUnit: function (c) { return unit(c, DESCS[8]()); },
  ZQXSGStoneUnit: function (c) { return unit(c, { type: 'stone', jsn_node: { items: [{ url: MODEL }] } }); },
  ZQXSGUserUnit: function (c) { return unit(c, USER()); },
  ZQXSGAIUnit: function (c) { return unit(c, DESCS[2]()); },
  ZQXSGSubUnit: function (c) { return unit(c, { type: 'subnode' }); },
  ZQXSGTowerUnit: function (c) { return unit(c, { type: 'tower' }); },
  ZQXSGameHP: function (c) { return unit(c, DESCS[8]()).getHP(0); },
  ZQXAmmo: function (c) { return unit(c, USER()).getAmmo('shell'); },
  ZQXWeapon: function (c) { return unit(c, USER()).getWeapon('gun'); },
  ZQXGearEngine: function (c) { return unit(c, USER()).getEngine(); },
  XMLHttpRequest: function (c) { return new XMLHttpRequest(); },
  MetaPost: function (c) { return new MetaPost(); },
  ZQXDataChannel: function (c) { return System.createDataChannel(); },
  File: function (c) { return WidgetUtil.getFile('fuzz.txt'); },
  ZQXRandom: function (c) { return new ZQXRandom(7); },
};
// The HUD item classes, each by the type that makes it.
[['ZQX3DHudItem', 'map'],
  ['ZQXHudIcon', 'icon'],
  ['ZQXHudShape', 'shape'],
  ['ZQXHudKeyItem', 'key'],
  ['ZQXHudFliper', 'fliper'],
  ['ZQXHud3x3', 'div3x3'],
  ['ZQXHudTextItem', 'text'],
  ['ZQXHudScore', 'score'],
  ['ZQXHudTxtScore', 'txt_score'],
  ['ZQXHudCDIcon', 'cdicon'],
  ['ZQXHudVBarItem', 'bar'],
  ['ZQXHudValue', 'num'],
  ['ZQXHudTime', 'time']].forEach(function (t) { MAKERS[t[0]] = function (c) { return hud(c, t[1]); }; });

function keep(o) { if (o && (typeof o == 'object' || typeof o == 'function') && O.length < 96) O.push(o); return o; }
// The page's global objects (System, Dialogs, UIBody, UIColide, ...) are
// natives to call and give too.
Object.getOwnPropertyNames(this).forEach(function (k) {
  var v = this[k];
  if (v && typeof v == 'object' && /^[A-Z]|^audio$|^dwr$/.test(k) && !/^(JSON|Math|Intl|Reflect|Atomics|WebAssembly|O|SKIP|MAKERS|DESCS|PLACE|MADE|WORLD_LAYER|CLASSES|PROTO_METHODS|TEX|MODEL)$/.test(k))
    if (keep(v)) MADE[k] = 1;
}, this);

// The methods an object's prototype chain carries, sorted (cached by its
// first prototype).
function methodsOf(o) {
  var first = Object.getPrototypeOf(o);
  for (var i = 0; i < PROTO_METHODS.length; ++i)
    if (PROTO_METHODS[i][0] === first && first !== Object.prototype) return PROTO_METHODS[i][1];
  var names = [];
  for (var p = o; p && p !== Object.prototype && p !== Function.prototype; p = Object.getPrototypeOf(p))
    Object.getOwnPropertyNames(p).forEach(function (k) {
      var d = Object.getOwnPropertyDescriptor(p, k);
      if (!SKIP[k] && names.indexOf(k) < 0 && d && typeof d.value == 'function') names.push(k);
    });
  names.sort();
  if (first !== Object.prototype) PROTO_METHODS.push([first, names]);
  return names;
}

// The steps a generated page is made of. Each catches what it raises: a
// page's error is not a finding, a crash or a sanitizer report is.
function K(i) { // an object of the i-th bound class
  var name = CLASSES[i % CLASSES.length], m = MAKERS[name];
  if (!m) return;
  try { if (keep(m(here()))) MADE[name] = 1; } catch (e) {}
}
function N(i) { return O.length ? O[i % O.length] : 1; } // a kept native
function C(s, m, args) { // a method of a kept object, by its index
  var o = N(s);
  if (!o || typeof o != 'object' && typeof o != 'function') return;
  var ks = methodsOf(o);
  if (!ks.length) return;
  try { keep(o[ks[m % ks.length]].apply(o, args)); } catch (e) {}
}
var LINKS = ['appendChild', 'insertAdTM', 'gotoUnit', 'setTarget', 'addNode', 'insertChild', 'appendNewChild',
  'setInnerItems', 'addSprite', 'attackUnit', 'followUnit', 'setFather', 'hold', 'addChild', 'removeChild',
  'removeAdTM', 'removeNode', 'removeHudItem', 'removeUnit', 'freeSprite'];
function L(s, k, args) { // a named link or unlink, when the object has it
  var o = N(s), f = o && o[LINKS[k % LINKS.length]];
  if (typeof f == 'function') try { keep(f.apply(o, args)); } catch (e) {}
}
var CALLBACKS = ['onFree', 'onRemove', 'onFocus', 'onLoad', 'onDead', 'onAniDone', 'onAIEvent', 'onTimeUp',
  'onFadeDone', 'onBulletHit', 'onHPDown', 'onMoveEvent', 'onTargetLost', 'onAboutFree', 'onSimFrame', 'onClick',
  'onTouch', 'onChange', 'onHUDEvent', 'onAniEvent'];
function P(s, k, f) { // a callback the engine runs later
  var o = N(s);
  if (o && typeof o == 'object') try { o[CALLBACKS[k % CALLBACKS.length]] = f; } catch (e) {}
}
function X(k) { // tearing down: the page's items, worlds, layers, the page itself
  var c = here();
  try {
    switch (k % 9) {
    case 0: UIBody.setInnerItems([]); PLACE = null; break;
    case 1: c.l.freeGame(); c.g = null; break;
    case 2: c.g = c.l.initGame(WORLD()); break;
    case 3: c.l.getFather().setInnerItems([]); break;
    case 4: UIBody.removeChild(c.l); break;
    case 5: place(); break;
    case 6: O.splice(0, O.length >> 1); break;
    case 7: c.l.setInnerItems([]); break;
    case 8: switchApp('res://empty.zml'); break; // the page and all it holds end after this frame
    }
  } catch (e) {}
}
function F(s, k) { // one object freed or taken out of what holds it
  var o = N(s), c = here();
  if (!o || typeof o != 'object') return;
  try {
    switch (k % 7) {
    case 0: var f = o.getFather && o.getFather(); if (f) { if (f.freeSprite) f.freeSprite(o); f.removeChild(o); } break;
    case 1: c.l.removeHudItem(o); break;
    case 2: c.l.removeNode(o); break;
    case 3: if (c.g) c.g.removeUnit(o); break;
    default: var n = ['free', 'stop', 'abort', 'close'][k % 7 - 4]; if (typeof o[n] == 'function') o[n](); break;
    }
  } catch (e) {}
}
function T(frames, f) { try { setFrameout(frames, f); } catch (e) {} } // later, after frames
// Values whose conversion or reading runs steps first.
function V(f, v) {
  return { valueOf: function () { f(); return v; }, toString: function () { f(); return String(v); } };
}
function G(f, d) { // a description whose every key is a getter running f once
  var o = {}, ran = false;
  Object.keys(d).forEach(function (k) {
    Object.defineProperty(o, k, { enumerable: true, get: function () { if (!ran) { ran = true; f(); } return d[k]; } });
  });
  return o;
}
