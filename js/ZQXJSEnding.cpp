/*
 * Keeps, for each thread, the context whose application is ending, so that natives can turn work
 * down with a logged line. Refused returns true while a context is set, and End clears it only
 * when given that same context.
 */
#include "ZQXJSEnding.h"

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

namespace {
thread_local JSContext* tEnding = nullptr;
} // namespace

void ZQXJSEnding::Begin(JSContext* cx) {
    if (cx) tEnding = cx;
}

void ZQXJSEnding::End(JSContext* cx) {
    if (cx && tEnding == cx) tEnding = nullptr;
}

bool ZQXJSEnding::Refused(const char* what) {
    if (!tEnding) return false;
    zqxJSReportLine(tEnding, ZQXJSLine::kRefusal, ZQXString(what) + ZQXString(" refused: the application is ending"));
    return true;
}

bool ZQXJSEnding::Refused(const char* what, const ZQXString& shown) {
    if (!tEnding) return false;
    zqxJSReportLine(tEnding, ZQXJSLine::kRefusal,
                    ZQXString(what) + ZQXString(" ") + zqxJSShownText(shown) +
                        ZQXString(" refused: the application is ending"));
    return true;
}
