#pragma once
#include <string>

#include "ZQXString.h"

// The UTF-8 form of a path, as the platform layer takes it. A text holding a
// 0 unit gives the empty path, which names no file: cut at the 0 it would
// name another one (a parent folder, say). So does a path longer than any
// the system opens (PlatformFS::kLongestPath): the system refuses it anyway,
// and refusing it here keeps a megabyte text out of every step on the way.
std::string ZQXUtf8Path(const ZQXString& path);
