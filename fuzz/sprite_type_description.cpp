// A sprite type's description (texture window, frames, strip, play speed,
// blending, aspect, random angle, speed factor, shrink, fade, gravity,
// wind) added to the layer's particle system, which then takes particles of
// that type and steps and paints them.
#include "support/FuzzLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = [] {
        auto* p = new FuzzLayer("sprite", {{"t.png", "image_decoder/rgba.png"}});
        JS::RootedValue ignored(p->cx());
        if (!p->Eval("layer.applyCSS({particles: {num: 64}});", &ignored)) abort();
        return p;
    }();
    page->Run(data, size,
              "var ps = layer.getParticleSys(); ps.reset(); ps.clearTypes(); var t = ps.addType(desc);"
              "for (var i = 0; i < 8; ++i) ps.addParticle(t, [i, 0, -4], [0.1, 0.1 * i, 0], 1, 1);",
              4);
    return 0;
}
