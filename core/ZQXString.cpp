#include "ZQXString.h"

#include <cstring>

#include "ZQXTextKit.h"

namespace {
// The text of every string without storage; never written.
const unsigned short kEmptyText[1] = {0};

unsigned short* NewUnits(int count) {
    return static_cast<unsigned short*>(ZQXMem::ReallocOrDie(nullptr, static_cast<int64_t>(count) * 2));
}
} // namespace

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
    unsigned short* units = NewUnits(n + 1);
    ZQXTextKit::Strncpy(units, text, n);
    units[n] = 0;
    AdoptUnits(units, n + 1);
}

ZQXString::ZQXString(int value, int minDigits) {
    unsigned short digits[12];
    ZQXTextKit::StrFromInt(digits, value, 10);
    int len = ZQXTextKit::Strlen(digits);
    int pad = minDigits > len ? minDigits - len : 0;
    unsigned short* units = NewUnits(pad + len + 1);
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
    const int count = len + n + 1;
    if (count > iText.iArrayMax) {
        iText.iArrayMax = ZQXFArray::GrowCapacity(count);
        iText.Realloc(2);
    }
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
    unsigned short* units = NewUnits(len + n + 1);
    ZQXMem::Copy(units, **this, len * 2);
    ZQXMem::Copy(units + len, text, n * 2);
    ZQXString r;
    r.AdoptUnits(units, len + n + 1);
    return r;
}

ZQXString ZQXString::operator+(const ZQXString& s) const {
    return *this + *s;
}
