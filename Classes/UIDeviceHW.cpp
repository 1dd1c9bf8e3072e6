/*
 * Maps a machine's model text to a speed grade and a readable name through one fixed table; the
 * overloads without an argument look up the running machine.
 */
#include "UIDeviceHW.h"

#include "PlatformInfo.h"

namespace {

struct Model {
    const char* machine;
    int speed;
    const char* name; // null: the model text itself
};

// Newer models than these, and every other machine, are fast.
const Model kModels[] = {
    {"iPhone1,1", 0, "iPhone 1G"},   {"iPhone1,2", 0, "iPhone 3G"},   {"iPhone2,1", 2, "iPhone 3GS"},
    {"iPod1,1", 0, "iPod Touch 1G"}, {"iPod2,1", 0, "iPod Touch 2G"}, {"iPod3,1", 1, nullptr},
    {"i386", 2, "iPhone Simulator"},
};

// Returns null for a model not in the table, so each caller supplies its own fallback.
const Model* Find(const ZQXString& model) {
    for (const Model& m : kModels)
        if (model == ZQXString(m.machine)) return &m;
    return nullptr;
}

} // namespace

ZQXString UIDeviceHW::platform() {
    return ZQXString(PlatformInfo::Machine().c_str());
}

int UIDeviceHW::platformSpeed() {
    return platformSpeed(platform());
}

int UIDeviceHW::platformSpeed(const ZQXString& model) {
    const Model* m = Find(model);
    return m ? m->speed : 2;
}

ZQXString UIDeviceHW::platformString() {
    return platformString(platform());
}

// A row with a null name gives the model text back, as a missing row does: "iPod3,1" returns
// unchanged, though its speed is 1, not the fallback 2.
ZQXString UIDeviceHW::platformString(const ZQXString& model) {
    const Model* m = Find(model);
    return m && m->name ? ZQXString(m->name) : model;
}
