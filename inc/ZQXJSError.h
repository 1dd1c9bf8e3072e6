#pragma once
#include <jsapi.h>

#include "ZQXString.h"

class JSErrorReport;

// The engine's script-error line, for errors and warnings alike:
// "Javascript error: <message> in <file> line <n>: <source line>", with
// "<no data>" when the report carries no source line.
ZQXString zqxJSErrorLine(const char* message, const JSErrorReport* report);

// Writes zqxJSErrorLine on the script channel of the debug log.
void zqxJSWriteErrorReport(const char* message, const JSErrorReport* report);
