#include "ZQXHttpHubStub.h"
#include "ZQXTextKit.h"

namespace {

bool IsDelimiter(unsigned short c) {
    static const char kDelims[] = " #&;/?:@=%,+$";
    for (const char* d = kDelims; *d; ++d)
        if (c == static_cast<unsigned short>(*d)) return true;
    return c >= 1 && c <= 31;
}

} // namespace

ZQXString ZQXHttpUtils::HttpEncodeString(const ZQXString& text) {
    static const char kHex[] = "0123456789abcdef";
    // Built as units, since a 0 unit is copied as it is and would end any
    // zero-terminated append.
    ZQXTArray<unsigned short> units;
    auto escape = [&](unsigned byte) {
        units.AddItem('%');
        units.AddItem(static_cast<unsigned short>(kHex[(byte >> 4) & 15]));
        units.AddItem(static_cast<unsigned short>(kHex[byte & 15]));
    };
    for (int i = 0, n = text.Len(); i < n; ++i) {
        unsigned short c = (*text)[i];
        if (c > 0x7F) {
            char bytes[3];
            int k = ZQXTextKit::Unicode2UTF8(&c, 1, bytes, 3);
            for (int j = 0; j < k; ++j)
                escape(static_cast<unsigned char>(bytes[j]));
        } else if (IsDelimiter(c)) {
            escape(c);
        } else {
            units.AddItem(c);
        }
    }
    ZQXString out;
    out.FromText16(units.Data(), units.Num());
    return out;
}

ZQXString ZQXHttpUtils::LogSafeURL(const ZQXString& url) {
    static const unsigned short kHidden[] = {0x2026, 0}; // "…"
    int query = url.IndexOf(ZQX_T("?"));
    ZQXString out = query >= 0 ? url.Left(query) : url;
    // A user name and password in the authority ("//user:pw@host") never reach the log.
    int scheme = out.IndexOf(ZQX_T("://"));
    if (scheme >= 0) {
        int start = scheme + 3, end = start, at = -1;
        for (; end < out.Len(); ++end) {
            unsigned short c = (*out)[end];
            if (c == '/' || c == '#') break;
            if (c == '@') at = end;
        }
        if (at >= 0) out = out.Left(start) + kHidden + out.Mid(at, 0x40000000);
    }
    static const unsigned short* const kKeys[] = {ZQX_T("jsessionid="), ZQX_T("mid="), ZQX_T("httpSessionId=")};
    for (const unsigned short* key : kKeys) {
        int keyLen = ZQXTextKit::Strlen(key);
        for (int from = 0;;) {
            int at = out.IndexOf(key, from);
            if (at < 0) break;
            int start = at + keyLen, end = start;
            while (end < out.Len()) {
                unsigned short c = (*out)[end];
                if (c == ';' || c == '&' || c == '#' || c == '/') break;
                ++end;
            }
            out = out.Left(start) + kHidden + out.Mid(end, 0x40000000);
            from = start + 1;
        }
    }
    if (query >= 0) {
        out += ZQX_T("?");
        out += kHidden;
    }
    return out;
}
