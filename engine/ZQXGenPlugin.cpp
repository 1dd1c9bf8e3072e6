/*
 * Keeps a list of plugins described by the XML files in the engine's Plugin folder, and loads
 * their libraries on request. Construction scans that folder without loading anything. AutoLoad
 * and Load then take a listed item through LoadItem to its library's entry function, which
 * receives the engine.
 */
#include "ZQXEngine.h"
#include "ZQXFolderEntry.h"
#include "ZQXOSKit.h"
#include "ZQXPlugin.h"
#include "ZQXText.h"

ZQXPlugin* ZQXPlugin::Create(ZQXEngine* engine) {
    return new ZQXGenPlugin(engine);
}

ZQXGenPlugin::ZQXGenPlugin(ZQXEngine* engine) : lpEngine(engine) {
    Refresh(false);
}

int ZQXGenPlugin::IndexOf(const ZQXString& name) const {
    for (int i = 0; i < iItems.Num(); ++i) {
        if (iItems[i].sName == name) return i;
    }
    return -1;
}

ZQXPlugin::PluginItem* ZQXGenPlugin::FindPlugin(const ZQXString& name) {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &iItems[i];
}

void ZQXGenPlugin::Refresh(bool autoLoad) {
    const ZQXString folder = lpEngine->GetRootPath() * ZQX_T("Plugin");
    ZQXFindFile* find = ZQXOSKit::FindFirst(folder * ZQX_T("*.xml"), 2);
    if (!find) return;
    do {
        GenPluginItem fresh;
        fresh.Import(ZQXFolderEntry(folder, find->Name()));
        int at = IndexOf(fresh.sName);
        if (at < 0) {
            at = iItems.AddItem(fresh);
        } else if (fresh.dwVersion > iItems[at].dwVersion) {
            // A newer version replaces the item and starts unloaded.
            iItems.Remove(at, 1);
            // The index is taken anew, since the replacement need not land where the old item
            // stood.
            at = iItems.AddItem(fresh);
        }
        // Otherwise the registered item stays and the fresh one is dropped.
        if (autoLoad && (iItems[at].dwFlag & 1)) LoadAndEnter(iItems[at]);
    } while (find->FindNext() == 0);
    find->Close();
}

void ZQXGenPlugin::AutoLoad() {
    for (int i = 0; i < iItems.Num(); ++i) {
        if (iItems[i].dwFlag & 1) LoadAndEnter(iItems[i]);
    }
}

int ZQXGenPlugin::Load(const ZQXString& name) {
    int i = IndexOf(name);
    return i < 0 ? -1 : LoadAndEnter(iItems[i]);
}

void ZQXGenPlugin::LoadItem(GenPluginItem& item) {
    // Only status 1 ends here: an item whose load failed (status 2) is tried again on the next
    // call.
    if (item.dwStatus == 1) return;
    if (!item.lpLib) item.lpLib = PluginLib::Create();
    item.dwStatus = item.lpLib->Load(item.sDll) == 0 ? 1 : 2;
}

// Gives back the entry function's own result, or -1 when the library did not load or has no entry.
int ZQXGenPlugin::LoadAndEnter(GenPluginItem& item) {
    LoadItem(item);
    if (item.dwStatus != 1) return -1;
    ZQXPluginEntry entry = item.lpLib->Entry();
    return entry ? entry(lpEngine) : -1;
}
