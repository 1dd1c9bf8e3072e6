// A terrain ground's description (position, height factor, cell size,
// colours, texture, level-of-detail view distances, fog, marks) over a
// small height map, as a world's "map" ground; the world steps and paints
// from a camera above it.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page =
        new FuzzLayer("terrain", {{"t.png", "image_decoder/rgba.png"}, {"h.map", "height_map/shaded16", 2}});
    page->Run(data, size,
              "layer.freeGame(); var ground = {map_url: 'res://h.map'};"
              "for (var k in desc) ground[k] = desc[k]; ground.type = 'map';"
              "var game = layer.initGame({type: 'sgame', ground: ground});"
              "if (game) { game.onLoad = function () { this.startGame(); }; game.waitForLoad(); }",
              4);
    return 0;
}
