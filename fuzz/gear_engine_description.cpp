// A gear engine's description (default gear, automatic shifting, shift
// time, revolutions, gears) on a user unit of a small started world; the
// engine runs at full power and shifts up and down while the world steps.
#include "support/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = FuzzWorld::Page("gear");
    page->Run(data, size,
              FuzzWorld::Script("var u = game.addUnit({type: 'user', map_kind: 'active', unit_id: 1, size: 0.5,"
                                " pos: [0, 0, 0], power2acc: 0.01, frcnfactor: 0.5, engine: desc}, 1);"
                                "var e = u && u.getEngine();"
                                "if (e) { e.setPowerLevel(1); e.gearUp(); e.gearDown(); e.shiftTo(2); }")
                  .c_str(),
              4);
    return 0;
}
