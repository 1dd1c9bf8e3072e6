#include "ZQXWritableFolders.h"

#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"

// Only the widget unpacker writes below the resource folder.
void zqxWritableFolders(ZQXEngine* engine, ZQXFolderGuard& guard) {
    guard.AddFolder(engine->GetSavePath());
    guard.AddFolder(engine->GetCachePath());
    guard.AddFolder(engine->GetTempPath());
}
