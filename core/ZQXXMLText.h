#pragma once
// Helpers shared by the XML readers and filters: a reading position over a
// text's units, and the filters working in place on unit buffers. Every
// reader moves an index forward instead of cutting read text off the front
// of a string, so a parse costs time in proportion to its input.
#include <cstdint>
#include <vector>

#include "ZQXString.h"

using ZQXXMLUnits = std::vector<unsigned short>;

struct ZQXXMLCursor {
    const unsigned short* lpText; // not owned
    int iLen;                     // units up to the text's first 0 unit
    int iPos;                     // the next unit to read

    ZQXXMLCursor(const unsigned short* text, int len) : lpText(text), iLen(len), iPos(0) {}
    explicit ZQXXMLCursor(const ZQXString& text);

    bool AtEnd() const { return iPos >= iLen; }
    // Index of the first unit at or after from, or -1.
    int Find(unsigned short unit, int from) const;
    // Index of the first occurrence of an ASCII needle at or after from, or -1.
    int Find(const char* needle, int from) const;
    // Whether the ASCII text stands at index at.
    bool Match(int at, const char* ascii) const;
    // The units [from, to) as a string.
    ZQXString Slice(int from, int to) const;
};

// Units of a string up to its first 0 unit.
int zqxXMLTextLen(const ZQXString& s);
// Index of the first unit at or after from (below n) that is a, b or c; n
// when there is none. Compares eight units at a time where the CPU can.
int zqxXMLFindAny(const unsigned short* s, int from, int n, unsigned short a, unsigned short b,
                  unsigned short c);
ZQXXMLUnits zqxXMLCopy(const ZQXString& s);

// zqxXMLProlog without the copy of the body: text gets the whole rewritten
// source; the body runs from the returned index to its end (-1: no body).
int zqxXMLPrologUnits(const ZQXString& source, ZQXXMLUnits& text, ZQXString& declaration, ZQXString& doctype);

// Scratch buffers one parse reuses for every tag and text run, so reading
// them costs no allocation once they have grown.
class ZQXXMLStore;

struct ZQXXMLScratch {
    ZQXXMLStore* lpStore = nullptr; // where the new nodes go; held by the caller
    ZQXXMLUnits iTag;               // a start tag's inner text
    // A start tag's attributes: unit counts of names and values, and their units.
    std::vector<int32_t> iAttribLens;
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
