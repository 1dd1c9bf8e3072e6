/*
 * Accepts a URL only if it opens with a scheme (a letter, then letters, digits, '+', '-' or '.',
 * then a colon) and holds no control character anywhere.
 */
#include "ZQXOpenURL.h"
#include "ZQXTextKit.h"

int zqxIsOpenableURL(const ZQXString& url) {
    const unsigned short* p = *url;
    int n = url.Len();
    if (n == 0 || !ZQXTextKit::IsLetter(p[0])) return 0; // also refuses a leading '-'
    for (int i = 0; i < n; ++i)
        if (p[i] < 0x20 || p[i] == 0x7F || (p[i] >= 0x80 && p[i] < 0xA0)) return 0;
    int i = 1;
    while (i < n && (ZQXTextKit::IsLetter(p[i]) || ZQXTextKit::IsDigit(p[i]) || p[i] == '+' || p[i] == '-' ||
                     p[i] == '.'))
        ++i;
    return i < n && p[i] == ':' ? 1 : 0;
}
