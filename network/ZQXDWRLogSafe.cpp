/*
 * Hides session values in DWR text before it is logged.
 */
#include "ZQXGenDWREngine.h"

ZQXString zqxDWRLogSafe(const ZQXString& text) {
    return ZQXHttpUtils::HideSessionValues(text, kDWRLoggedUnits, ";&#/?\r\n \t'\",)", false);
}
