/*
 * Handles 0-terminated texts of 16-bit units: length, copy, search, comparison, ASCII case and
 * conversion to and from numbers. Nothing here allocates, so callers supply buffers that are large
 * enough. The number readers skip leading blanks (' ' only), stop at the first unit that is no
 * digit, and wrap at 32 bits instead of reporting overflow.
 */
#include "ZQXTextKit.h"

#include <cstdint>

int ZQXTextKit::Strlen(const unsigned short* s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

void ZQXTextKit::Strcpy(unsigned short* dst, const unsigned short* src) {
    int i = 0;
    while ((dst[i] = src[i]) != 0)
        ++i;
}

// Pads with 0 up to n when src ends early, but writes no terminator when src has n units or more;
// the caller then has to add it.
unsigned short* ZQXTextKit::Strncpy(unsigned short* dst, const unsigned short* src, int n) {
    int i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

const unsigned short* ZQXTextKit::Strstr(const unsigned short* text, const unsigned short* needle) {
    if (!needle[0]) return text;
    for (const unsigned short* t = text; *t; ++t) {
        int i = 0;
        // The needle's unit is known to be nonzero when compared, so the text's terminating 0
        // stops the match before it can run past the end.
        while (needle[i] && t[i] == needle[i])
            ++i;
        if (!needle[i]) return t;
    }
    return nullptr;
}

unsigned short* ZQXTextKit::Strstr(unsigned short* text, const unsigned short* needle) {
    return const_cast<unsigned short*>(Strstr(static_cast<const unsigned short*>(text), needle));
}

int ZQXTextKit::Strcmp(const unsigned short* a, const unsigned short* b) {
    // Null sorts before any text, and two nulls are equal.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
}

int ZQXTextKit::ToUpper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

int ZQXTextKit::ToLower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

int ZQXTextKit::IsWhiteSpace(int c) {
    return ((c >= 9 && c <= 13) || (c >= 28 && c <= 32)) ? 1 : 0;
}

namespace {
const unsigned short* SkipSpaces(const unsigned short* s) {
    while (*s == ' ')
        ++s;
    return s;
}

// Decimal digits into a wrapping 32-bit value.
uint32_t Digits(const unsigned short* s) {
    uint32_t v = 0;
    for (; ZQXTextKit::IsDigit(*s); ++s)
        v = v * 10u + static_cast<uint32_t>(*s - '0');
    return v;
}
} // namespace

int ZQXTextKit::Atoi(const unsigned short* s) {
    if (!s) return 0;
    s = SkipSpaces(s);
    bool negative = false;
    // One sign at most, directly before the digits: "- 5" gives 0.
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    uint32_t v = Digits(s);
    // Negated as unsigned, so "-2147483648" works: its magnitude does not fit an int, but 0 - v
    // has the bits of the smallest one.
    return static_cast<int>(negative ? 0u - v : v);
}

unsigned ZQXTextKit::Atou(const unsigned short* s) {
    if (!s) return 0;
    return Digits(SkipSpaces(s));
}

unsigned ZQXTextKit::Xtou(const unsigned short* s) {
    if (!s) return 0;
    uint32_t v = 0;
    for (s = SkipSpaces(s);; ++s) {
        unsigned short c = *s;
        uint32_t d;
        if (ZQXTextKit::IsDigit(c))
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // Each digit shifts in four bits: "1F" gives 1, then 16 + 15 = 31. Past eight digits the
        // highest are lost.
        v = (v << 4) | d;
    }
    return v;
}

// buf needs room for 12 units: a sign, ten digits and the terminating 0.
void ZQXTextKit::StrFromInt(unsigned short* buf, int value, int) {
    // Work on the magnitude as unsigned so the most negative value prints too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    unsigned short digits[10];
    int n = 0;
    // Digits come out lowest first and are reversed below; the body runs once even for 0, which
    // prints "0".
    do {
        digits[n++] = static_cast<unsigned short>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int i = 0;
    if (value < 0) buf[i++] = '-';
    while (n)
        buf[i++] = digits[--n];
    buf[i] = 0;
}
