#pragma once
// The page of FuzzLayer with a small world made afresh for each input: a
// unit map, one group, a bullet type ("shot") and a target unit (id 2) with
// hit points; the targets add the fuzzed unit, weapon or engine to it.
#include <string>

#include "FuzzLayer.h"

namespace FuzzWorld {

inline FuzzLayer* Page(const char* name) {
    return new FuzzLayer(name, {{"t.png", "image_decoder/rgba.png"}, {"m.j3d", "model_reader/model", 1}});
}

// The world's set-up, then then (which sees the world as "game").
inline std::string Script(const char* then) {
    return std::string("layer.freeGame();"
                       "var game = layer.initGame({type: 'sgame',"
                       " unitmap: {x: -16, y: -16, w: 8, h: 8, cell_w: 4, cell_h: 4},"
                       " groups: [{move: [1], attack: [1]}],"
                       " bullets: {group: 1, max_num: 8, types: [{name: 'shot', group: 0, speed: 0.5, life: 40,"
                       " size: 0.1, min_dmg: 10, max_dmg: 10, dmg_mask: 1}]}});"
                       "game.onLoad = function () { this.startGame(); }; game.waitForLoad();"
                       "var target = game.addUnit({type: 'static', map_kind: 'active', unit_id: 2, size: 0.5,"
                       " pos: [2, 0, 0], hp: [{full: 100}]}, 1);") +
           then;
}

} // namespace FuzzWorld
