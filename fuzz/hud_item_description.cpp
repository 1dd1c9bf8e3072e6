// A HUD item's description (its type picks the class: shape, icon, key,
// fliper, map, map mark, 3x3 division, text and score items, count-down
// icon, value bar, number, clock, list box, menu dock) added to the layer,
// which steps and paints it; the next input removes it first.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = new FuzzLayer("hud", {{"t.png", "image_decoder/rgba.png"}});
    page->Run(data, size,
              "if (typeof hud == 'object' && hud) layer.removeHudItem(hud); var hud = layer.addHudItem(desc);", 4);
    return 0;
}
