/*
 * Joins a folder and an entry name, adding "/" only where missing.
 */
#include "ZQXFolderEntry.h"

#include "ZQXText.h"

ZQXString ZQXFolderEntry(const ZQXString& folder, const ZQXString& name) {
    ZQXString path(folder);
    if (path.Len() > 0 && *path(path.Len() - 1) != '/') path += ZQX_T("/");
    path += name;
    return path;
}
