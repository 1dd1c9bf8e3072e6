#include "ZQXXMLText.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

ZQXXMLCursor::ZQXXMLCursor(const ZQXString& text) : lpText(*text), iLen(zqxXMLTextLen(text)), iPos(0) {}

int zqxXMLFindAny(const unsigned short* s, int from, int n, unsigned short a, unsigned short b,
                  unsigned short c) {
    int i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)), _mm_cmpeq_epi16(x, vc));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == a || s[i] == b || s[i] == c) return i;
    }
    return n < from ? from : n;
}

int ZQXXMLCursor::Find(unsigned short unit, int from) const {
    const int i = zqxXMLFindAny(lpText, from, iLen, unit, unit, unit);
    return i < iLen ? i : -1;
}

int ZQXXMLCursor::Find(const char* needle, int from) const {
    // Needles are a few units long: the plain scan stays linear.
    const unsigned short first = static_cast<unsigned char>(needle[0]);
    for (int i = Find(first, from); i >= 0; i = Find(first, i + 1)) {
        if (Match(i, needle)) return i;
    }
    return -1;
}

bool ZQXXMLCursor::Match(int at, const char* ascii) const {
    if (at < 0) return false;
    for (int k = 0; ascii[k] != 0; ++k) {
        if (at + k >= iLen || lpText[at + k] != static_cast<unsigned char>(ascii[k])) return false;
    }
    return true;
}

ZQXString ZQXXMLCursor::Slice(int from, int to) const {
    ZQXString s;
    if (to > from) s.FromText16(lpText + from, to - from);
    return s;
}

int zqxXMLTextLen(const ZQXString& s) {
    return zqxXMLFindAny(*s, 0, s.Len(), 0, 0, 0);
}

ZQXXMLUnits zqxXMLCopy(const ZQXString& s) {
    const unsigned short* t = *s;
    return ZQXXMLUnits(t, t + zqxXMLTextLen(s));
}
