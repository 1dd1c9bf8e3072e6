/*
 * Searches and slices XML text as 16-bit units, with positions counted from its start.
 */
#include "ZQXXMLText.h"

ZQXXMLCursor::ZQXXMLCursor(const ZQXString& text) : lpText(*text), iLen(zqxXMLTextLen(text)), iPos(0) {}

int ZQXXMLCursor::Find(const char* needle, int from) const {
    // Needles are a few units long: the plain scan stays linear.
    const unsigned short first = static_cast<unsigned char>(needle[0]);
    // Resuming one unit on keeps overlapping starts: "-->" in "--->" fails at 0 and matches at 1.
    for (int i = Find(first, from); i >= 0; i = Find(first, i + 1)) {
        if (Match(i, needle)) return i;
    }
    return -1;
}

ZQXString ZQXXMLCursor::Slice(int from, int to) const {
    ZQXString s;
    if (to > from) s.FromText16(lpText + from, to - from);
    return s;
}

// A zero unit ends the text early: "ab", zero, "c" has length 2.
int zqxXMLTextLen(const ZQXString& s) {
    return zqxXMLFindAny(*s, 0, s.Len(), 0, 0, 0);
}

ZQXXMLUnits zqxXMLCopy(const ZQXString& s) {
    const unsigned short* t = *s;
    return ZQXXMLUnits(t, t + zqxXMLTextLen(s));
}
