#include "ZQXTextBuilder.h"

#include <algorithm>
#include <string>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXScriptPlace.h"
#include "ZQXStream.h"
#include "ZQXTextKit.h"

namespace {

// Storage below this grows without a look at the process's memory (a look
// reads the kernel's counts); the watchdog sees such blocks as the call
// returns.
constexpr int64_t kCountedUnits = int64_t(1) << 18;

} // namespace

ZQXTextBuilder::ZQXTextBuilder(const char* key, int most) : lpKey(key), iMost(most) {}

ZQXTextBuilder::ZQXTextBuilder(const char* key, int most, Bytes) : lpKey(key), iMost(most), iWidth(1) {}

ZQXTextBuilder::~ZQXTextBuilder() {
    ZQXMem::Free(lpData);
}

void ZQXTextBuilder::Refuse(bool overBound) {
    iRefused = true;
    // Once a call: a call may build many such texts.
    if (overBound && ZQXNesting::FirstLine((std::string("text ") + lpKey).c_str()))
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: a %s of more than %d %s: refused%s", lpKey,
                iWidth == 1 ? "body" : "text", iMost, iWidth == 1 ? "bytes" : "characters",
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
    if (cap * iWidth >= kCountedUnits * 2 && !ZQXMemBudget::Admit(lpKey, cap - iCap, iWidth)) {
        Refuse(false);
        return false;
    }
    // One unit more for the terminating 0 a taken text ends in.
    void* grown = ZQXMem::Realloc(lpData, static_cast<int>((cap + 1) * iWidth));
    if (!grown) {
        ZQXMemBudget::Refused(lpKey, cap, iWidth);
        Refuse(false);
        return false;
    }
    lpData = static_cast<char*>(grown);
    iCap = static_cast<int>(cap);
    return true;
}

bool ZQXTextBuilder::AddRaw(const void* data, int n) {
    if (iRefused) return false;
    if (n <= 0) return true;
    if (!Reserve(int64_t(iLen) + n)) return false;
    ZQXMem::Copy(lpData + int64_t(iLen) * iWidth, data, n * iWidth);
    iLen += n;
    return true;
}

bool ZQXTextBuilder::AddUtf8(const unsigned short* units, int n) {
    // Each unit is 1 to 3 bytes on its own (no surrogate pairing), so the
    // text may be cut anywhere.
    constexpr int kPiece = 1024;
    char bytes[kPiece * 3];
    for (int at = 0; at < n; at += kPiece) {
        const int count = std::min(kPiece, n - at);
        if (!AddRaw(bytes, ZQXTextKit::Unicode2UTF8(units + at, count, bytes, sizeof bytes))) return false;
    }
    return !iRefused;
}

bool ZQXTextBuilder::Add(const unsigned short* units, int n) {
    return iWidth == 1 ? AddUtf8(units, n) : AddRaw(units, n);
}

bool ZQXTextBuilder::AddBytes(const void* bytes, int n) {
    if (iWidth != 1) {
        // A text has no room for bytes: what it was building is refused.
        Refuse(false);
        return false;
    }
    return AddRaw(bytes, n);
}

bool ZQXTextBuilder::AddBuilt(const ZQXTextBuilder& part) {
    if (part.iRefused) Refuse(false);
    return part.iWidth == 2 ? Add(part.Units(), part.iLen) : AddBytes(part.lpData, part.iLen);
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

void ZQXTextBuilder::Drop() {
    ZQXMem::Free(lpData);
    lpData = nullptr;
    iLen = iCap = 0;
    iRefused = false;
}

ZQXString ZQXTextBuilder::Take() {
    ZQXString out;
    if (!iRefused && iLen > 0 && iWidth == 2) {
        unsigned short* units = reinterpret_cast<unsigned short*>(lpData);
        units[iLen] = 0;
        out.AdoptUnits(units, iLen + 1);
        lpData = nullptr;
    }
    Drop();
    return out;
}

void ZQXTextBuilder::TakeBytes(ZQXDataBuf& buf) {
    buf.Reset();
    if (!iRefused && iLen > 0 && iWidth == 1) {
        // The buffer frees its block as the builder would (ZQXMem).
        ZQXMem::Free(buf.lpBuf);
        buf.lpBuf = reinterpret_cast<unsigned char*>(lpData);
        buf.iBufMax = iCap + 1;
        buf.iBufSize = iLen;
        lpData = nullptr;
    }
    Drop();
}
