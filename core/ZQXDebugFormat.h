#pragma once
#include <string>

#include "ZQXDebug.h"

// Appends the debug line of format and args to out as UTF-8.
void ZQXDebugFormat(std::string& out, const unsigned short* format, const ZQXDebugArg* args, int count);
