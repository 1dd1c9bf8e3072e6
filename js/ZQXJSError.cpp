#include "ZQXJSError.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Warnings.h>

#include <vector>

#include "ZQXJSBinding.h"
#include "ZQXJSWatchdog.h"

ZQXString zqxJSErrorLine(const char* message, const JSErrorReport* report) {
    ZQXString line(ZQX_T("Javascript error: "));
    line += ZQXString(message ? message : "");
    line += ZQX_T(" in ");
    line += ZQXString(report && report->filename ? report->filename : "");
    line += ZQX_T(" line ");
    line += ZQXString(report ? static_cast<int>(report->lineno) : 0, 1);
    line += ZQX_T(": ");
    if (report && report->linebuf()) {
        ZQXString src;
        const char16_t* lb = report->linebuf();
        int n = static_cast<int>(report->linebufLength());
        std::vector<unsigned short> units(lb, lb + n);
        src.FromText16(units.data(), n);
        line += src;
    } else {
        line += ZQX_T("<no data>");
    }
    return line;
}

void zqxJSWriteErrorReport(const char* message, const JSErrorReport* report) {
    zqxJSLogLine(zqxJSErrorLine(message, report));
}

int zqxJSReportPending(JSContext* cx) {
    if (!JS_IsExceptionPending(cx)) return 0;
    JS::ExceptionStack stack(cx);
    if (!JS::StealPendingExceptionStack(cx, &stack)) {
        JS_ClearPendingException(cx);
        zqxJSWriteErrorReport("unknown exception", nullptr);
        return 1;
    }
    JS::ErrorReportBuilder builder(cx);
    // Building the report may itself throw (a toString that throws): the
    // first exception is what gets reported, anything later is dropped.
    if (!builder.init(cx, stack, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx);
        zqxJSWriteErrorReport("exception that cannot be shown", nullptr);
        return 1;
    }
    const JSErrorReport* report = builder.report();
    // "Error: boom", as scripts print the exception.
    const char* message = builder.toStringResult().c_str();
    if (!message && report && report->message()) message = report->message().c_str();
    zqxJSWriteErrorReport(message, report);
    JS_ClearPendingException(cx);
    return 1;
}

void zqxJSReportError(JSContext*, const ZQXString& message, const char* file) {
    ZQXString line(ZQX_T("Javascript error: "));
    line += message;
    line += ZQX_T(" in ");
    line += ZQXString(file ? file : "");
    line += ZQX_T(" line 0: <no data>");
    zqxJSLogLine(line);
}

static void OnWarning(JSContext*, JSErrorReport* report) {
    zqxJSWriteErrorReport(report && report->message() ? report->message().c_str() : "", report);
}

void zqxJSInstallWarningReporter(JSContext* cx) {
    JS::SetWarningReporter(cx, OnWarning);
}

int zqxJSCall(JSContext* cx, JS::HandleObject thisObj, JS::HandleValue fval, const JS::HandleValueArray& args,
              JS::MutableHandleValue rval) {
    ZQXJSRun run(cx);
    if (JS_CallFunctionValue(cx, thisObj, fval, args, rval)) return 0;
    zqxJSReportPending(cx);
    rval.setUndefined();
    return -1;
}
