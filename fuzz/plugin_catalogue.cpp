// The plug-in catalogue over any descriptor files: the input, cut at NUL
// bytes, is up to eight files "Plugin/<n>.xml" under the engine's root. A
// catalogue is made (one scan), rescanned with automatic loading, and asked
// to load and find some names. Besides not crashing: a name is registered
// once, and no library is ever loaded (every load ends in status 2).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/FuzzEngine.h"
#include "ZQXPlugin.h"
#include "ZQXServiceFactory.h"

namespace {

const int kFiles = 8;

struct Run {
    FuzzEngine base{"plugin"};
    std::string folder = base.root + "/Plugin/";
    Run() {
        mkdir(folder.c_str(), 0700);
        base.Start(&ZQXServiceFactory::Default());
    }
};

void Check(ZQXPlugin* catalogue, const char* name) {
    const ZQXString wanted(name);
    catalogue->Load(wanted);
    if (ZQXPlugin::PluginItem* item = catalogue->FindPlugin(wanted)) {
        if (!(item->GetName() == wanted)) __builtin_trap();
        if (item->GetStatus() != 2) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run run;
    if (size > 1 << 16) return 0;
    int files = 0;
    for (size_t start = 0; start <= size && files < kFiles; ++files) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        FuzzWrite(run.folder + std::to_string(files) + ".xml", data + start, end - start);
        start = end + 1;
    }
    for (int i = files; i < kFiles; ++i)
        unlink((run.folder + std::to_string(i) + ".xml").c_str());

    ZQXPlugin* catalogue = ZQXPlugin::Create(run.base.engine);
    catalogue->Refresh(true);
    catalogue->AutoLoad();
    for (const char* name : {"Pay", "a", ""})
        Check(catalogue, name);
    const int items = static_cast<ZQXGenPlugin*>(catalogue)->Num();
    // One item a name: the files hold at most kFiles names.
    if (items > files) __builtin_trap();
    catalogue->Release();
    return 0;
}
