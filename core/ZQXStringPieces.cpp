/*
 * Cuts, trims, recases and replaces text, handing back a new string and leaving this one
 * unchanged. Positions and counts are in 16-bit units and are clamped to the text, so an
 * out-of-range request gives a shorter or empty result. Left, Right and the trims copy straight
 * from the text, while Mid and Replace go through Substring.
 */
#include "ZQXString.h"
#include "ZQXTextKit.h"

namespace {
bool IsBlank(unsigned short c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

ZQXString ZQXString::Left(int n) const {
    if (n < 1) return ZQXString(0, **this);
    if (n >= Len()) return *this;
    return ZQXString(n, **this);
}

ZQXString ZQXString::Right(int n) const {
    if (n < 1) return ZQXString(0, **this);
    if (n >= Len()) return *this;
    return ZQXString(n, **this + (Len() - n));
}

ZQXString ZQXString::Substring(int start, int end) const {
    // Compared as unsigned: a negative start selects nothing, a negative end
    // reaches the end of the text.
    const uint32_t len = static_cast<uint32_t>(Len());
    uint32_t s = static_cast<uint32_t>(start), e = static_cast<uint32_t>(end);
    if (s > len) s = len;
    if (e > len) e = len;
    if (e <= s) return ZQXString(0, **this);
    return ZQXString(static_cast<int>(e - s), **this + s);
}

ZQXString ZQXString::Mid(int start, int count) const {
    // Added as unsigned, so a large count wraps instead of overflowing: start 2 with count INT_MAX
    // turns into a negative end, which Substring takes as the end of the text.
    return Substring(start, static_cast<int>(static_cast<uint32_t>(start) + static_cast<uint32_t>(count)));
}

ZQXString ZQXString::TrimLeft() const {
    const unsigned short* t = **this;
    int len = Len(), i = 0;
    while (i < len && IsBlank(t[i]))
        ++i;
    return ZQXString(len - i, t + i);
}

ZQXString ZQXString::TrimRight() const {
    const unsigned short* t = **this;
    int end = Len();
    while (end > 0 && IsBlank(t[end - 1]))
        --end;
    return ZQXString(end, t);
}

ZQXString ZQXString::Trim() const {
    return TrimRight().TrimLeft();
}

ZQXString ZQXString::ToLowerCase() const {
    ZQXString r(*this);
    // Only ASCII letters change, one unit for one, so the copy can be edited in place.
    for (int i = 0; i < r.Len(); ++i)
        *r(i) = static_cast<unsigned short>(ZQXTextKit::ToLower(*r(i)));
    return r;
}

ZQXString ZQXString::ToUpperCase() const {
    ZQXString r(*this);
    for (int i = 0; i < r.Len(); ++i)
        *r(i) = static_cast<unsigned short>(ZQXTextKit::ToUpper(*r(i)));
    return r;
}

ZQXString ZQXString::Replace(const ZQXString& find, const ZQXString& with) const {
    const int step = find.Len();
    // An empty find would match at pos without advancing it, and the loop would not end.
    if (step == 0) return *this; // nothing to look for
    ZQXString r;
    int pos = 0;
    // The search resumes after each match, so inserted text is not searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (int at; (at = IndexOf(find, pos)) >= 0; pos = at + step) {
        r += Substring(pos, at);
        r += with;
    }
    r += Substring(pos, Len());
    return ZQXString(r); // the copy has the exact size
}
