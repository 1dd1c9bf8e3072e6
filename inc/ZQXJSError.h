#pragma once
#include <jsapi.h>

#include "ZQXString.h"

class JSErrorReport;

// The engine's script-error line, for the interpreter's errors and warnings
// alike: "Javascript error: <message> in <file> line <n>: <source line>", with
// the source line from the report (syntax errors) or from the texts the
// context evaluated (ZQXJSErrorLog), else "<no data>".
ZQXString zqxJSErrorLine(JSContext* cx, const char* message, const JSErrorReport* report);

// Writes zqxJSErrorLine on the script channel of the debug log; a line the
// context wrote before is only counted (ZQXJSErrorLog).
void zqxJSWriteErrorReport(JSContext* cx, const char* message, const JSErrorReport* report);

// Logs an error a reader found at offset in text (input a script handed a
// native, not a script run) in the same line, placed at the script line
// that called the native (page and line); the message names the line of
// text holding offset (from 1) and shows it.
void zqxJSReportTextError(JSContext* cx, const ZQXString& message, const ZQXString& text, int offset);

// Logs the reason of a rejected promise that nothing handled, in the same
// line as an uncaught exception, its message after "Uncaught (in promise) ":
// an error object at the line it was made on, any other reason at file and
// line (where the promise was rejected).
void zqxJSReportRejection(JSContext* cx, JS::HandleValue reason, const char* file, int line);
