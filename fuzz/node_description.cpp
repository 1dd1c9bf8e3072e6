// A scene node's description through ZQX3DNode.createByCSS (model URL,
// transform, flags, children, materials, adjusters) added to the layer,
// which steps and paints it; the next input removes it first.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page =
        new FuzzLayer("node", {{"t.png", "image_decoder/rgba.png"}, {"m.j3d", "model_reader/model", 1}});
    page->Run(data, size,
              "if (typeof node == 'object' && node) layer.removeNode(node);"
              "var node = ZQX3DNode.createByCSS(desc); if (node) layer.addNode(node);",
              4);
    return 0;
}
