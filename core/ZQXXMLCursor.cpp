#include "ZQXTextKit.h"
#include "ZQXXMLText.h"

ZQXXMLCursor::ZQXXMLCursor(const ZQXString& text) : lpText(*text), iLen(zqxXMLTextLen(text)), iPos(0) {}

int ZQXXMLCursor::Find(unsigned short unit, int from) const {
    for (int i = from < 0 ? 0 : from; i < iLen; ++i) {
        if (lpText[i] == unit) return i;
    }
    return -1;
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
    return ZQXTextKit::Strlen(*s);
}

ZQXXMLUnits zqxXMLCopy(const ZQXString& s) {
    const unsigned short* t = *s;
    return ZQXXMLUnits(t, t + zqxXMLTextLen(s));
}
