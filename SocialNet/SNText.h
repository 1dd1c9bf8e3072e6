#pragma once
#include <string>

#include "ZQXShellText.h"
#include "ZQXString.h"

// The UTF-8 bytes of an engine text.
inline std::string SNUtf8(const ZQXString& text) {
    return ZQXToUtf8(text);
}

// Text percent-encoded byte by byte (hex in upper case): only letters,
// digits, "-", "_", "." and "~" stay as they are.
inline std::string SNPercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The value of a hexadecimal digit (either case), or -1.
inline int SNHexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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
        const int hi = SNHexDigit(text[i + 1]), lo = SNHexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}
