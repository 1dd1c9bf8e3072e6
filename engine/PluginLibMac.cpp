#include "ZQXPlugin.h"

ZQXGenPlugin::PluginLib* ZQXGenPlugin::PluginLib::Create() {
    return new PluginLibMac();
}

// Native plug-in libraries are never loaded: a descriptor could otherwise
// make the engine run any code that a file names.
int PluginLibMac::Load(const ZQXString&) {
    return -1;
}

int PluginLibMac::Unload() {
    return -1;
}

ZQXPluginEntry PluginLibMac::Entry() {
    return nullptr;
}
