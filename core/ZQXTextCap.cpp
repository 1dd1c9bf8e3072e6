#include "ZQXTextCap.h"

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"

namespace ZQXTextCap {

namespace {

// The key of the last cut logged on this thread.
thread_local const char* tLastCut = nullptr;

} // namespace

bool Cap(ZQXString& text, const char* key) {
    const int length = text.Len();
    if (length <= kMostChars) return false;
    int keep = kMostChars;
    const unsigned short last = *text(keep - 1);
    if (last >= 0xD800 && last <= 0xDBFF) --keep; // the pair's first half
    text = text.Left(keep);
    LogCut(key, length, keep);
    return true;
}

void LogCut(const char* key, int64_t length, int kept) {
    if (tLastCut == key) return;
    tLastCut = key;
    ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: a text of %lld characters, more than %d: cut to its first %d", key,
            static_cast<long long>(length), kMostChars, kept);
}

ZQXString Capped(const ZQXString& text, const char* key) {
    ZQXString copy = text;
    Cap(copy, key);
    return copy;
}

} // namespace ZQXTextCap
