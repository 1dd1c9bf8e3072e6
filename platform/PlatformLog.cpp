#include "PlatformLog.h"

#include <cstdio>

namespace PlatformLog {

void WriteLine(const char* utf8) {
    // stdio locks the stream for each call, so one fprintf keeps the line whole.
    std::fprintf(stderr, "%s\n", utf8 ? utf8 : "");
}

} // namespace PlatformLog
