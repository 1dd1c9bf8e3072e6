#include "ZQXJSBinding.h"

#include <vector>

#include "PlatformDebugLog.h"

// Script errors, warnings and DBOut lines go to channel 6.
void zqxJSLogLine(const ZQXString& text) {
    std::vector<char> utf8(static_cast<size_t>(text.Len()) * 3 + 1);
    int n = text.ToText8(utf8.data(), 0);
    PlatformDebugLog::WriteLine(6, utf8.data(), n > 0 ? static_cast<size_t>(n) : 0);
}
