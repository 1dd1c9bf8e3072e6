// A 3D layer's description (render list, frame timing, camera, particles
// and their sprite types, sparks and their types, level-of-detail and audio
// ranges, top layer, HUD size) applied through the page's applyCSS to a new
// layer; then a world on it sets off every spark type and the particle
// system takes a particle of every type while the layer steps and paints.
// Nothing may crash, overflow or leave an exception pending.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = new FuzzLayer("layer", {{"t.png", "image_decoder/rgba.png"}});
    page->Run(data, size,
              "UIBody.removeChild(layer); layer = createItemByType('3dlayer'); layer.setW(64); layer.setH(64);"
              "layer.applyCSS(desc); layer.applyCSS({frame_update: 1, frame_min: 0}); UIBody.appendChild(layer);"
              "var g = layer.initGame({type: 'sgame'});"
              "for (var i = 0; i < 4; ++i) { if (g) g.addSpark(i, [i, 0, 0]);"
              " var ps = layer.getParticleSys(); if (ps) ps.addParticle(i, [0, 0, -i], [0.1, 0, 0], 1, 1); }");
    return 0;
}
