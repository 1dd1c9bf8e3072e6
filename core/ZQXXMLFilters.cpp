// Entity decoding and the blank filters applied to names, values and text.
#include <cstdint>
#include <cstring>

#include "ZQXXML.h"
#include "ZQXXMLText.h"

namespace {

struct NamedEntity {
    const char* sRef;
    int iLen;
    unsigned short iUnit;
};

// Decoded as if in this order, one whole pass each: "&amp;lt;" ends as
// "&lt;", while "&amp;nbsp;" ends as a space. The first five passes cannot
// change each other's matches (a reference holds no "&" but its first unit
// and none of them yields one, or one that "&amp;" could not), so they run
// as one; "&nbsp;" must see the "&" that "&amp;" yields and runs after.
const NamedEntity kNamed[] = {
    {"&lt;", 4, '<'},    {"&gt;", 4, '>'},  {"&quot;", 6, '"'},
    {"&apos;", 6, '\''}, {"&amp;", 5, '&'}, {"&nbsp;", 6, ' '},
};
constexpr int kFirstPass = 5;

bool MatchAt(const unsigned short* units, int n, int at, const char* ascii) {
    for (int k = 0; ascii[k] != 0; ++k) {
        if (at + k >= n || units[at + k] != static_cast<unsigned char>(ascii[k])) return false;
    }
    return true;
}

// The entity of es standing at r, or null.
const NamedEntity* NamedAt(const unsigned short* units, int n, int r, const NamedEntity* es, int count) {
    for (int i = 0; i < count; ++i) {
        if (MatchAt(units, n, r, es[i].sRef)) return &es[i];
    }
    return nullptr;
}

// Replaces every non-overlapping ref of the entities es, left to right; the
// inserted unit is not looked at again in the same pass.
int ReplaceNamed(unsigned short* units, int n, const NamedEntity* es, int count) {
    // Nothing moves before the first match; after it, the units up to each
    // next "&" move as one block.
    int r = zqxXMLFindAny(units, 0, n, '&', '&', '&');
    while (r < n && !NamedAt(units, n, r, es, count))
        r = zqxXMLFindAny(units, r + 1, n, '&', '&', '&');
    int w = r;
    while (r < n) {
        if (const NamedEntity* e = NamedAt(units, n, r, es, count)) {
            units[w++] = e->iUnit;
            r += e->iLen;
            continue;
        }
        const int next = zqxXMLFindAny(units, r + 1, n, '&', '&', '&');
        std::memmove(units + w, units + r, sizeof(unsigned short) * static_cast<size_t>(next - r));
        w += next - r;
        r = next;
    }
    return w;
}

int DigitValue(unsigned short c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code point of the digits between "&#" and ";" (at most 10 units):
// hexadecimal after an 'x' or 'X', decimal otherwise, read as leniently as
// ZQXTextKit::Atou and Xtou (leading spaces skipped, reading stops at the
// first other unit) but never wrapped. 0 when the value is no character: a
// surrogate or above U+10FFFF, so such a reference is removed like "&#0;".
uint32_t CodePoint(const unsigned short* digits, int n) {
    const bool hex = n > 0 && (digits[0] == 'x' || digits[0] == 'X');
    int i = hex ? 1 : 0;
    while (i < n && digits[i] == ' ')
        ++i;
    uint32_t v = 0;
    for (int d; i < n && (d = DigitValue(digits[i], hex)) >= 0; ++i) {
        v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
        if (v > 0x10FFFF) return 0;
    }
    return (v >= 0xD800 && v <= 0xDFFF) ? 0 : v;
}

// Decodes character references left to right. A decoded unit is read again
// as the start of the following text ("&#38;#65;" gives "A"); a reference
// longer than 10 units stays as written and the search resumes after its
// ";"; a reference without a ";" after it ends the decoding.
int DecodeNumeric(unsigned short* units, int n) {
    int r = zqxXMLFindAny(units, 0, n, '&', '&', '&'); // nothing before it changes
    int w = r;
    while (r < n) {
        if (!(units[r] == '&' && r + 1 < n && units[r + 1] == '#')) {
            // No reference here: the units up to the next "&" move as one block.
            const int next = zqxXMLFindAny(units, r + 1, n, '&', '&', '&');
            std::memmove(units + w, units + r, sizeof(unsigned short) * static_cast<size_t>(next - r));
            w += next - r;
            r = next;
            continue;
        }
        int semi = r + 2;
        while (semi < n && units[semi] != ';')
            ++semi;
        if (semi >= n) break;
        const int len = semi - (r + 2);
        if (len > 10) {
            while (r <= semi)
                units[w++] = units[r++];
            continue;
        }
        const uint32_t c = CodePoint(units + r + 2, len);
        if (c == 0) {
            r = semi + 1;
        } else if (c < 0x10000) {
            units[semi] = static_cast<unsigned short>(c); // w <= r < semi: nothing unread is overwritten
            r = semi;
        } else {
            // Beyond the BMP: a surrogate pair, as the engine's UTF-16 text
            // holds it. Such a reference has at least 5 digits, so the pair
            // fits inside it.
            const uint32_t v = c - 0x10000;
            units[semi - 1] = static_cast<unsigned short>(0xD800 + (v >> 10));
            units[semi] = static_cast<unsigned short>(0xDC00 + (v & 0x3FF));
            r = semi - 1;
        }
    }
    while (r < n)
        units[w++] = units[r++];
    return w;
}

} // namespace

int zqxXMLEntityUnits(unsigned short* units, int n) {
    if (zqxXMLFindAny(units, 0, n, '&', '&', '&') >= n) return n;
    n = ReplaceNamed(units, n, kNamed, kFirstPass);
    n = ReplaceNamed(units, n, kNamed + kFirstPass, 1);
    return DecodeNumeric(units, n);
}

int zqxXMLStripUnits(unsigned short* units, int n) {
    int w = 0;
    for (int r = 0; r < n; ++r) {
        const unsigned short u = units[r];
        if (u != '\n' && u != '\t' && u != ' ') units[w++] = u;
    }
    return w;
}

void zqxXMLNormalizeUnits(unsigned short* units, int n) {
    for (int i = 0; i < n; ++i) {
        if (units[i] == '\n' || units[i] == '\t') units[i] = ' ';
    }
}

namespace {

template <typename Filter> void FilterInPlace(ZQXString& s, Filter filter) {
    ZQXXMLUnits u = zqxXMLCopy(s);
    const int n = filter(u.data(), static_cast<int>(u.size()));
    s.FromText16(u.data(), n);
}

} // namespace

void zqxXMLEntity(ZQXString& s) {
    FilterInPlace(s, zqxXMLEntityUnits);
}

void zqxXMLStrip(ZQXString& s) {
    FilterInPlace(s, zqxXMLStripUnits);
}

void zqxXMLNormalize(ZQXString& s) {
    FilterInPlace(s, [](unsigned short* u, int n) {
        zqxXMLNormalizeUnits(u, n);
        return n;
    });
}
