#include "ZQXString.h"
#include "ZQXTextKit.h"

namespace {

ZQXString SwapSlashes(const ZQXString& s, unsigned short from, unsigned short to) {
    ZQXString out(s);
    for (int i = 0; i < out.Len(); ++i)
        if (*out(i) == from) *out(i) = to;
    return out;
}

bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetterOrDigit(int c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

} // namespace

ZQXString ZQXTextKit::ContactURLPath(const ZQXString& base, const ZQXString& rel) {
    if (rel.IndexOf(ZQX_T("://"), 0) >= 1) return rel;
    // Hiding the '/'s from the path join leaves it nothing to resolve: it
    // only puts one separator between the two.
    ZQXString joined = SwapSlashes(base, '/', '\\') * SwapSlashes(rel, '/', '\\');
    return SwapSlashes(joined, '\\', '/');
}

int ZQXTextKit::IsBreakableChar(const ZQXString& text, int i) {
    if (i < 1) return 0;
    const unsigned short* t = *text;
    int c = t[i];
    int p = t[i - 1];
    if (p == ' ' || p == '\t') return 1;
    if (c > 256) return 1;
    if (!IsLetterOrDigit(c)) return c >= 64 ? 1 : 0;
    return (IsLetter(p) || p < 32) ? 0 : 1;
}

int ZQXTextKit::BreakalbeString(const ZQXString& text, int from, int to) {
    if (from >= to) return from;
    for (int i = from; i < to; ++i)
        if (IsBreakableChar(text, i)) return i;
    return to;
}

int ZQXTextKit::BreakalbeString(const ZQXString& text, int from, int to, BreakScan& scan) {
    if (from >= to) return from;
    // Nothing in [scan.iFrom, scan.iFound) may break, and whether a unit
    // may break depends only on it and the unit before.
    if (scan.lpUnits == *text && scan.iTo == to && scan.iFrom <= from && from <= scan.iFound) return scan.iFound;
    scan.lpUnits = *text;
    scan.iFrom = from;
    scan.iTo = to;
    scan.iFound = BreakalbeString(text, from, to);
    return scan.iFound;
}
