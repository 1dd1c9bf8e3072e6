#include "ZQXHttpText.h"

#include "ZQXTextKit.h"

namespace ZQXHttpText {

void PackUTF8(ZQXDataBuf& buf, const ZQXString& s) {
    int n = s.Len();
    if (n == 0) return;
    int bytes = ZQXTextKit::GetUnicode2UTF8Num(*s, n);
    buf.PackSkip(bytes);
    ZQXTextKit::Unicode2UTF8(*s, n, reinterpret_cast<char*>(buf.lpBuf + buf.iCursor - bytes), bytes);
}

int IsToken(const ZQXString& s) {
    static const char kMarks[] = "!#$%&'*+-.^_`|~";
    int n = s.Len();
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        unsigned short c = (*s)[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        for (const char* m = kMarks; !ok && *m; ++m)
            ok = c == static_cast<unsigned short>(*m);
        if (!ok) return 0;
    }
    return 1;
}

int HasLineBreak(const ZQXString& s) {
    for (int i = 0, n = s.Len(); i < n; ++i) {
        unsigned short c = (*s)[i];
        if (c == '\r' || c == '\n' || c == 0) return 1;
    }
    return 0;
}

int HasControl(const ZQXString& s) {
    for (int i = 0, n = s.Len(); i < n; ++i) {
        unsigned short c = (*s)[i];
        if (c < 0x20 || c == 0x7F) return 1;
    }
    return 0;
}

int ParseDecimal(const ZQXString& s, int max, int& value) {
    int n = s.Len();
    if (n == 0) return -1;
    long long v = 0;
    for (int i = 0; i < n; ++i) {
        unsigned short c = (*s)[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        if (v > max) return -1;
    }
    value = static_cast<int>(v);
    return 0;
}

} // namespace ZQXHttpText
