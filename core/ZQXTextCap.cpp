#include "ZQXTextCap.h"

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"

namespace ZQXTextCap {

namespace {

// The key of the last cut logged on this thread.
thread_local const char* tLastCut = nullptr;

// The characters of a text longer than kMostChars that are kept.
int Kept(const ZQXString& text) {
    int keep = kMostChars;
    const unsigned short last = *text(keep - 1);
    if (last >= 0xD800 && last <= 0xDBFF) --keep; // the pair's first half
    return keep;
}

} // namespace

bool Cap(ZQXString& text, const char* key) {
    const int length = text.Len();
    if (length <= kMostChars) return false;
    const int keep = Kept(text);
    text = text.Left(keep);
    LogCut(key, length, keep);
    return true;
}

ZQXString LaidOut(const ZQXString& text, const char* key, bool& logged) {
    const int length = text.Len();
    if (length <= kMostChars) return text;
    const int keep = Kept(text);
    if (!logged)
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: a text of %d characters, more than %d: only its first %d are laid out",
                key, length, kMostChars, keep);
    logged = true;
    return text.Left(keep);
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
