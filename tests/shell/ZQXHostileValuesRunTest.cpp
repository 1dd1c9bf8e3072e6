// Descriptions with hostile numbers in the real engine: a page gives a 3D
// layer, its camera, particles, sparks and sprite types, every HUD item
// type, a game world with every unit type, weapons, a gear engine and a
// terrain, scene nodes and UI items of every kind (divisions with tiled
// pictures, frames and dashed borders, texts, inputs, sprites and their
// pool, tile maps, flow layouts) descriptions whose every number is replaced in
// turn by INT_MIN, INT_MAX, -1, huge and tiny floats, NaN and the
// infinities, and steps and paints each for a few frames. The run must end
// normally; under the sanitizer build (make test-asan, halt on error) any
// overflow, bad shift or bad conversion on the way ends it with a report.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <fstream>
#include <sstream>

namespace {

struct Family {
    const char* name;
    // Script run for each value v on the page's layer "w" (bases are in
    // kBases; mutate(d, v) is d with every number replaced by v, d itself
    // for v undefined; copies either way, as readers take keys they used
    // out of a description). It counts what it made in "made".
    const char* run;
    // What the plain descriptions make.
    int made;
};

// The descriptions before mutation. Counts that size native buffers and
// loops ("num", "renderlist", "max_num", the terrain's view distances, the
// layer's frame timing, a division's "sprite_buf") keep their values: they are bounded by their
// readers with their own tests, and a hostile count there is a memory or
// time blow-up rather than arithmetic.
const char* const kBases =
    "var TEX = 'dod://res/t/atlas.png', MODEL = 'dod://res/t/cube.j3d';\n"
    "var SPRITE = { name: 's', tex: TEX, shaped: 0, u: 0, v: 0, w: 1, h: 1, dz: 0.5, frame: 4, strip: 2,\n"
    "  playspeed: 0.5, blend: 1, aspect: 1, rnd_angle: 1, spd_factor: 0.9, shrink: 0.9, fade: 1, grv: 1, wind: 1 };\n"
    "var SPARK = { name: 'k', type: 0, density: 512, angle: 10, angx_start: 1, angx_end: 20, angz_start: 2,\n"
    "  angz_end: 30, angz_even: 1, r_min: 0.1, r_max: 1, spd_min: 0.1, spd_max: 0.5, spd_factor: 0.9,\n"
    "  spd_feeble: 0.1, life_min: 10, life_max: 20, size_min: 1, size_max: 2 };\n"
    "var LAYER = { frame_time: 20, frame_max: 1000, camera: { fov: 60, near: 0.5, far: 100 },\n"
    "  particles: { num: 32, far: 100, gvforce: -0.1, wind: [0.1, 0.2, 0.3], types: [SPRITE] },\n"
    "  sparks: { types: [SPARK, SPARK] }, lod_range: [10, 50], audio_range: 40, hud_size: [320, 240, 0] };\n"
    "var HUD = { x: 10, y: 20, pos: [10, 20, 0], w: 40, h: 30, tex: TEX, tex_u: 0, tex_v: 0, tex_w: 0.25, tex_h: 1,\n"
    "  min_w: 1, max_w: 100, min_h: 1, max_h: 100, anchor_h: 1, anchor_v: 1, fade: 1, fade_alpha: 128,\n"
    "  fade_size: 2, flash: 3, flash_alpha: 100, shade: 1, shade_r: 10, shade_a: 100, view_range: 50,\n"
    "  color_r: 200, color_a: 255, face_r: 100, face_a: 200, line_w: 2, seg: 8, mode: 1, points: [0, 0, 10, 10, 20, 0],\n"
    "  score: 123, digit: 4, grow: 128, num_w: 8, num_h: 12, num_pad: 1, hour: 1, msec: 1, count_down: 1,\n"
    "  byframe: 1, value_full: 100, value_init: 50, val_full: 10, val_speed: 0.5, r_inner: 2, r_outer: 6,\n"
    "  r_seg: 8, r_start: 0, r_end: 3, int_minlen: 3, font_size: 12, text: '12', item_align: 1, arrange: 1,\n"
    "  item_size_w: 10, item_alpha_0: 100, up: 1, items: [{ type: 'icon', tex: TEX, w: 10, h: 10 }] };\n"
    "var HUD_TYPES = ['shape', 'icon', 'key', 'fliper', 'map', 'map_mark', 'div3x3', 'text', 'score',\n"
    "  'txt_score', 'cdicon', 'bar', 'num', 'time', 'listbox', 'menu_dock'];\n"
    "var WORLD = { type: 'sgame', gvforce: -0.1, wind: [0.1, 0, 0],\n"
    "  unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 }, groups: [{ move: [1], attack: [1] }],\n"
    "  sky: { fog_start: 10, fog_end: 100, fog_color_r: 100, u_speed: 0.1, v_Speed: 0.1 },\n"
    "  ground: { type: 'map', map_url: 'dod://res/t/ground.map', x: 0, y: 0, z: 0, h_factor: 0.1,\n"
    "    raw_size: 1, color_r: 200, tex: TEX, uv_size: 4, uv_strip: 1, fog: { r: 1, range_min: 5, range_max: 50 } },\n"
    "  bullets: { group: 1, max_num: 8, sink_speed: 0.1, types: [{ name: 'shot', group: 0, speed: 0.5, life: 40,\n"
    "    size: 0.1, min_dmg: 10, max_dmg: 20, dmg_mask: 1 }] } };\n"
    "var UNIT = { map_kind: 'active', unit_id: 1, size: 0.5, height: 1, pos: [1, 1, 0], group: 0, side: 1,\n"
    "  hp: [{ full: 100 }], posz_mode: 2, z_offset: 0.5, sprite: TEX, sprite_size: 1, colidemode: 1,\n"
    "  power2acc: 0.01, rot2ya: 0.1, minspeed: 0.01, frcngap: 0.1, frcnfactor: 0.5, colidefactor: 0.5,\n"
    "  rot_mode: 1, rot_acc_speed: 0.01, rot_max_speed: 0.1, angle_limit: [-1, 1],\n"
    "  engine: { defgear: 1, auto: 1, shit_time: 2, max_rpm: 10, min_rpm: 1, rpm_drop: 0.5, acc_rpm: 0.2,\n"
    "    gears: [{ rpm2power: -1 }, { rpm2power: 0.5 }] },\n"
    "  ammos: [{ name: 'shells', full_num: 10 }],\n"
    "  weapons: [{ name: 'gun', bullet: 'shot', node: 0, target_aim: 1, clip_num: 4, clip_time: 10,\n"
    "    burst_num: 2, burst_lag: 2, burst_time: 5, range_min: 0, range_max: 20, angle_cos: 0.5,\n"
    "    ammo: 'shells', ammo_per_shoot: 1, full_auto: 1, auto_clip: 1, tag: 3 }] };\n"
    "var UNIT_TYPES = ['static', 'stone', 'user', 'ai', 'subnode', 'tower', 'ntmove'];\n"
    "var NODE = { url: MODEL, id: 1, flags: 1 };\n"
    "var UI = { type: 'div', x: 1, y: 2, w: 300, h: 200, maxw: 400, minw: 1, maxh: 400, minh: 1, spaces: [1, 2, 3, 4],\n"
    "  outter: [1, 2, 3, 4], exborder_size: [1, 2, 3, 4], exborder_style: [1, 2, 1, 2], margins: [1, 2, 3, 4],\n"
    "  bordersize: 2, corner: 3, background: 255, frame_size: [2, 2, 2, 2], frame_image: TEX, ysort: true, clip: true,\n"
    "  sprite_buf: 4, items: [\n"
    "  { type: 'div', w: 50, h: 40, image: TEX, img_repeat: 'both', outter: [1, 1, 1, 1] },\n"
    "  { type: 'text', text: 'hello world', size: 12, p_space: 2, l_space: 1, shadow: 1, shadow_x: 1, shadow_y: 1,\n"
    "    edge: 1, w: 80, h: 20, wrap: 1 },\n"
    "  { type: 'input', text: 'abc', size: 12, w: 60, h: 20 },\n"
    "  { type: 'sprite', x: 3, y: 4, frame: 1, sprite: { w: 8, h: 8, x: 1, y: 1, image: TEX, frames: [0, 1, -5, 2, -2, 0],\n"
    "    offsets: [1, 2, 3, 4] } },\n"
    "  { type: 'map', cellw: 8, cellh: 8, mapw: 16, maph: 16, prefill: 1, image: TEX, layer_x: 2, layer_y: 3 },\n"
    "  { type: 'div', w: '100%', h: 30, items: [{ type: 'text', text: 'x', w: 7 }, { type: 'div', w: 9, h: 5, line_break: 2 }] }\n"
    "] };\n";

const Family kFamilies[] = {
    {"LayerCameraParticlesAndSparks",
     "w.applyCSS(mutate(LAYER, v)); w.applyCSS({ frame_update: 1, frame_min: 0 });\n"
     "w.applyCSS({ camera: mutate({ scale: 2, near: 1, far: 10 }, v) });\n"
     "w.initHudTM(v, v); w.initHudCam(v, v);\n"
     "var ps = w.getParticleSys();\n"
     "for (var k = 1; k <= 3; ++k) { var s = mutate(SPRITE, v); s.shaped = k; ps.addType(s); }\n"
     "for (var i = 0; i < 5; ++i) ps.addParticle(i, [v, v, v], [v, v, v], v, v);\n"
     "ps.addLineSeg(v, [v, v, v], [v, v, v], v, v, v);\n"
     "w.freeGame(); var g = w.initGame({ type: 'sgame' });\n"
     "for (var i = 0; i < 3; ++i) g.addSpark(i, [v, v, v]);\n"
     "made = (ps.getType('s') >= 0) + !!w.getParticleSys() + !!w.getSparks();\n",
     3},
    {"EveryHudItemType",
     "for (var i = 0; i < huds.length; ++i) w.removeHudItem(huds[i]);\n"
     "huds = [];\n"
     "for (var i = 0; i < HUD_TYPES.length; ++i) {\n"
     "  var d = mutate(HUD, v); d.type = HUD_TYPES[i];\n"
     "  var h = w.addHudItem(d); if (h) huds.push(h);\n"
     "}\n"
     "made = huds.length;\n",
     16},
    {"WorldUnitsWeaponsEnginesAndTerrain",
     "var d = mutate(WORLD, v); d.unitmap.w = d.unitmap.h = 8; d.bullets.group = 1; // sizes\n"
     "w.freeGame(); var g = w.initGame(d);\n"
     "if (g) { g.onLoad = function () { this.startGame(); }; g.waitForLoad();\n"
     "  for (var i = 0; i < UNIT_TYPES.length; ++i) {\n"
     "    var d = mutate(UNIT, v); d.type = UNIT_TYPES[i]; d.unit_id = i + 1;\n"
     "    var u = g.addUnit(d, 1); if (u) ++made;\n"
     "    if (u && u.getEngine && u.getEngine()) { u.getEngine().setPowerLevel(v); u.getEngine().gearUp(); }\n"
     "    var gun = u && u.getWeaponById && u.getWeaponById(0);\n"
     "    if (gun) { gun.fireOn(1); gun.shoot(); ++made; }\n"
     "  }\n"
     "}\n",
     10},
    {"UIItemsOfEveryKind",
     "ui.setInnerItems([mutate(UI, v)]);\n"
     "var s = ui.getFirstChild(); if (s) s.addSprite(new UISprite(mutate({ w: 4, h: 4, frames: [0, 1] }, v)), v, v);\n"
     "made = s ? 1 : 0;\n",
     1},
    {"SceneNodes",
     "if (node) w.removeNode(node);\n"
     "node = ZQX3DNode.createByCSS(mutate(NODE, v)); if (node) w.addNode(node);\n"
     "made = node ? 1 : 0;\n",
     1},
};

class ZQXHostileValuesRun : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        WriteFixture3DBundle(dir, "7");
    }
    TempDir dir;
};

TEST_P(ZQXHostileValuesRun, EveryNumberReplacedByExtremesStepsAndPaints) {
    const Family& family = GetParam();
    std::ostringstream page;
    page << "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"
            "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"
            "<script>\n"
         << kBases
         << "var VALUES = [undefined, -2147483648, 2147483647, -1, 1e300, -1e300, 1e-300, NaN, Infinity, -Infinity,\n"
            "  4294967296, -4294967297, 32767.99, -32768.5];\n"
            "var KEEP = { num: 1, renderlist: 1, max_num: 1, view_min: 1, view_max: 1, view_clip: 1,\n"
            "  frame_update: 1, frame_min: 1, frame_time: 1, frame_max: 1, sprite_buf: 1 };\n"
            "function mutate(d, v) {\n"
            "  var to = function (e) { return v === undefined ? e : v; };\n"
            "  if (Array.isArray(d)) return d.map(function (e) { return typeof e == 'number' ? to(e) : mutate(e, v); });\n"
            "  if (!d || typeof d != 'object') return d;\n"
            "  var o = {};\n"
            "  for (var k in d) o[k] = typeof d[k] == 'number' && !KEEP[k] ? to(d[k]) : mutate(d[k], v);\n"
            "  return o;\n"
            "}\n"
            "var w = UIBody.getElementById('world'), huds = [], node = null, at = 0, made = 0;\n"
            "var ui = createItemByType('div'); UIBody.appendChild(ui);\n"
            "function next() {\n"
            "  if (at == VALUES.length) { DBOut('hostile values done ', at); exitApp(); return; }\n"
            "  var v = VALUES[at++];\n"
            "  made = 0;\n"
         << family.run
         << "  if (at == 1) DBOut('plain made ', made);\n"
            "  w.setFrameout(3, next, null);\n"
            "}\n"
            "next();\n"
            "</script></html>\n";
    dir.Write("bundle/res/res/t/hostile.zml", page.str());
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "200", "--entry", "dod://res/t/hostile.zml"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("plain made " + std::to_string(family.made) + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("hostile values done 14"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Families, ZQXHostileValuesRun, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

} // namespace
