#pragma once
// Evaluates test script text (UTF-8) in the current global.
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <string>

#include "ZQXJSBinding.h"

// The value of text in v; false when it threw (the error is reported in the
// engine's error line and cleared).
inline bool zqxTestEvaluate(JSContext* cx, const std::string& text, JS::MutableHandleValue v,
                            const char* file = "test.js") {
    JS::CompileOptions options(cx);
    options.setFileAndLine(file, 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    if (source.init(cx, text.c_str(), text.size(), JS::SourceOwnership::Borrowed) &&
        JS::Evaluate(cx, options, source, v))
        return true;
    zqxJSReportPending(cx);
    return false;
}
