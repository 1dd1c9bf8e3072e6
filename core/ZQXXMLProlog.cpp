// Splits a text into its declaration, DOCTYPE and body.
#include "ZQXXML.h"
#include "ZQXXMLText.h"

namespace {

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

int zqxXMLPrologUnits(const ZQXString& source, ZQXXMLUnits& text, ZQXString& declaration,
                      ZQXString& doctype) {
    text = Rewrite(*source, zqxXMLTextLen(source));
    const ZQXXMLCursor c(text.data(), static_cast<int>(text.size()));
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

    return c.Find('<', pos);
}

void zqxXMLProlog(const ZQXString& source, ZQXString& body, ZQXString& declaration, ZQXString& doctype) {
    ZQXXMLUnits text;
    const int start = zqxXMLPrologUnits(source, text, declaration, doctype);
    const int len = static_cast<int>(text.size());
    body = start < 0 ? ZQXString() : ZQXXMLCursor(text.data(), len).Slice(start, len);
}
