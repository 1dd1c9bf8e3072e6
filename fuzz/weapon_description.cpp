// A weapon's description on a user unit of a small started world (its
// bullet by name or number, muzzle node, aim, clip, reload, callbacks); the
// weapon locks on the target and fires while the world steps and paints.
#include "support/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzLayer* page = FuzzWorld::Page("weapon");
    page->Run(data, size,
              FuzzWorld::Script("var u = game.addUnit({type: 'user', map_kind: 'active', unit_id: 1, size: 0.5,"
                                " pos: [0, 0, 0], ammos: [{name: 'shells', full_num: 10}], weapons: [desc]}, 1);"
                                "if (u) { u.lockTarget(1, 20, 0.5); var w = u.getWeaponById(0);"
                                " if (w) { w.fireOn(1); w.shoot(); w.reloadClip(); } }")
                  .c_str(),
              4);
    return 0;
}
