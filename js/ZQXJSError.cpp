/*
 * Builds and writes the log lines for script errors, warnings and refusals. Exceptions go through
 * ReportPending, which takes them off the context, and natives' complaints go through
 * ReportPlaced, which looks for a place to name. Both end in ErrorLine for the text and Write for
 * the output. The context's ZQXJSErrorLog supplies remembered source lines and author file names;
 * without one, lines are still written, with less detail. zqxJSCall ties this to running
 * functions: it reports a failure itself, so its caller finds no exception pending.
 */
#include "ZQXJSError.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Warnings.h>

#include <string>
#include <vector>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSFail.h"
#include "ZQXJSWatchdog.h"
#include "ZQXScriptPlace.h"

namespace {

const int kErrorMessageUnits = 480;

// The caller looks up source under the engine's own file and line, because only the place printed
// here is translated to the author's file.
ZQXString ErrorLine(JSContext* cx, ZQXJSLine kind, const ZQXString& message, const char* file, int line,
                    const ZQXString& source) {
    // A text put together from several files (a page and its includes)
    // names the file and line the author wrote.
    std::string where;
    int at = line;
    const ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx);
    // The text where holds must outlive file, which points into it until the line is put together.
    if (log && log->Locate(file, line, where, at)) file = where.c_str(), line = at;
    ZQXString text(zqxJSLinePrefix(kind));
    // A message can quote a page's text (a megabyte long name "is not
    // defined"): the line stays a line.
    text += zqxJSShownText(message, kErrorMessageUnits);
    text += ZQX_T(" in ");
    text += ZQXString(file ? file : "");
    text += ZQX_T(" line ");
    text += ZQXString(line, 1);
    text += ZQX_T(": ");
    text += source;
    return text;
}

// The line the context remembers for file and line, else "<no data>".
ZQXString RememberedLine(JSContext* cx, const char* file, int line, int column) {
    ZQXString source;
    const ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx);
    if (!log || !log->SourceLine(file, line, column, source)) source = ZQX_T("<no data>");
    return source;
}

// An attached log counts repeats of a line it has already written instead of writing them again;
// without a log, every line goes straight out.
void Write(JSContext* cx, const ZQXString& line) {
    if (ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx))
        log->Write(line);
    else
        zqxJSLogLine(line);
}

} // namespace

const char* zqxJSLinePrefix(ZQXJSLine kind) {
    switch (kind) {
    case ZQXJSLine::kWarning:
        return "Javascript warning: ";
    case ZQXJSLine::kRefusal:
        return "Javascript refusal: ";
    case ZQXJSLine::kError:
        break;
    }
    return "Javascript error: ";
}

ZQXString zqxJSErrorLine(JSContext* cx, const char* message, const JSErrorReport* report) {
    const char* file = report ? report->filename : nullptr;
    const int line = report ? static_cast<int>(report->lineno) : 0;
    ZQXString source;
    if (report && report->linebuf()) {
        // Syntax errors come with the line the parser stopped in.
        const char16_t* lb = report->linebuf();
        int n = static_cast<int>(report->linebufLength());
        std::vector<unsigned short> units(lb, lb + n);
        source.FromText16(units.data(), n);
    } else {
        // Runtime errors carry no line buffer, so the text comes from the sources the log
        // remembers.
        source = RememberedLine(cx, file, line, report ? static_cast<int>(report->column) : 0);
    }
    return ErrorLine(cx, ZQXJSLine::kError, ZQXString(message ? message : ""), file, line, source);
}

void zqxJSWriteErrorReport(JSContext* cx, const char* message, const JSErrorReport* report) {
    Write(cx, zqxJSErrorLine(cx, message, report));
}

// The pending exception's line, its message after prefix.
static int ReportPending(JSContext* cx, const char* file, int line, const char* prefix) {
    // Returns 0 when nothing was pending, as after a script that was terminated without an
    // exception, and 1 once a line was written.
    if (!JS_IsExceptionPending(cx)) return 0;
    JS::ExceptionStack stack(cx);
    // Stealing empties the context's exception slot, so the builder below can run script without
    // mixing its own exceptions with this one.
    if (!JS::StealPendingExceptionStack(cx, &stack)) {
        JS_ClearPendingException(cx);
        zqxJSWriteErrorReport(cx, "unknown exception", nullptr);
        return 1;
    }
    JS::ErrorReportBuilder builder(cx);
    // Building the report may itself throw (a toString that throws): the
    // first exception is what gets reported, anything later is dropped.
    if (!builder.init(cx, stack, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx);
        zqxJSWriteErrorReport(cx, "exception that cannot be shown", nullptr);
        return 1;
    }
    JSErrorReport* report = builder.report();
    // "Error: boom", as scripts print the exception.
    const char* message = builder.toStringResult().c_str();
    if (!message && report && report->message()) message = report->message().c_str();
    // A report with no file or no line takes the caller's place. The column is reset because it
    // belonged to no known line.
    if (report && file && *file && (!report->filename || !*report->filename || report->lineno == 0)) {
        report->filename = file;
        report->lineno = line > 0 ? static_cast<unsigned>(line) : 0;
        report->column = 0;
    }
    const std::string shown = std::string(prefix) + (message ? message : "");
    zqxJSWriteErrorReport(cx, shown.c_str(), report);
    // Drops whatever building or writing the line left pending, so the context comes back without
    // an exception.
    JS_ClearPendingException(cx);
    return 1;
}

int zqxJSReportPendingAt(JSContext* cx, const char* file, int line) {
    return ReportPending(cx, file, line, "");
}

int zqxJSReportPending(JSContext* cx) {
    return zqxJSReportPendingAt(cx, nullptr, 0);
}

void zqxJSReportRejection(JSContext* cx, JS::HandleValue reason, const char* file, int line) {
    const char* prefix = "Uncaught (in promise) ";
    // Error objects go back through the pending exception so that ReportPending formats them. Any
    // other reason, such as a plain string, has no line of its own and takes file and line.
    JS::RootedObject error(cx, reason.isObject() ? &reason.toObject() : nullptr);
    if (error && JS_ErrorFromException(cx, error)) {
        // An error object names the line it was made on.
        JS_SetPendingException(cx, reason, JS::ExceptionStackBehavior::DoNotCapture);
        ReportPending(cx, file, line, prefix);
        return;
    }
    ZQXString message(prefix);
    message += zqxJSShownText(cx, reason);
    Write(cx, ErrorLine(cx, ZQXJSLine::kError, message, file, line, RememberedLine(cx, file, line, 0)));
}

// A native's complaint names the script line that called it; with no
// script running, the line of the page being built that the key (and the
// value, when shown is not empty) stands on.
static void ReportPlaced(JSContext* cx, ZQXJSLine kind, const ZQXString& message, const ZQXString& shown) {
    JS::AutoFilename caller;
    unsigned line = 0, column = 0;
    if (cx && JS::DescribeScriptedCaller(cx, &caller, &line, &column) && caller.get()) {
        Write(cx,
              ErrorLine(cx, kind, message, caller.get(), static_cast<int>(line),
                        RememberedLine(cx, caller.get(), static_cast<int>(line), static_cast<int>(column))));
        return;
    }
    std::string built;
    int at = 0;
    ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx);
    if (log && log->BuildPlace(ZQXScriptPlace::Key(), shown, built, at)) {
        Write(cx, ErrorLine(cx, kind, message, built.c_str(), at, RememberedLine(cx, built.c_str(), at, 0)));
        return;
    }
    Write(cx, ErrorLine(cx, kind, message, "", 0, ZQXString(ZQX_T("<no data>"))));
}

void zqxJSReportError(JSContext* cx, const ZQXString& message, const char* file) {
    if (file && *file) {
        Write(cx, ErrorLine(cx, ZQXJSLine::kError, message, file, 0, ZQXString(ZQX_T("<no data>"))));
        return;
    }
    ReportPlaced(cx, ZQXJSLine::kError, message, ZQXString());
}

void zqxJSReportLine(JSContext* cx, ZQXJSLine kind, const ZQXString& message) {
    ReportPlaced(cx, kind, message, ZQXString());
}

// Passing shown on lets BuildPlace pick, among several lines with the same key, the one that holds
// this value.
void zqxJSReportValueError(JSContext* cx, const ZQXString& message, const ZQXString& shown) {
    ReportPlaced(cx, ZQXJSLine::kWarning, message, shown);
}

void zqxJSReportTextError(JSContext* cx, const ZQXString& message, const ZQXString& text, int offset) {
    ZQXString shown;
    const int line = ZQXJSErrorLog::LineOfOffset(text, offset, shown);
    zqxJSReportError(cx, message + ZQX_T(" (line ") + ZQXString(line, 1) + ZQX_T(" of the text: ") + shown + ZQX_T(")"));
}

static void OnWarning(JSContext* cx, JSErrorReport* report) {
    zqxJSWriteErrorReport(cx, report && report->message() ? report->message().c_str() : "", report);
}

// Attaching the log here gives later reports on cx their remembered source lines and repeat
// counting.
void zqxJSInstallWarningReporter(JSContext* cx) {
    JS::SetWarningReporter(cx, OnWarning);
    ZQXJSErrorLog::Attach(cx);
}

int zqxJSCall(JSContext* cx, JS::HandleObject thisObj, JS::HandleValue fval, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval) {
    ZQXJSRun run(cx);
    ZQXJSWatchdog* watchdog = ZQXJSWatchdog::Current();
    // The watchdog is the thread's current one and may watch another context, whose blocked
    // functions have no bearing on this call.
    if (watchdog && watchdog->Context() != cx) watchdog = nullptr;
    // A blocked function is not run at all: the caller gets -1 and undefined, the same as for a
    // failed call.
    if (watchdog && fval.isObject() && watchdog->Blocked(&fval.toObject())) {
        rval.setUndefined();
        return -1;
    }
    if (JS_CallFunctionValue(cx, thisObj, fval, args, rval)) return 0;
    // The exception is reported before the watchdog hears of the failure, so its line comes ahead
    // of anything AfterFailedCall does.
    zqxJSReportPending(cx);
    if (watchdog) watchdog->AfterFailedCall(fval);
    rval.setUndefined();
    return -1;
}

bool zqxJSFail(JSContext* cx, const char* method, const char* why) {
    // An exception already pending tells the first cause and is kept. The constant false lets a
    // native return this call directly.
    if (!JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s: %s", method, why);
    return false;
}
