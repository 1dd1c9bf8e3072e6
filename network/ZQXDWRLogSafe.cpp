#include "ZQXGenDWREngine.h"

namespace {

// The units of a request or reply a log line keeps: only they are copied.
constexpr int kLoggedUnits = 4096;

} // namespace

ZQXString zqxDWRLogSafe(const ZQXString& text) {
    return ZQXHttpUtils::HideSessionValues(text, kLoggedUnits, ";&#/?\r\n \t'\",)", false);
}
