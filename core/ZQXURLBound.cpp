#include "ZQXURLBound.h"

#include "ZQXDebug.h"
#include "ZQXScriptPlace.h"

bool ZQXURLBound::Refused(const ZQXString& url, const char* what) {
    if (url.Len() <= kMostUnits) return false;
    ZQX_DPF(1, "%s refused: a URL of %d characters, past the bound of %d%s", what, url.Len(), kMostUnits,
            ZQXScriptPlace::Suffix("").c_str());
    return true;
}
