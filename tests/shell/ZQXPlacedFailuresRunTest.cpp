// A page's mistakes named where they are: in the real zqx, a model file
// that is not there, values held to their range and values that cannot
// serve their key each log the key, the page and the line that asked, also
// while the page's body is built and no script runs; a page that cannot be
// loaded names its reason and the call that switched to it.
#include "ShellFakes.h"
#include "ZqxChild.h"

#include <fstream>

namespace {

// Joins a page to what its run has to log. The test stores the page under its name, starts zqx on
// it, then compares the error output with lines and the exit status with status. The struct stays
// an aggregate so that the rows below can fill it by position; a new member belongs after status
// and needs a default, or the existing rows shift or stop compiling.
struct PlacedCase {
    // Serves as the page's file name, as the last part of the test's name and as part of the URLs
    // inside lines, so renaming a row means editing its expected texts too. GoogleTest takes only
    // letters, digits and underscores here and wants each name once.
    const char* name;
    const char* page;                 // dod://res/t/<name>.zml; lines counted from its top
    std::vector<std::string> lines;   // each logged exactly once
    // Rows that leave this out expect 0: a page full of refused values still runs to a normal end.
    // Only "switch" and "bodyopen", where a page fails to load, set it to 3.
    int status = 0;                   // zqx's exit status
};

const PlacedCase kPlacedCases[] = {
    {"script",
     "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                     // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"       // 2
     "<script>\n"                                                                                // 3
     "var w = UIBody.getElementById('world');\n"                                                 // 4
     "var g = w.initGame({ type: 'sgame', ground: { type: 'map', test: 1, raw_w: 3, raw_h: 16 },\n"       // 5
     "  unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 }, groups: [{ move: [1] }] });\n"  // 6
     "g.addUnit({ type: 'static', map_kind: 'active', unit_id: 1, size: 0.5, pos: [0, 0, 0],\n"  // 7
     "            node: 'dod://res/t/tank-green.j3d' }, 1);\n"                                   // 8
     "w.applyCSS({ frame_update: 100000000 });\n"                                                // 9
     "</script></html>\n",
     {"Resource dod://res/t/tank-green.j3d cannot be loaded: no such file, or it cannot be read (key \"node\", "
      "dod://res/t/script.zml line 7)",
      "ground raw_w x raw_h 3 x 16 refused: each side must be a power of two from 16 to 1024 "
      "(dod://res/t/script.zml line 5)",
      "frame_update 100000000 is out of range -2147483648 to 64: 64 used (dod://res/t/script.zml line 9)"}},
    // The body is applied before any script runs: what its items cannot
    // take is placed on the line the key stands on, the line that also
    // shows the value where the key stands on several.
    {"body",
     "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                    // 1
     "  { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },\n"                 // 2
     "  { type: 'div', id: 'a', w: 40, h: 20, y: '' },\n"                                        // 3
     "  { type: 'div', id: 'b', w: 'big', h: 20,\n"                                              // 4
     "    x: {} },\n"                                                                            // 5
     "  { type: '3dlayer', id: 'two', w: 320, h: 240, frame_update: 100000000 } ] } }</body>\n"  // 6
     "<script>var placed = 1;</script></html>\n",
     {"can't convert lots to an integer for key \"frame_update\"; ignored in Body of dod://res/t/body.zml line 2:"
      "   { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 'lots' },",
      "can't convert \"\" to an integer for key \"y\" in Body of dod://res/t/body.zml line 3:"
      "   { type: 'div', id: 'a', w: 40, h: 20, y: '' },",
      "can't convert big to an integer for key \"w\" in Body of dod://res/t/body.zml line 4:"
      "   { type: 'div', id: 'b', w: 'big', h: 20,",
      "can't convert [object Object] to an integer for key \"x\" in Body of dod://res/t/body.zml line 5:     x: {} },",
      "frame_update 100000000 is out of range -2147483648 to 64: 64 used (dod://res/t/body.zml line 6)"}},
    // Mistakes that used to pass without a word: each is named once, and
    // the value becomes what it would have been without it (hit points
    // keep their 100).
    {"silent",
     "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                  // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 } ] } }</body>\n"    // 2
     "<script>\n"                                                                             // 3
     "var w = UIBody.getElementById('world');\n"                                              // 4
     "w.initGame('sgame'); w.addHudItem(); w.initGame({ type: 'world' });\n"                  // 5
     "var g = w.initGame({ type: 'sgame', groups: [{ move: [1] }],\n"                         // 6
     "  unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 },\n"                       // 7
     "  ground: { type: 'sea', layers: [{ frame_num: 5000 }] },\n"                            // 8
     "  bullets: { group: 1, max_num: 8, types: [{ name: 'shell', group: 0, life: 40,\n"      // 9
     "    node: 'dod://res/t/shell.j3d' }] } });\n"                                           // 10
     "var u = g.addUnit({ type: 'user', map_kind: 'active', unit_id: 1, size: 0.5,\n"         // 11
     "  node: 'dod://res/t/cube.j3d', hp: [{ full: '' }, { full: 0 }], engine: { gears: [{}] },\n"  // 12
     "  weapons: [{ name: 'gun', node: 99 }, { name: 'gun2', bullet: 'shot' }] }, 1);\n"      // 13
     "DBOut('hp ' + u.getHP(0).getHP());\n"                                                   // 14
     "u.setTgtRotSpeed('fast'); u.getEngine().setPowerLevel('full');\n"                       // 15
     "u.getEngine().shiftTo(1.5); w.getCamera().setPerspective('wide', 1, 50);\n"             // 16
     "var bar = w.addHudItem({ type: 'bar', id: 'life', w: 40, h: 8 }); bar.setValue('half');\n"  // 17
     "u.getHP(1).bindToHud(bar, 0);\n"                                                        // 18
     "var b = g.getBullets(); b.fire([0, 0, 0], 0, 0, null); b.fireNode(u.getNode(), 0, 0);\n"  // 19
     "w.getCamera().placeAtAndViewAt([0, 'up', 5], [0, 0, 0], [0, 0, 1]);\n"                 // 20
     "</script></html>\n",
     {"Javascript refusal: initGame: sgame is no description object; null answered in Post of "
      "dod://res/t/silent.zml line 5",
      "Javascript refusal: addHudItem: undefined is no description object; null answered in Post of "
      "dod://res/t/silent.zml line 5",
      "Javascript refusal: initGame: type \"world\" makes no world (the world's type is \"sgame\"); null "
      "answered in Post of dod://res/t/silent.zml line 5",
      "frame_num 5000 is out of range 0 to 1000: refused, no frames (dod://res/t/silent.zml line 6)",
      "can't convert \"\" to a number for key \"full\"; ignored in Post of dod://res/t/silent.zml line 11",
      "ch6: hp 100",
      "Javascript warning: can't convert fast to a number; 0 used in Post of dod://res/t/silent.zml line 15",
      "can't convert full to a number (only a number counts); nothing changed in Post of "
      "dod://res/t/silent.zml line 15",
      "can't convert 1.5 to a whole gear number; nothing changed in Post of dod://res/t/silent.zml line 16",
      "can't convert wide to a number; 0 used in Post of dod://res/t/silent.zml line 16",
      "Javascript warning: can't convert half to a finite number; nothing changed in Post of "
      "dod://res/t/silent.zml line 17",
      "HUD bar \"life\": its game value's full value equals its minimum (0; a hit-point record without "
      "full?), so only the outline is drawn; bound (dod://res/t/silent.zml line 18)",
      "and fireNodeTgt (key \"node\", dod://res/t/silent.zml line 6)",
      "so this bullet draws nothing (key \"node\", dod://res/t/silent.zml line 6)",
      "can't convert up to a number; 0 used in Post of dod://res/t/silent.zml line 20",
      "Weapon \"gun2\": bullet \"shot\" names no bullet type of the world, so its shots fire nothing (key "
      "\"bullet\", dod://res/t/silent.zml line 11)",
      "Weapon \"gun\": the model has no node 99, so its shots fire nothing (key \"node\", "
      "dod://res/t/silent.zml line 11)"}},
    // Keys no reader knows are named with the key, the page and the line
    // (handlers are no such keys); a handler key given no function is no
    // handler, and nothing is logged of it.
    {"misspelt",
     "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                        // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 480, frame_update: 1 },\n"                       // 2
     "  { type: 'div', id: 'a', w: 10, h: 10, onLoad: null },\n"                                    // 3
     "  { type: 'div', id: 'b', w: 10, h: 10, onLoad: 'loaded' },\n"                                // 4
     "  { type: 'div', id: 'c', w: 10, h: 10, onLoad: 5 } ] } }</body>\n"                           // 5
     "<script>\n"                                                                                    // 6
     "var w = UIBody.getElementById('world');\n"                                                     // 7
     "var g = w.initGame({ type: 'sgame', unitmap: { x: -8, y: -8, w: 4, h: 4, cell_w: 4, cell_h: 4 } });\n"  // 8
     "var u = g.addUnit({ type: 'user', map_kind: 'active', unit_id: 1, size: 0.5, onDammage: function () {},\n"  // 9
     "  weapon: [{ name: 'gun' }], ammos: [{ name: 'shells', fullnum: 60 }],\n"                      // 10
     "  weapons: [{ name: 'gun', bulet: 'shot', onEvent: function () { return 0; } }],\n"            // 11
     "  engine: { max_rmp: 20, gears: [{ acc_rmp: 2 }] } }, 1);\n"                                   // 12
     "DBOut('gun ' + (u.getWeapon('gun') != null) + ', handlers ' + typeof u.onDammage);\n"          // 13
     "</script></html>\n",
     {"Javascript warning: unit description: unknown key \"weapon\", not read in Post of "
      "dod://res/t/misspelt.zml line 9",
      "Javascript warning: ammo description: unknown key \"fullnum\", not read in Post of "
      "dod://res/t/misspelt.zml line 9",
      "Javascript warning: weapon description: unknown key \"bulet\", not read in Post of "
      "dod://res/t/misspelt.zml line 9",
      "Javascript warning: engine description: unknown key \"max_rmp\", not read in Post of "
      "dod://res/t/misspelt.zml line 9",
      "Javascript warning: gear description: unknown key \"acc_rmp\", not read in Post of "
      "dod://res/t/misspelt.zml line 9",
      "ch6: gun true, handlers function"}},
    // Units that cannot be made or filed.
    {"units",
     "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                   // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 480 } ] } }</body>\n"                       // 2
     "<script>\n"                                                                               // 3
     "var g = UIBody.getElementById('world').initGame({ type: 'sgame' });\n"                    // 4
     "g.addUnit('tank'); g.creatUnit(); g.addUnit({ type: 'static', unit_id: 1 });\n"            // 5
     "g.addHiddenUnit({ type: 'static', unit_id: 2 });\n"                                        // 6
     "</script></html>\n",
     {"Javascript refusal: addUnit: tank is no description object; null answered in Post of "
      "dod://res/t/units.zml line 5",
      "Javascript refusal: creatUnit: undefined is no description object; null answered in Post of "
      "dod://res/t/units.zml line 5",
      "Javascript refusal: addUnit: the world has no unitmap to file the unit in; null answered in Post of "
      "dod://res/t/units.zml line 5",
      "Javascript refusal: addHiddenUnit: the world has no unitmap to file the unit in; null answered in Post "
      "of dod://res/t/units.zml line 6"}},
    // 3D and HUD mistakes that used to pass in silence, each named once
    // with its key or call: what is refused still does what it did (the
    // ground's and the model's "onLoad" run, the world has no ground).
    {"unseen",
     "<html><body>{ body: { w: '100%', h: '100%', background: 0, items: [\n"                         // 1
     "  { type: '3dlayer', id: 'one', w: 320, h: 240, frame_update: 1,\n"                            // 2
     "    particles: { num: 8, types: [{ name: 'dot' }] },\n"                                         // 3
     "    sparks: { types: [{ name: 'hit', type_name: 'dot' }] } },\n"                                // 4
     "  { type: '3dlayer', id: 'two', w: 320, h: 240, frame_update: 1 } ] } }</body>\n"              // 5
     "<script>\n"                                                                                     // 6
     "var one = UIBody.getElementById('one'), two = UIBody.getElementById('two');\n"                 // 7
     "var g = one.initGame({ type: 'sgame', ground: { type: 'lava' },\n"                             // 8
     "  bullets: { group: 1, max_num: 8, types: [{ name: 'shot', ptName: 'smoke', multi_step: 7,\n"  // 9
     "    hit_spark: ['hit', 'boom'] }, { name: 'shell', ptName: 'dot', hit_spark: 'hit' }] } });\n"  // 10
     "DBOut('ground ' + g.getGround());\n"                                                            // 11
     "one.freeGame(); one.initGame({ type: 'sgame', ground: { type: 'sea',\n"                         // 12
     "  layers: [{ grid_w: 8, frames: 'dod://res/t/wave', frame_speed: 1 }] } });\n"                 // 13
     "one.freeGame(); g = one.initGame({ type: 'sgame', ground: { type: 'map', test: 1,\n"            // 14
     "  raw_w: 64, raw_h: 64, raw_size: 1, map_url: 'dod://res/t/h32.map' } });\n"                   // 15
     "var g2 = two.initGame({ type: 'sgame', ground: { type: 'map', raw_w: 32, raw_h: 32,\n"          // 16
     "  raw_size: 1, map_url: 'dod://res/t/h32.map' } });\n"                                          // 17
     "g2.getGround().onLoad = function () { DBOut('refused map, onLoad ran'); };\n"                   // 18
     "var m = ZQX3DNode.create('dod://res/t/broken.j3d');\n"                                          // 19
     "m.onLoad = function () { DBOut('broken model, onLoad ran'); };\n"                               // 20
     "var c = ZQX3DNode.create('dod://res/t/cut.j3d');\n"                                             // 21
     "one.addHudItem({ type: 'listbox', id: 'menu', w: 100, h: 100, item_w: 100,\n"                  // 22
     "  line_items: [{ type: 'shape', w: 10, h: 10 }] });\n"                                         // 23
     "var row = one.addHudItem({ type: 'listbox', id: 'row', arrange: 1, w: 100, h: 20 });\n"         // 24
     "row.addItem({ type: 'shape', w: 10, h: 10 });\n"                                               // 25
     "</script></html>\n",
     {"Javascript refusal: unknown ground type \"lava\"; no ground made in Post of dod://res/t/unseen.zml line 8",
      "ch6: ground null",
      "Bullet type \"shot\": ptName \"smoke\" names no particle type of the layer, so its bullets are not drawn "
      "as particles (key \"ptName\", dod://res/t/unseen.zml line 8)",
      "multi_step 7 is out of range 0 to 3: 3 used (dod://res/t/unseen.zml line 8)",
      "Bullet type \"shot\": hit_spark \"boom\" names no spark type of the layer, so it is left out (key "
      "\"hit_spark\", dod://res/t/unseen.zml line 8)",
      "Javascript warning: key \"hit_spark\" wants an array, not hit in Post of dod://res/t/unseen.zml line 8",
      "Sea layer frames \"dod://res/t/wave\": no frame_num, so no frame is loaded and the sheet does not animate "
      "(key \"frames\", dod://res/t/unseen.zml line 12)",
      "Ground map dod://res/t/h32.map refused: its side is not the map's raw_w (64) (key \"map_url\", "
      "dod://res/t/unseen.zml line 14)",
      "Ground map dod://res/t/h32.map refused: no grid was made for the map's raw_w (32): that takes test: 1 (key "
      "\"map_url\", dod://res/t/unseen.zml line 16)",
      "ch6: refused map, onLoad ran",
      "Model dod://res/t/broken.j3d cannot be read: it is no model file (its version word is 1936287860, not 1, 2 "
      "or 3) (dod://res/t/unseen.zml line 19)",
      "ch6: broken model, onLoad ran",
      "Model dod://res/t/cut.j3d cannot be read whole: a record is damaged (a count runs past the end of the "
      "file, its nodes nest deeper than 64, or it holds more than 65536 nodes); what came before it is kept "
      "(dod://res/t/unseen.zml line 21)",
      "List box \"menu\": no item_h (a vertical list's cell size), so its entries are not drawn (key \"item_h\", "
      "dod://res/t/unseen.zml line 22)",
      "List box \"row\": no item_w (a horizontal list's cell size), so its entries are not drawn (key \"item_w\", "
      "dod://res/t/unseen.zml line 25)"}},
    // Mistakes a developer met that drew, played or changed nothing without
    // a word: each is named once at the line that made it, and what it did
    // before still happens (the play answers, the unit is made).
    {"named",
     "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                         // 1
     "  { type: '3dlayer', id: 'world', w: 320, h: 240, frame_update: 1 },\n"                          // 2
     "  { type: 'text', id: 'big', text: 'hi', size: 'huge' } ] } }</body>\n"                          // 3
     "<script>\n"                                                                                      // 4
     "var w = UIBody.getElementById('world'), TEX = 'dod://res/t/atlas.png';\n"                        // 5
     "DBOut('play ' + typeof audio.play('dod://res/t/shot.wav'));\n"                                   // 6
     "w.addHudItem({ type: 'time', id: 'clock', tex: TEX, num_w: 8, num_h: 12, byframe: 1 });\n"       // 7
     "w.addHudItem({ type: 'time', id: 'bare', tex: TEX });\n"                                         // 8
     "addEventHandler('keys', UIBody, function () {});\n"                                              // 9
     "audio.startDevice(); audio.play('dod://res/t/shot.wav', { volume: 'loud' });\n"                  // 10
     "var g = w.initGame({ type: 'sgame', unitmap: { x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4 },\n"  // 11
     "  groups: [{ move: [1], attack: [1] }] });\n"                                                    // 12
     "g.addUnit({ type: 'static', unit_id: 3, size: 0.5, pos: [100, 100, 0] }, 1);\n"                  // 13
     "DBOut('unit ' + typeof g.addUnit({ type: 'static', unit_id: 4, size: 0.5, pos: [1, 1, 0], group: 5 }, 1));\n"  // 14
     "w.addHudItem({ type: 'key', id: 'fire', tex: TEX, w: 10, h: 10, ui_event: 1 });\n"              // 15
     "w.addHudItem({ type: 'listbox', id: 'list', w: 10, h: 10, item_h: 5, ui_event: 1 });\n"          // 16
     "fromJSON('{a: 1,\\n b: }');\n"                                                                  // 17
     "</script></html>\n",
     {"Javascript warning: can't convert huge to a font size (\"tiny\", \"small\", \"medium\", \"large\" or a "
      "number) for key \"size\"; 16 used in Body of dod://res/t/named.zml line 3:",
      "Javascript warning: audio.play: the sound device is not started (audio.startDevice()): nothing is heard "
      "until it is in Post of dod://res/t/named.zml line 6:",
      "ch6: play object",
      "Javascript warning: HUD time \"clock\": byframe on a layer without frame_time, so this clock stands still in "
      "Post of dod://res/t/named.zml line 7:",
      "Javascript warning: HUD time \"bare\": no num_w (a digit's size on the HUD), so it draws nothing in Post of "
      "dod://res/t/named.zml line 8:",
      "Javascript refusal: addEventHandler: unknown event type \"keys\" (\"key\", \"mouse\", \"pen\" or "
      "\"joystick\"); no handler added in Post of dod://res/t/named.zml line 9:",
      "Javascript warning: can't convert loud to a number for key \"volume\"; ignored in Post of "
      "dod://res/t/named.zml line 10:",
      "Javascript refusal: addUnit: the unit's pos lies outside the unitmap, so it cannot be filed; null answered in "
      "Post of dod://res/t/named.zml line 13:",
      "Javascript warning: unit 4: group 5 is none of the world's groups (0 to 0), so no group's move and attack "
      "masks apply to it in Post of dod://res/t/named.zml line 14:",
      "ch6: unit object",
      "Javascript warning: HUD item \"fire\": ui_event on a layer that is not the top layer (top_layer: true, or "
      "makeTop()), so it takes no taps until the layer is made top in Post of dod://res/t/named.zml line 15:",
      "Javascript warning: HUD item \"list\": ui_event on a layer that is not the top layer (top_layer: true, or "
      "makeTop()), so it takes no taps until the layer is made top in Post of dod://res/t/named.zml line 16:",
      "Javascript error: SyntaxError: value expected at offset 11 (line 2 of the text:  b: }) in Post of "
      "dod://res/t/named.zml line 17: fromJSON("}},
    // While the body is built: a picture that cannot be loaded is named at
    // the line of its own key, however its URL is written; a colour name
    // is read, a word that is none is named; so is an unknown item type.
    {"pictures",
     "<html><body>{ body: { w: '100%', h: '100%', items: [\n"                                     // 1
     "  { type: 'text', id: 't', text: 'hi', color: 'Red', size: 'huge' },\n"                     // 2
     "  { type: 'text', id: 'u', text: 'ho', color: 'reddish' },\n"                               // 3
     "  { type: 'txt', id: 'odd' },\n"                                                            // 4
     "  { type: 'div', id: 'pad', w: 10, h: 10 },\n"                                              // 5
     "  { type: 'div', id: 'ok', w: 10, h: 10, image: 'dod://res/t/logo.png' },\n"                // 6
     "  { type: 'div', id: 'gone', w: 10, h: 10, image: 'gone.png' },\n"                          // 7
     "  { type: 'div', id: 'pad2', w: 10, h: 10 },\n"                                             // 8
     "  { type: 'div', id: 'lost', w: 10, h: 10, image: ['dod://res/t/lost.png', 4] } ] } }</body>\n"  // 9
     "<script>DBOut('colors ' + (UIBody.getElementById('t').getColor() & 0xffffff).toString(16) + ' ' +\n"  // 10
     "  (UIBody.getElementById('u').getColor() & 0xffffff).toString(16));</script></html>\n",    // 11
     {"gone.png cannot be loaded: no such file, or it cannot be read (key \"image\", dod://res/t/pictures.zml "
      "line 7)",
      "Resource dod://res/t/lost.png cannot be loaded: no such file, or it cannot be read (key \"image\", "
      "dod://res/t/pictures.zml line 9)",
      "Javascript warning: can't convert huge to a font size (\"tiny\", \"small\", \"medium\", \"large\" or a "
      "number) for key \"size\"; 16 used in Body of dod://res/t/pictures.zml line 2:",
      "can't convert reddish to a colour (a number such as 0xff0000, a colour name such as \"red\", or "
      "\"#rrggbb\") for key \"color\"; ignored in Body of dod://res/t/pictures.zml line 3:",
      "Unknown UIItem type \"txt\": such items are left out (key \"type\", dod://res/t/pictures.zml line 4)",
      "ch6: colors ff0000 0"}},
    // A page that cannot be shown says why, and which call asked for it.
    {"switch",
     "<html><body>{ body: { w: '100%', h: '100%', items: [] } }</body>\n"  // 1
     "<script>\n"                                                           // 2
     "switchApp('dod://res/t/nowhere.zml');\n"                              // 3
     "</script></html>\n",
     {"Page dod://res/t/nowhere.zml failed to load: Error when parse post-scripts! (no such file, or it cannot "
      "be read) (asked by switchApp in dod://res/t/switch.zml line 3)",
      "zqx: the application ended after its root page failed to load"},
     3},
    {"bodyopen",
     "<body>{ body: { w: '100%', h: '100%', items: [] } }\n",
     {"Page dod://res/t/bodyopen.zml failed to load: Error when parse body-scripts!\n"},
     3},
};

// Holds no state of its own: directory, files and result are locals of the test body, so a row
// cannot depend on what another row left behind.
class ZQXPlacedFailuresRun : public ::testing::TestWithParam<PlacedCase> {};

// Runs once for each row of the table. It first lays out a bundle with the page and the files the
// pages name, then runs zqx in it, and last inspects the exit status and the error output. Every
// row gets the same set of files, whether its page uses them or not, so a file added for one page
// can silence a "no such file" message that another page expects.
TEST_P(ZQXPlacedFailuresRun, NameKeyPageAndLine) {
    // A reference is enough, as GoogleTest keeps the parameter alive for the whole test.
    const PlacedCase& c = GetParam();
    // Bundle and home both lie below this directory, which is made anew for each row, so that
    // nothing stored by one run can change the messages of the next.
    TempDir dir;
    // Lays down the bundle that the --bundle argument points to; the page and its resources are
    // then added to it.
    WriteFixtureBundle(dir, "8");
    MakeDirs(dir / "bundle/res/res/t");
    // Built once and used for both the file and the --entry URL, so the two cannot drift apart.
    const std::string name = std::string(c.name) + ".zml";
    dir.Write("bundle/res/res/t/" + name, c.page);
    // A real model is needed by "silent": the complaint that the model has no node 99 can only
    // come from a model that was loaded. Binary mode keeps the bytes unchanged on platforms that
    // translate line ends. If the source cannot be opened, the copy below comes out empty and the
    // test goes on, so the trouble shows up later as expected lines that are absent.
    std::ifstream model(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/3d/cube.j3d", std::ios::binary);
    // The output stream is a temporary, so it is flushed and closed at the end of this statement.
    // That matters because cut.j3d is made further down by reading this copy back from the disk.
    std::ofstream(dir / "bundle/res/res/t/cube.j3d", std::ios::binary) << model.rdbuf();
    // A model that is none, a model cut short and a height map of side 32.
    dir.Write("bundle/res/res/t/broken.j3d", "this is no model file");
    // A true picture for the item "ok" in "pictures", the counterpart to gone.png and lost.png,
    // which this test does not write. With it in place, the picture messages expected from that
    // page concern those two alone.
    dir.Write("bundle/res/res/t/logo.png",
              TempDir::Read(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/img/logo.png"));
    // Keeps the first 120 bytes of the model just copied, so the start of the file is genuine and
    // the reader gets past the version word before the data runs out. That separates this case
    // from broken.j3d, which is refused at the version word. The copy of cube.j3d must come first,
    // and the model must be longer than 120 bytes, or substr returns it whole and nothing is cut.
    dir.Write("bundle/res/res/t/cut.j3d", TempDir::Read(dir / "bundle/res/res/t/cube.j3d").substr(0, 120));
    // Made by count and not from a literal, since a string built from a C literal would end at its
    // first zero byte.
    std::string map(8, '\0');
    // Sets the lowest byte of the integer in bytes 4 to 7; the other three stay zero, so it reads
    // as 32. One file then serves both map refusals in "unseen": against raw_w 64 the side does
    // not match, while against raw_w 32 it does, and the refusal comes from the grid that was not
    // made without test: 1.
    map[4] = char(32); // int32 N, little-endian
    // The block of heights has to agree with the side stored above: 32 * 32 gives 1024 bytes, and
    // with 8 in front and 4 behind the file has 1036. Change the side in one place and the other
    // must follow. The parentheses matter too, as braces would make a string of the two listed
    // characters.
    dir.Write("bundle/res/res/t/h32.map", map + std::string(32 * 32, char(40)) + std::string(4, '\0'));
    // "named" plays this sound before and after it starts the device. With a real file there, the
    // first call is expected to warn about the device that is not started and still to answer an
    // object, and the second to complain about the volume only.
    std::ifstream sound(std::string(ZQX_TEST_DATA_DIR) + "/../../bundle/res/res/Trelk/3d/shot.wav", std::ios::binary);
    std::ofstream(dir / "bundle/res/res/t/shot.wav", std::ios::binary) << sound.rdbuf();
    // Starts the real program on the page as its root, without a window or a sound output. Asking
    // for 30 frames also gives the "exactly once" rule its force: a message repeated on every
    // frame would be counted many times and fail the test, where a single frame could hide it.
    Result r = RunZqx(dir, {"--headless", "--bundle", dir / "bundle", "--home", dir / "home", "--audio", "none",
                            "--frames", "30", "--entry", "dod://res/t/" + name});
    // An expectation, not an assertion, so a wrong status does not keep the loop below from
    // reporting which lines are absent. The whole error output is printed with it, since the
    // status alone would not tell what went wrong.
    EXPECT_EQ(r.status, c.status) << r.err;
    // Asks for a count of one, which catches both a message that is lost and one that is logged
    // twice. What the pages print with DBOut is looked for in the same output, under "ch6: ".
    // Those entries show what a refused or corrected value became: in "silent" the empty full
    // leaves "hp 100", and in "pictures" the colour 'Red' gives ff0000 while 'reddish' gives 0.
    for (const std::string& line : c.lines)
        EXPECT_EQ(Occurrences(r.err, line), 1u) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("line 0: <no data>"), std::string::npos) << r.err;
    // Guards the pages themselves. A call to a method that does not exist throws and ends the
    // script there, so the statements after it would go untested. Odd names such as creatUnit are
    // thus held to be methods that zqx really has.
    EXPECT_EQ(r.err.find("is not a function"), std::string::npos) << r.err;
    // The opening quote ties the match to keys that begin with "on", such as onLoad, onDammage and
    // onEvent. Without it the search would also hit unknown key "weapon", which ends in those
    // letters and which "misspelt" expects to be logged.
    EXPECT_EQ(r.err.find("unknown key \"on"), std::string::npos) << "handlers are keys of their own\n" << r.err;
}

// Turns each row into a test of its own, so a failure names its page and one page can be run alone
// with a filter, for instance Pages/ZQXPlacedFailuresRun.NameKeyPageAndLine/script. Without the
// naming function the tests would carry only their index, which changes when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Pages, ZQXPlacedFailuresRun, ::testing::ValuesIn(kPlacedCases),
                         [](const ::testing::TestParamInfo<PlacedCase>& info) { return std::string(info.param.name); });

} // namespace
