#include "ZQXTextBuilder.h"

#include <algorithm>
#include <string>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXScriptPlace.h"

namespace {

// Storage below this grows without a look at the process's memory (a look
// reads the kernel's counts); the watchdog sees such blocks as the call
// returns.
constexpr int64_t kCountedUnits = int64_t(1) << 18;

} // namespace

ZQXTextBuilder::ZQXTextBuilder(const char* key, int most) : lpKey(key), iMost(most) {}

ZQXTextBuilder::~ZQXTextBuilder() {
    ZQXMem::Free(lpUnits);
}

void ZQXTextBuilder::Refuse(bool overBound) {
    iRefused = true;
    // Once a call: a call may build many such texts.
    if (overBound && ZQXNesting::FirstLine((std::string("text ") + lpKey).c_str()))
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: a text of more than %d characters: refused%s", lpKey, iMost,
                ZQXScriptPlace::Suffix("").c_str());
}

bool ZQXTextBuilder::Reserve(int64_t units) {
    if (units <= iCap) return true;
    if (units > iMost) {
        Refuse(true);
        return false;
    }
    int64_t cap = std::max<int64_t>(units, int64_t(iCap) + iCap / 2 + 64);
    if (cap > iMost) cap = iMost;
    // The memory limit refuses with its own line (ZQXMemBudget::Refused).
    if (cap >= kCountedUnits && !ZQXMemBudget::Admit(lpKey, cap - iCap, 2)) {
        Refuse(false);
        return false;
    }
    // One unit more for the terminating 0 a taken text ends in.
    void* grown = ZQXMem::Realloc(lpUnits, static_cast<int>((cap + 1) * 2));
    if (!grown) {
        ZQXMemBudget::Refused(lpKey, cap, 2);
        Refuse(false);
        return false;
    }
    lpUnits = static_cast<unsigned short*>(grown);
    iCap = static_cast<int>(cap);
    return true;
}

bool ZQXTextBuilder::Add(const unsigned short* units, int n) {
    if (iRefused) return false;
    if (n <= 0) return true;
    if (!Reserve(int64_t(iLen) + n)) return false;
    ZQXMem::Copy(lpUnits + iLen, units, n * 2);
    iLen += n;
    return true;
}

bool ZQXTextBuilder::AddBuilt(const ZQXTextBuilder& part) {
    if (part.iRefused) Refuse(false);
    return Add(part.lpUnits, part.iLen);
}

bool ZQXTextBuilder::AddText(const unsigned short* text) {
    int n = 0;
    while (text && text[n])
        ++n;
    return Add(text, n);
}

void ZQXTextBuilder::Cut(int n) {
    if (n < 0 || n > iLen) return;
    iLen = n;
    iRefused = false;
}

ZQXString ZQXTextBuilder::Take() {
    ZQXString out;
    if (!iRefused && iLen > 0) {
        lpUnits[iLen] = 0;
        out.AdoptUnits(lpUnits, iLen + 1);
        lpUnits = nullptr;
    }
    ZQXMem::Free(lpUnits);
    lpUnits = nullptr;
    iLen = iCap = 0;
    iRefused = false;
    return out;
}
