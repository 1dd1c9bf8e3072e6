// A game world's description (gravity, wind, ground, groups, unit map,
// sky, bullets, units, walls) through the layer's initGame, then started
// and stepped while the layer paints; the next input frees it first.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = new FuzzLayer(
        "game", {{"t.png", "image_decoder/rgba.png"}, {"m.j3d", "model_reader/model", 1}, {"h.map", "height_map/flat16", 2}});
    page->Run(data, size, "layer.freeGame(); var game = layer.initGame(desc);"
              "if (game) { game.onLoad = function () { this.startGame(); }; game.waitForLoad(); }", 4);
    return 0;
}
