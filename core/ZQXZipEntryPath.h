#pragma once
#include <string>

#include "ZQXString.h"

// Places an archive entry's name below the target folder. Names that are
// absolute, have ':' as their second unit, hold a ".." segment, a '\' or an
// '@' are refused before joining; after the join with the folder, the result
// must still lie below the folder. On success rel is the path below the
// folder in UTF-8, '/'-separated, without empty or "." parts (empty when the
// name is the folder itself), and the result is 0; otherwise -1.
int ZQXZipEntryPath(const ZQXString& folder, const ZQXString& name, std::string& rel);
