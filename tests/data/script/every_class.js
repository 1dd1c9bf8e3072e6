// One object of every script class a page can reach, for the sweeps that
// call each method: make() at the page's first timer, makeLate() once the
// model has loaded (half a second later). Each object is listed in
// objects as [label, object]; a class that could not be made logs
// "NONE <label>". The page's body holds the 3D layer "world".
var TEX = 'dod://res/t/atlas.png', MODEL = 'dod://res/t/cube.j3d';
var HUD = { x: 10, y: 20, w: 40, h: 30, tex: TEX, tex_w: 0.25, tex_h: 1, num_w: 8, num_h: 12,
  item_w: 10, item_h: 10, line_items: 2, points: [0, 0, 10, 10, 20, 0], text: '12', score: 12,
  value_full: 100, value_init: 50, items: [{ type: 'icon', tex: TEX, w: 10, h: 10 }] };
var HUD_TYPES = ['shape', 'icon', 'key', 'fliper', 'map', 'map_mark', 'div3x3', 'text', 'score',
  'txt_score', 'cdicon', 'bar', 'num', 'time', 'listbox', 'menu_dock'];
var WORLD = { type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 },
  groups: [{ move: [1], attack: [1] }], lines: {},
  ground: { type: 'map', map_url: 'dod://res/t/ground.map', h_factor: 0.1, raw_size: 1, tex: TEX },
  bullets: { group: 1, max_num: 8, types: [{ name: 'shot', speed: 0.5, life: 40, size: 0.1 }] } };
var UNIT = { map_kind: 'active', size: 0.5, height: 1, pos: [1, 1, 0], group: 0, side: 1, hp: [{ full: 100 }],
  engine: { defgear: 1, max_rpm: 10, min_rpm: 1, gears: [{ rpm2power: -1 }, { rpm2power: 0.5 }] },
  ammos: [{ name: 'shells', full_num: 10 }],
  weapons: [{ name: 'gun', bullet: 'shot', node: 0, clip_num: 4, range_max: 20, ammo: 'shells' }] };
var UNIT_TYPES = ['static', 'stone', 'user', 'ai', 'subnode', 'tower', 'ntmove'];

var objects = [];
function add(label, o) { if (o && typeof o == 'object') objects.push([label, o]); else DBOut('NONE ' + label); }

// The names of o's methods, own and inherited, sorted.
function methods(o) {
  var names = [];
  for (var p = o; p && p !== Object.prototype; p = Object.getPrototypeOf(p))
    Object.getOwnPropertyNames(p).forEach(function (k) {
      var d = Object.getOwnPropertyDescriptor(p, k);
      if (names.indexOf(k) < 0 && d && typeof d.value == 'function') names.push(k);
    });
  return names.sort();
}
var w = UIBody.getElementById('world'), theNode = null;
function make() {
  var div = createItemByType('div'), text = createItemByType('text'), input = createItemByType('input');
  [div, text, input].forEach(function (i) { UIBody.appendChild(i); });
  div.setX(7); div.setW(40); div.setH(40);
  add('UIDiv', div); add('UIText', text); add('UIInput', input); add('UIPage', UIBody);
  var sp = createItemByType('sprite'); UIBody.appendChild(sp); add('UISpriteDIV', sp);
  var map = createItemByType('map'); UIBody.appendChild(map); add('UITileMap', map);
  add('ZQX3DLayer', w);
  add('UIAutoAni', startAni(div, 50, 60, 100000));
  add('UIColide', UIColide.addColide(div, 1, 5, 0));
  add('ZQX3DCamera', w.getCamera()); add('ZQX3DLight', w.getLight(0));
  add('ZQX3DParticleSys', w.getParticleSys()); add('ZQXSparks', w.getSparks());
  add('ZQX3DAniSpSys', w.getAniSpSys());
  var node = ZQX3DNode.createByCSS({ url: MODEL, id: 1, flags: 1 }); w.addNode(node);
  add('ZQX3DNode', node); theNode = node;
  w.getAniSpSys().addType({ name: 'sp', tex: TEX, w: 0.25, h: 1, frames: [[0, 1]] });
  var spNode = ZQX3DNode.createByCSS({ sprite: { type: 'sp', w: 1, h: 1 }, flags: 3 });
  if (spNode) { w.addNode(spNode); add('ZQX3DSpMesh', spNode.getMesh(0)); }
  HUD_TYPES.forEach(function (t) {
    var d = JSON.parse(JSON.stringify(HUD)); d.type = t;
    add('hud ' + t, w.addHudItem(d));
  });
  var g = w.initGame(WORLD);
  add('ZQXS3DGame', g);
  if (g) {
    g.onLoad = function () { this.startGame(); }; g.waitForLoad();
    add('ground', g.getGround()); add('ZQXBulletSys', g.getBullets()); add('ZQXPolySys', g.getPolySys());
    var polys = g.getPolySys();
    if (polys) { polys.addPolygon({ name: 'wall', points: [[0, 0, 0], [4, 0, 0], [4, 4, 0]] }, 0);
      add('ZQXPolygon', polys.getPolygon('wall')); }
    UNIT_TYPES.forEach(function (t, i) {
      var d = JSON.parse(JSON.stringify(UNIT)); d.type = t; d.unit_id = i + 1;
      var u = g.addUnit(d, 1);
      add('unit ' + t, u);
      if (!u) return;
      if (u.getHP) add('hp of ' + t, u.getHP(0));
      if (u.getEngine) add('engine of ' + t, u.getEngine());
      if (u.getWeaponById) add('weapon of ' + t, u.getWeaponById(0));
      if (u.getAmmoById) add('ammo of ' + t, u.getAmmoById(0));
    });
  }
  add('System', System); add('audio', audio); add('DWREngine', DWREngine);
  add('ZQXRandom', new ZQXRandom(5));
}

function makeLate() {
  // The first node of the model's tree that has a mesh.
  for (var n = theNode; n && !n.getMesh(0); n = n.firstChild());
  if (n) { add('ZQX3DMesh', n.getMesh(0)); add('ZQX3DMtl', n.getMtl(0)); } else DBOut('NONE ZQX3DMesh');
  if (theNode) add('ZQXTMAdjuster', theNode.addAdTMFirst('move'));
}
