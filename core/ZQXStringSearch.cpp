/*
 * Compares and finds text unit by unit, with case significant; the searches return a unit
 * position, or -1 when there is no match.
 */
#include "ZQXString.h"
#include "ZQXTextKit.h"

bool ZQXString::StartWith(const ZQXString& s) const {
    int n = s.Len();
    if (n > Len()) return false;
    const unsigned short *a = **this, *b = *s;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool ZQXString::EndWith(const ZQXString& s) const {
    int n = s.Len();
    if (n > Len()) return false;
    const unsigned short *a = **this + (Len() - n), *b = *s;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

int ZQXString::IndexOf(const ZQXString& s, int from) const {
    return IndexOf(*s, from);
}

int ZQXString::IndexOf(const unsigned short* s, int from) const {
    if (from < 1) from = 0;
    // With from held to 0..Len(), the search starts at worst on the terminating 0, where only an
    // empty s matches.
    if (from > Len()) from = Len();
    const unsigned short* text = **this;
    const unsigned short* hit = ZQXTextKit::Strstr(text + from, s);
    return hit ? static_cast<int>(hit - text) : -1;
}

int ZQXString::LastIndexOf(const unsigned short* s) const {
    const int len = Len();
    if (len == 0) return -1;
    const unsigned short* text = **this;
    // Starts are tried from the end backwards, so the first full match is the last one in the
    // text. An empty s matches at once, at len - 1.
    for (int p = len - 1; p >= 0; --p) {
        // The terminator at len differs from every unit of s, so the match
        // never runs past the text.
        int i = 0;
        while (s[i] && text[p + i] == s[i])
            ++i;
        if (!s[i]) return p;
    }
    return -1;
}
