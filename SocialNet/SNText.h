#pragma once
#include <string>

#include "ZQXShellText.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

// The UTF-8 bytes of an engine text.
inline std::string SNUtf8(const ZQXString& text) {
    return ZQXToUtf8(text);
}

// Text percent-encoded byte by byte (hex in upper case), but for the bytes
// keep(c) lets stand.
template <class Keep> std::string SNPercentEncodeBut(const std::string& text, Keep keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Only letters, digits, "-", "_", "." and "~" stay as they are.
inline std::string SNPercentEncode(const std::string& text) {
    return SNPercentEncodeBut(text, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == '~';
    });
}

// Text for a query value as it came, but for the bytes that would end the
// value, add a parameter or break the request line (controls, space,
// "&", "#" and bytes past ASCII), which are percent-encoded.
inline std::string SNQueryValue(const std::string& text) {
    return SNPercentEncodeBut(text, [](unsigned char c) { return c > ' ' && c < 0x7F && c != '&' && c != '#'; });
}

// The scheme of url made small ("" when it has no colon).
inline std::string SNSchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    return colon == std::string::npos ? "" : ZQXToLowerAscii(url.substr(0, colon));
}

// Percent-decoding byte by byte; false (out incomplete) for a "%" not
// followed by two hexadecimal digits.
inline bool SNPercentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = ZQXTextKit::HexValue(text[i + 1]), lo = ZQXTextKit::HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}
