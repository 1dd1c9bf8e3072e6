#pragma once
#include "ZQXString.h"

// The path of an entry that a folder listing returned. A plain join: the
// path join would read an entry named like "c:x" as an absolute path and
// leave the folder.
ZQXString ZQXFolderEntry(const ZQXString& folder, const ZQXString& name);
