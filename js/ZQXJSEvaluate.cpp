#include <js/CompilationAndEvaluation.h>
#include <js/GlobalObject.h>
#include <js/SourceText.h>

#include "ZQXJSBinding.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSText.h"
#include "ZQXJSWatchdog.h"

int zqxJSEvaluate(JSContext* cx, JS::HandleObject thisObj, const ZQXString& text, const char* file, int line,
                  JS::MutableHandleValue rval) {
    ZQXJSRun run(cx);
    ZQXJSChars chars(text);
    if (line < 1) line = 1;
    zqxJSRememberSource(cx, file, line, text);
    JS::CompileOptions options(cx);
    options.setFileAndLine(file ? file : "", static_cast<unsigned>(line));
    JS::SourceText<char16_t> source;
    bool ok = source.init(cx, chars.Chars(), chars.Len(), JS::SourceOwnership::Borrowed);
    if (ok) {
        if (thisObj && thisObj != JS::CurrentGlobalOrNull(cx)) {
            // A non-global object is evaluated on through an environment chain.
            JS::RootedObjectVector chain(cx);
            ok = chain.append(thisObj) && JS::Evaluate(cx, chain, options, source, rval);
        } else {
            ok = JS::Evaluate(cx, options, source, rval);
        }
    }
    if (ok) return 0;
    // An error without a place of its own (the parser's "too much
    // recursion" for a text nested too deep) is placed at the text's start.
    zqxJSReportPendingAt(cx, file, line);
    rval.setUndefined();
    return -1;
}
