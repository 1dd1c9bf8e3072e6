// Splits a text into its declaration, DOCTYPE and body.
#include "ZQXXML.h"
#include "ZQXXMLText.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Whether Rewrite would change anything: a CR, or two "<" or two ">" in a
// row. Most texts have none and are then read where they stand.
bool NeedsRewrite(const unsigned short* src, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16('\r'), lt = _mm_set1_epi16('<'), gt = _mm_set1_epi16('>');
    for (; i + 9 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
        const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi16(x, lt), _mm_cmpeq_epi16(y, lt)),
                                           _mm_and_si128(_mm_cmpeq_epi16(x, gt), _mm_cmpeq_epi16(y, gt)));
        if (_mm_movemask_epi8(_mm_or_si128(pairs, _mm_cmpeq_epi16(x, cr))) != 0) return true;
    }
#endif
    for (; i < n; ++i) {
        const unsigned short u = src[i];
        if (u == '\r' || ((u == '<' || u == '>') && i + 1 < n && src[i + 1] == u)) return true;
    }
    return false;
}

void Append(ZQXXMLUnits& out, const char* ascii) {
    while (*ascii != 0)
        out.push_back(static_cast<unsigned char>(*ascii++));
}

// One pass doing, in effect, these replacements one after the other over the
// whole text: CR LF by LF, CR by LF, "<<<" by "&lt;&lt;", "<<" by "&lt;",
// ">>>" by "&gt;&gt;", ">>" by "&gt;". In a run of k brackets the triples
// are taken from the left and a remaining pair becomes one entity.
ZQXXMLUnits Rewrite(const unsigned short* src, int n) {
    ZQXXMLUnits out;
    out.reserve(static_cast<size_t>(n) + n / 4);
    for (int i = 0; i < n;) {
        // Units that stay as they are move as one block.
        const int plain = zqxXMLFindAny(src, i, n, '\r', '<', '>');
        out.insert(out.end(), src + i, src + plain);
        i = plain;
        if (i >= n) break;
        const unsigned short u = src[i];
        if (u == '\r') {
            out.push_back('\n');
            i += (i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        int k = 0;
        while (i + k < n && src[i + k] == u)
            ++k;
        i += k;
        const char* entity = u == '<' ? "&lt;" : "&gt;";
        for (int t = 0; t < k / 3; ++t) {
            Append(out, entity);
            Append(out, entity);
        }
        if (k % 3 == 2) Append(out, entity);
        if (k % 3 == 1) out.push_back(u);
    }
    return out;
}

// The end of markup that starts at from and closes with the ASCII text
// close: the index just past close, or -1 when it never closes.
int EndOf(const ZQXXMLCursor& c, int from, const char* close) {
    const int at = c.Find(close, from);
    if (at < 0) return -1;
    int len = 0;
    while (close[len] != 0)
        ++len;
    return at + len;
}

// Index of a "<!DOCTYPE" that stands in the prolog: before the first
// element, preceded only by blanks, comments and processing instructions
// (text before the first "<" is never part of the body). -1 otherwise.
int FindPrologDocType(const ZQXXMLCursor& c, int from) {
    int i = c.Find('<', from);
    while (i >= 0) {
        if (c.Match(i, "<!DOCTYPE")) return i;
        int end;
        if (c.Match(i, "<!--")) {
            end = EndOf(c, i, "-->");
        } else if (c.Match(i, "<?")) {
            end = EndOf(c, i, "?>");
        } else {
            return -1;
        }
        if (end < 0) return -1;
        while (end < c.iLen && zqxXMLIsBlank(c.lpText[end]))
            ++end;
        i = (end < c.iLen && c.lpText[end] == '<') ? end : -1;
    }
    return -1;
}

} // namespace

ZQXXMLCursor zqxXMLPrologUnits(const ZQXString& source, ZQXXMLUnits& storage, ZQXString& declaration,
                               ZQXString& doctype) {
    const int n = zqxXMLTextLen(source);
    ZQXXMLCursor c(*source, n);
    // A source that is one of the strings filled here is read from a copy.
    if (&source == &declaration || &source == &doctype || NeedsRewrite(*source, n)) {
        storage = Rewrite(*source, n);
        c = ZQXXMLCursor(storage.data(), static_cast<int>(storage.size()));
    }
    int pos = 0;

    const int first = c.Find('<', 0);
    if (c.Match(first, "<?x") || c.Match(first, "<?X")) {
        const int end = EndOf(c, first, "?>");
        pos = end < 0 ? c.iLen : end; // an unclosed declaration takes the rest
        declaration = c.Slice(first, pos);
    }

    const int dt = FindPrologDocType(c, pos);
    if (dt >= 0) {
        // Ends at the first ">", or at the first "]>" when an internal subset
        // opens before that ">"; an unclosed one takes the rest.
        const int gt = c.Find('>', dt);
        const int bracket = c.Find('[', dt);
        int end;
        if (bracket >= 0 && (gt < 0 || bracket < gt)) {
            end = EndOf(c, bracket, "]>");
        } else {
            end = gt < 0 ? -1 : gt + 1;
        }
        pos = end < 0 ? c.iLen : end;
        doctype = c.Slice(dt, pos);
    }

    const int start = c.Find('<', pos);
    c.iPos = start < 0 ? c.iLen : start;
    return c;
}

void zqxXMLProlog(const ZQXString& source, ZQXString& body, ZQXString& declaration, ZQXString& doctype) {
    ZQXXMLUnits storage;
    const ZQXXMLCursor c = zqxXMLPrologUnits(source, storage, declaration, doctype);
    body = c.Slice(c.iPos, c.iLen);
}
