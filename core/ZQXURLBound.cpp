/*
 * Refuses URLs longer than kMostUnits and logs each refusal with its script place; one of exactly
 * kMostUnits passes. The logged length is capped at INT32_MAX.
 */
#include "ZQXURLBound.h"

#include "ZQXDebug.h"
#include "ZQXScriptPlace.h"

bool ZQXURLBound::Refused(const ZQXString& url, const char* what) {
    if (url.Len() <= kMostUnits) return false;
    Report(url.Len(), what);
    return true;
}

void ZQXURLBound::Report(int64_t units, const char* what) {
    // A script string is shorter than 2^31 units.
    ZQX_DPF(1, "%s refused: a URL of %d characters, past the bound of %d%s", what,
            static_cast<int>(units > INT32_MAX ? INT32_MAX : units), kMostUnits, ZQXScriptPlace::Suffix("").c_str());
}
