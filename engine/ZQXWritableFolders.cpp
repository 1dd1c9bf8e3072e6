#include "ZQXWritableFolders.h"

#include "ZQXAppContext.h"
#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"
#include "ZQXGuestPartition.h"

// Only the widget unpacker writes below the resource folder; a guest
// writes only into its own partition.
void zqxWritableFolders(ZQXEngine* engine, ZQXFolderGuard& guard) {
    if (const ZQXAppContext* guest = ZQXGuestPartition::Guest(engine)) {
        guard.AddFolder(guest->GetGuestFolder());
        return;
    }
    guard.AddFolder(engine->GetSavePath());
    guard.AddFolder(engine->GetCachePath());
    guard.AddFolder(engine->GetTempPath());
}
