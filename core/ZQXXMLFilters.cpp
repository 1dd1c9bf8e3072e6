// Entity decoding and the blank filters applied to names, values and text.
#include "ZQXTextKit.h"
#include "ZQXXML.h"
#include "ZQXXMLText.h"

namespace {

struct NamedEntity {
    const char* sRef;
    int iLen;
    unsigned short iUnit;
};

// Decoded in this order, one whole pass each: "&amp;lt;" ends as "&lt;",
// while "&amp;nbsp;" ends as a space.
const NamedEntity kNamed[] = {
    {"&lt;", 4, '<'},    {"&gt;", 4, '>'},  {"&quot;", 6, '"'},
    {"&apos;", 6, '\''}, {"&amp;", 5, '&'}, {"&nbsp;", 6, ' '},
};

bool MatchAt(const unsigned short* units, int n, int at, const char* ascii) {
    for (int k = 0; ascii[k] != 0; ++k) {
        if (at + k >= n || units[at + k] != static_cast<unsigned char>(ascii[k])) return false;
    }
    return true;
}

// Replaces every non-overlapping ref, left to right; the inserted unit is not
// looked at again in the same pass.
int ReplaceNamed(unsigned short* units, int n, const NamedEntity& e) {
    int w = 0;
    for (int r = 0; r < n;) {
        if (units[r] == '&' && MatchAt(units, n, r, e.sRef)) {
            units[w++] = e.iUnit;
            r += e.iLen;
        } else {
            units[w++] = units[r++];
        }
    }
    return w;
}

// The character of the digits between "&#" and ";" (at most 10 units):
// hexadecimal after an 'x' or 'X', decimal otherwise, low 16 bits kept.
unsigned short NumericValue(const unsigned short* digits, int n) {
    unsigned short z[11];
    for (int i = 0; i < n; ++i)
        z[i] = digits[i];
    z[n] = 0;
    const unsigned v =
        (n > 0 && (z[0] == 'x' || z[0] == 'X')) ? ZQXTextKit::Xtou(z + 1) : ZQXTextKit::Atou(z);
    return static_cast<unsigned short>(v & 0xFFFF);
}

// Decodes character references left to right. A decoded unit is read again
// as the start of the following text ("&#38;#65;" gives "A"); a reference
// longer than 10 units stays as written and the search resumes after its
// ";"; a reference without a ";" after it ends the decoding.
int DecodeNumeric(unsigned short* units, int n) {
    int w = 0;
    int r = 0;
    while (r < n) {
        if (!(units[r] == '&' && r + 1 < n && units[r + 1] == '#')) {
            units[w++] = units[r++];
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
        const unsigned short c = NumericValue(units + r + 2, len);
        if (c == 0) {
            r = semi + 1;
        } else {
            units[semi] = c; // w <= r < semi: nothing unread is overwritten
            r = semi;
        }
    }
    while (r < n)
        units[w++] = units[r++];
    return w;
}

} // namespace

int zqxXMLEntityUnits(unsigned short* units, int n) {
    bool amp = false;
    for (int i = 0; i < n && !amp; ++i)
        amp = units[i] == '&';
    if (!amp) return n;
    for (const NamedEntity& e : kNamed)
        n = ReplaceNamed(units, n, e);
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
