#pragma once
// Helpers shared by the XML readers and filters: a reading position over a
// text's units, and the filters working in place on unit buffers. Every
// reader moves an index forward instead of cutting read text off the front
// of a string, so a parse costs time in proportion to its input.
#include <cstdint>
#include <vector>

#include "ZQXPageMem.h"
#include "ZQXString.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The reader's scratch (copies of the rewritten text, of a tag, of its
// attributes) is sized by the document, often a page's: its blocks are had
// as a text's (ZQXPageMem::Realloc), and a refused one ends the reading as
// the document's refusal (ZQXXMLDocument::ParseFmText).
template <class T> using ZQXXMLAllocator = ZQXPageMem::Allocator<T>;
using ZQXXMLUnits = std::vector<unsigned short, ZQXXMLAllocator<unsigned short>>;

struct ZQXXMLCursor {
    const unsigned short* lpText; // not owned
    int iLen;                     // units up to the text's first 0 unit
    int iPos;                     // the next unit to read

    ZQXXMLCursor(const unsigned short* text, int len) : lpText(text), iLen(len), iPos(0) {}
    explicit ZQXXMLCursor(const ZQXString& text);

    bool AtEnd() const { return iPos >= iLen; }
    // Index of the first unit at or after from, or -1.
    inline int Find(unsigned short unit, int from) const;
    // Index of the first occurrence of an ASCII needle at or after from, or -1.
    int Find(const char* needle, int from) const;
    // Whether the ASCII text stands at index at.
    bool Match(int at, const char* ascii) const {
        if (at < 0) return false;
        for (int k = 0; ascii[k] != 0; ++k) {
            if (at + k >= iLen || lpText[at + k] != static_cast<unsigned char>(ascii[k])) return false;
        }
        return true;
    }
    // The units [from, to) as a string.
    ZQXString Slice(int from, int to) const;
};

// Units of a string up to its first 0 unit.
int zqxXMLTextLen(const ZQXString& s);
// Index of the first unit at or after from (below n) that is a, b or c; n
// when there is none. Compares eight units at a time where the CPU can.
inline int zqxXMLFindAny(const unsigned short* s, int from, int n, unsigned short a, unsigned short b,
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

inline int ZQXXMLCursor::Find(unsigned short unit, int from) const {
    const int i = zqxXMLFindAny(lpText, from, iLen, unit, unit, unit);
    return i < iLen ? i : -1;
}

ZQXXMLUnits zqxXMLCopy(const ZQXString& s);

// zqxXMLProlog without the copy of the body: a cursor over the whole
// rewritten source, standing at the body's start (at its end when there is
// no body). It reads source itself when nothing needed rewriting, storage
// otherwise; both must outlive it.
ZQXXMLCursor zqxXMLPrologUnits(const ZQXString& source, ZQXXMLUnits& storage, ZQXString& declaration,
                               ZQXString& doctype);

// Scratch buffers one parse reuses for every tag and text run, so reading
// them costs no allocation once they have grown.
class ZQXXMLStore;

struct ZQXXMLScratch {
    ZQXXMLStore* lpStore = nullptr; // where the new nodes go; held by the caller
    // Nodes the parse may still make; at 0 reading stops (bCut set).
    int iNodesLeft = INT32_MAX;
    bool bCut = false;
    // A block of the parse was refused for want of memory: reading stops.
    bool bRefused = false;
    ZQXXMLUnits iTag;               // a start tag's inner text
    // A start tag's attributes: unit counts of names and values, and their units.
    std::vector<int32_t, ZQXXMLAllocator<int32_t>> iAttribLens;
    ZQXXMLUnits iAttribUnits;
};

// In-place filters; each returns the new length.
int zqxXMLEntityUnits(unsigned short* units, int n);
int zqxXMLStripUnits(unsigned short* units, int n);
void zqxXMLNormalizeUnits(unsigned short* units, int n);

// The blanks that trimming removes.
inline bool zqxXMLIsBlank(unsigned short u) {
    return u == ' ' || u == '\t' || u == '\r' || u == '\n';
}
