// A unit's description (its type picks static, stone, user, ai, subnode,
// tower or ntmove; position, size, hit points, nodes, map kind, moves)
// added to a small started world beside a target unit, then stepped and
// painted.
#include "support/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = FuzzWorld::Page("unit");
    page->Run(data, size, FuzzWorld::Script("var u = game.addUnit(desc, 1);").c_str(), 4);
    return 0;
}
