#include "ZQXString.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXNestingRuns.h"
#include "ZQXPageMem.h"
#include "ZQXScriptPlace.h"
#include "ZQXTextKit.h"

namespace {
// The text of every string without storage; never written.
const unsigned short kEmptyText[1] = {0};

// A text's storage is sized by whoever hands it over, often a page: one
// that does not fit the memory limit, or that the allocator cannot give,
// is refused (ZQXPageMem::Realloc), and the text is not built:
// one line for the call, and the page is stopped at its script's next look.
void Refused(int64_t units) {
    // The line's own texts are small, but their storage may be refused too.
    thread_local bool tLogging = false;
    if (tLogging) return;
    tLogging = true;
    const std::string place = ZQXScriptPlace::Suffix("");
    if (ZQXNesting::FirstOfRun("memory text", place))
        ZQX_DPF(ZQXMemBudget::kLogChannel,
                "A text of %lld characters is not built for want of memory: it does not fit the memory limit of "
                "%lld MiB%s",
                static_cast<long long>(units), static_cast<long long>(ZQXMemBudget::Limit() >> 20), place.c_str());
    tLogging = false;
}

} // namespace

// count units (the terminating 0 included), or null, refused: also past a
// text's count (two texts joined may be).
unsigned short* ZQXString::NewUnits(int64_t count) {
    auto* units = count <= INT32_MAX
                      ? static_cast<unsigned short*>(ZQXPageMem::Realloc(nullptr, count * 2))
                      : nullptr;
    if (count > INT32_MAX) ZQXMemBudget::Refuse(count * 2);
    if (!units) Refused(count - 1);
    return units;
}

ZQXString::ZQXString(const char* utf8) {
    FromText8(utf8);
}

ZQXString::ZQXString(const unsigned short* text) {
    int n = ZQXTextKit::Strlen(text);
    if (n > 0) Assign(text, n + 1);
}

ZQXString::ZQXString(const ZQXString& other) : ZQXObject(other) {
    if (other.iText.iArrayNum > 0) Assign(other.iText.Data(), other.iText.iArrayNum);
}

ZQXString::ZQXString(int n, const unsigned short* text) {
    if (n < 0) n = 0;
    unsigned short* units = NewUnits(int64_t(n) + 1);
    if (!units) return;
    ZQXTextKit::Strncpy(units, text, n);
    units[n] = 0;
    AdoptUnits(units, n + 1);
}

ZQXString::ZQXString(int value, int minDigits) {
    unsigned short digits[12];
    ZQXTextKit::StrFromInt(digits, value, 10);
    int len = ZQXTextKit::Strlen(digits);
    int pad = minDigits > len ? minDigits - len : 0;
    unsigned short* units = NewUnits(int64_t(pad) + len + 1);
    if (!units) return;
    for (int i = 0; i < pad; ++i)
        units[i] = '0';
    ZQXMem::Copy(units + pad, digits, (len + 1) * 2);
    AdoptUnits(units, pad + len + 1);
}

ZQXString* ZQXString::Create() {
    return new ZQXString();
}
ZQXString* ZQXString::Create(const unsigned short* text) {
    return new ZQXString(text);
}
ZQXString* ZQXString::Create(const ZQXString& other) {
    return new ZQXString(other);
}

ZQXString ZQXString::Chr(unsigned short unit) {
    ZQXString s;
    s.FromText16(&unit, 1);
    return s;
}

void ZQXString::Assign(const unsigned short* src, int count) {
    // The new block is filled before the old one goes, so src may lie in it.
    unsigned short* units = NewUnits(count);
    if (!units) {
        Empty();
        return;
    }
    ZQXMem::Copy(units, src, (count - 1) * 2);
    units[count - 1] = 0;
    AdoptUnits(units, count);
}

void ZQXString::AdoptUnits(unsigned short* units, int count) {
    if (!units || count < 1) {
        ZQXMem::Free(units);
        Empty();
        return;
    }
    units[count - 1] = 0;
    ZQXMem::Free(iText.lpData);
    iText.lpData = units;
    iText.iArrayNum = count;
    iText.iArrayMax = count;
}

ZQXString& ZQXString::operator=(const ZQXString& other) {
    if (this == &other) return *this;
    ZQXObject::operator=(other);
    if (other.iText.iArrayNum > 0)
        Assign(other.iText.Data(), other.iText.iArrayNum);
    else
        Empty();
    return *this;
}

ZQXString& ZQXString::operator=(const unsigned short* text) {
    if (iText.iArrayNum > 0 && text == iText.Data()) return *this;
    int n = ZQXTextKit::Strlen(text);
    if (n > 0)
        Assign(text, n + 1);
    else
        Empty();
    return *this;
}

ZQXString& ZQXString::operator=(const char* utf8) {
    FromText8(utf8);
    return *this;
}

void ZQXString::FromText8(const char* utf8) {
    if (!utf8) {
        Empty();
        return;
    }
    FromText8(utf8, static_cast<int>(std::strlen(utf8)));
}

void ZQXString::FromText8(const char* utf8, int n) {
    if (!utf8) {
        Empty();
        return;
    }
    if (n < 0) n = 0;
    int count = ZQXTextKit::GetUTF82UnicodeNum(utf8, n) + 1;
    unsigned short* units = NewUnits(count);
    if (!units) {
        Empty();
        return;
    }
    ZQXTextKit::UTF82Unicode(utf8, n, units, count);
    AdoptUnits(units, count);
}

void ZQXString::FromText16(const unsigned short* units, int n) {
    if (!units) {
        Empty();
        return;
    }
    Assign(units, (n < 0 ? 0 : n) + 1);
}

void ZQXString::Empty() {
    iText.Free();
}

const unsigned short* ZQXString::operator*() const {
    return iText.iArrayNum > 0 ? iText.Data() : kEmptyText;
}

int ZQXString::ToText8(char* buf, int withNul) const {
    int n = ZQXTextKit::Unicode2UTF8(**this, Len(), buf, 0);
    if (withNul) buf[n++] = 0;
    return n;
}

uint32_t ZQXString::HashCode() const {
    uint32_t h = 0;
    for (const unsigned short* t = **this; *t; ++t) {
        // h >> 28 as a signed value: the sign bit is copied into the top.
        uint32_t high = (h >> 28) | ((h & 0x80000000u) ? 0xFFFFFFF0u : 0u);
        h = high ^ (h << 4) ^ *t;
    }
    return h;
}

int ZQXString::Equals(const ZQXObject& other) const {
    return *this == other.ToString() ? 1 : 0;
}

int ZQXString::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXString") ? 1 : ZQXObject::InstanceOf(name);
}

bool ZQXString::operator==(const ZQXString& other) const {
    return ZQXTextKit::Strcmp(**this, *other) == 0;
}

bool ZQXString::operator==(const unsigned short* text) const {
    return text && ZQXTextKit::Strcmp(**this, text) == 0;
}

void ZQXString::Append(const unsigned short* text, int n) {
    if (n <= 0) return;
    const int len = Len();
    // Where text lies inside this string, find it again after a reallocation.
    const auto at = reinterpret_cast<uintptr_t>(text), lo = reinterpret_cast<uintptr_t>(iText.lpData);
    const bool own = iText.iArrayNum > 0 && at >= lo && at < lo + 2u * static_cast<size_t>(iText.iArrayNum);
    const size_t offset = own ? (at - lo) / 2 : 0;
    const int64_t wanted = int64_t(len) + n + 1;
    if (wanted > iText.iArrayMax) {
        // Refused, the text stays as it was.
        const int max = wanted <= INT32_MAX ? ZQXFArray::GrowCapacity(wanted) : 0;
        void* grown = max ? ZQXPageMem::Realloc(iText.lpData, int64_t(max) * 2) : nullptr;
        if (!grown) {
            if (!max) ZQXMemBudget::Refuse(wanted * 2);
            Refused(wanted - 1);
            return;
        }
        iText.lpData = grown;
        iText.iArrayMax = max;
    }
    const int count = static_cast<int>(wanted);
    if (own) text = iText.Data() + offset;
    ZQXMem::Move(iText.Data() + len, text, n * 2);
    iText.Data()[count - 1] = 0;
    iText.iArrayNum = count;
}

ZQXString& ZQXString::operator+=(const unsigned short* text) {
    Append(text, ZQXTextKit::Strlen(text));
    return *this;
}

ZQXString& ZQXString::operator+=(const ZQXString& s) {
    return *this += *s;
}

ZQXString ZQXString::operator+(const unsigned short* text) const {
    int n = ZQXTextKit::Strlen(text);
    if (n == 0) return *this;
    // Built at its exact size, like every new string.
    int len = Len();
    unsigned short* units = NewUnits(int64_t(len) + n + 1);
    if (!units) return ZQXString();
    ZQXMem::Copy(units, **this, len * 2);
    ZQXMem::Copy(units + len, text, n * 2);
    ZQXString r;
    r.AdoptUnits(units, len + n + 1);
    return r;
}

ZQXString ZQXString::operator+(const ZQXString& s) const {
    return *this + *s;
}
