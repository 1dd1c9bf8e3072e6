/*
 * Registers five engine paths with the caller's guard: resources, widgets, saves, cache and
 * temporary files.
 */
#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"
#include "ZQXJSSystem.h"

void zqxWritableFolders(ZQXEngine* engine, ZQXFolderGuard& guard) {
    guard.AddFolder(engine->GetResPath());
    guard.AddFolder(engine->GetWidgetPath());
    guard.AddFolder(engine->GetSavePath());
    guard.AddFolder(engine->GetCachePath());
    guard.AddFolder(engine->GetTempPath());
}
