#include "ZQXDebug.h"

#include <cstdint>
#include <string>

#include "PlatformDebugLog.h"
#include "ZQXDebugFormat.h"

namespace {

// Every channel is on; nothing in the engine changes the mask.
const uint32_t iDebugChnMask = 0xFFFFFFFFu;

} // namespace

int ZQXDebug::IsOn(int channel) {
    // Checked before shifting: a shift by -1 or 32 is undefined.
    if (channel < 0 || channel > 31) return 0;
    return (iDebugChnMask >> channel) & 1u ? 1 : 0;
}

void ZQXDebug::SetCapture(Capture fn, void* context) {
    PlatformDebugLog::SetCapture(fn, context);
}

void ZQXDebug::Write(int channel, const unsigned short* format, const ZQXDebugArg* args, int count) {
    std::string line;
    ZQXDebugFormat(line, format, args, count);
    PlatformDebugLog::WriteLine(channel, line.data(), line.size());
}
