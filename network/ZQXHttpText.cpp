/*
 * Checks and splits the text that goes into a request, and words the refusal of a body that is too
 * large. SplitURL only cuts a URL into pieces and judges none of them, so its caller still has to
 * check the port with ParseDecimal and look for control units. Nothing here keeps state between
 * calls.
 */
#include "ZQXHttpText.h"

#include "ZQXTextKit.h"

namespace ZQXHttpText {

void PackUTF8(ZQXDataBuf& buf, const ZQXString& s) {
    int n = s.Len();
    if (n == 0) return;
    int bytes = ZQXTextKit::GetUnicode2UTF8Num(*s, n);
    // PackSkip moves the cursor past the room for the text, so the bytes are written behind the
    // cursor. The address is taken only afterwards, as the block may have moved while growing.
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

ZQXString URLParts::Machine() const {
    const int n = host.Len();
    if (n >= 2 && (*host)[0] == '[' && (*host)[n - 1] == ']') return host.Mid(1, n - 2);
    return host;
}

void SplitURL(const ZQXString& url, URLParts& parts) {
    parts = URLParts();
    ZQXString rest = url;
    const ZQXString scheme = url.Left(8).ToLowerCase();
    if (scheme.StartWith(ZQXString(ZQX_T("http://")))) {
        parts.web = 1;
        rest = url.Mid(7, 0x40000000);
    } else if (scheme.StartWith(ZQXString(ZQX_T("https://")))) {
        parts.web = parts.tls = 1;
        rest = url.Mid(8, 0x40000000);
    }
    int end = rest.Len();
    for (int i = 0; i < end; ++i) {
        const unsigned short c = (*rest)[i];
        // Lowering end to i also ends the loop, so the first delimiter wins.
        if (c == '/' || c == '?' || c == '#' || c == ';' || c == '\\') end = i;
    }
    parts.target = rest.Mid(end, 0x40000000);
    ZQXString authority = rest.Left(end);
    const int at = authority.LastIndexOf(ZQX_T("@"));
    if (at >= 0) authority = authority.Mid(at + 1, 0x40000000);
    const int close = authority.LastIndexOf(ZQX_T("]"));
    const int colon = authority.LastIndexOf(ZQX_T(":"));
    // In "[::1]:8080" the last colon (5) follows the bracket (4), so the port is "8080"; in
    // "[::1]" it is at 2, inside the literal, and there is no port.
    if (colon >= 0 && colon > close) {
        parts.hasPort = 1;
        parts.port = authority.Mid(colon + 1, 0x40000000);
        authority = authority.Left(colon);
    }
    parts.host = authority;
}

int ParseDecimal(const ZQXString& s, int max, int& value) {
    int n = s.Len();
    if (n == 0) return -1;
    long long v = 0;
    for (int i = 0; i < n; ++i) {
        unsigned short c = (*s)[i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        // Checked at each digit, so v cannot overflow however long the text is. With max 65535,
        // "65536" fails at its last digit, and value keeps what it held.
        if (v > max) return -1;
    }
    value = static_cast<int>(v);
    return 0;
}

std::string BoundRefusal(const char* what, int64_t bytes, const char* name) {
    // The largest unit that divides evenly is used: 67108864 gives "64 MiB", but 1536 stays "1536
    // bytes".
    const std::string size = bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                             : bytes % 1024 == 0    ? std::to_string(bytes >> 10) + " KiB"
                                                    : std::to_string(bytes) + " bytes";
    return std::string(what) + " of " + size + " (" + name + ")";
}

} // namespace ZQXHttpText
