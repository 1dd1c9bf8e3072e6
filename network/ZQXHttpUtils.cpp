/*
 * Escapes text for use in URLs and makes copies of URLs and other text that are fit for a log. The
 * encoder sends each unit down one of three paths: UTF-8 bytes escaped, delimiter escaped, or
 * copied as it is. For logs, LogSafeURL cuts the query and the user info itself, then leaves
 * session values in the path to HideSessionValues, which can also be called alone with its own
 * limit and end marks.
 */
#include <algorithm>
#include <string>

#include "ZQXHttpHubStub.h"
#include "ZQXJSConvert.h"
#include "ZQXTextBuilder.h"
#include "ZQXTextKit.h"

namespace {

// The walk over kDelims stops at its closing 0, and the range below starts at 1, so a 0 unit is no
// delimiter and is copied unescaped.
bool IsDelimiter(unsigned short c) {
    static const char kDelims[] = " #&;/?:@=%,+$";
    for (const char* d = kDelims; *d; ++d)
        if (c == static_cast<unsigned short>(*d)) return true;
    return c >= 1 && c <= 31;
}

} // namespace

void ZQXHttpUtils::HttpEncodeInto(ZQXTextBuilder& out, const ZQXString& text) {
    static const char kHex[] = "0123456789abcdef";
    auto escape = [&](unsigned byte) {
        const unsigned short units[3] = {'%', static_cast<unsigned short>(kHex[(byte >> 4) & 15]),
                                         static_cast<unsigned short>(kHex[byte & 15])};
        return out.Add(units, 3);
    };
    // Unit by unit, since a 0 unit is copied as it is; a refused text ends
    // the walk.
    bool room = true;
    for (int i = 0, n = text.Len(); i < n && room; ++i) {
        unsigned short c = (*text)[i];
        if (c > 0x7F) {
            // One 16-bit unit takes at most three UTF-8 bytes. U+00E9 becomes the bytes c3 a9 and
            // so "%c3%a9".
            char bytes[3];
            int k = ZQXTextKit::Unicode2UTF8(&c, 1, bytes, 3);
            for (int j = 0; j < k && room; ++j)
                room = escape(static_cast<unsigned char>(bytes[j]));
        } else if (IsDelimiter(c)) {
            room = escape(c);
        } else {
            room = out.Add(c);
        }
    }
}

ZQXString ZQXHttpUtils::HttpEncodeString(const ZQXString& text) {
    ZQXTextBuilder out("URL encoding", kZQXJSMostTextUnits);
    HttpEncodeInto(out, text);
    return out.Take();
}

ZQXString ZQXHttpUtils::HideSessionValues(const ZQXString& text, int most, const char* ends, bool emptyToo) {
    static const char* const kKeys[] = {"jsessionid=", "mid=", "httpSessionId="};
    const unsigned short* t = *text;
    const int n = std::min(text.Len(), std::max(most, 0));
    auto isEnd = [ends](unsigned short c) {
        for (const char* e = ends; *e; ++e)
            if (c == static_cast<unsigned char>(*e)) return true;
        return false;
    };
    // Gives the length of the key that starts at i, or 0. Case counts, and what stands before the
    // key does not: "pyramid=7" matches "mid=" too. A key cut off by n is no match.
    auto keyAt = [&](int i) {
        for (const char* key : kKeys) {
            int k = 0;
            while (key[k] && i + k < n && t[i + k] == static_cast<unsigned char>(key[k]))
                ++k;
            if (!key[k]) return k;
        }
        return 0;
    };
    ZQXTextBuilder out("log copy", n + 64);
    int copied = 0; // units before this are in out
    for (int i = 0; i < n;) {
        const int keyLen = keyAt(i);
        if (keyLen == 0) {
            ++i;
            continue;
        }
        const int start = i + keyLen;
        int end = start;
        while (end < n && !isEnd(t[end]))
            ++end;
        // The key itself is kept and only its value replaced: "mid=42;x" becomes "mid=…;x" when
        // ';' is an end mark. An empty value gets the mark only with emptyToo.
        if (end > start || emptyToo) {
            out.Add(t + copied, start - copied);
            out.Add(0x2026); // "…"
            copied = end;
        }
        // Either way i moves past the key, so the loop makes progress even on an empty value.
        i = end > start ? end : start;
    }
    out.Add(t + copied, n - copied);
    if (text.Len() > n) {
        const std::string more = "\u2026 (" + std::to_string(text.Len()) + " characters)";
        out.Add(ZQXString(more.c_str()));
    }
    return out.Take();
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
            // The last '@' before the path counts, so a password that holds an '@' is hidden
            // whole.
            if (c == '@') at = end;
        }
        if (at >= 0) out = out.Left(start) + kHidden + out.Mid(at, 0x40000000);
    }
    out = HideSessionValues(out, out.Len(), ";&#/", true);
    if (query >= 0) {
        out += ZQX_T("?");
        out += kHidden;
    }
    return out;
}
