#pragma once
// UTF-8 in and out of ZQXString for the XML tests, and a readable form of
// text with control and non-ASCII units escaped (\n, \r, \t, \uXXXX).
#include <cstdio>
#include <string>

#include "ZQXString.h"
#include "ZQXTextKit.h"

inline ZQXString Z(const std::string& utf8) {
    ZQXString s;
    s.FromText8(utf8.data(), static_cast<int>(utf8.size()));
    return s;
}

inline std::string U8(const ZQXString& s) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*s, s.Len())) + 1, '\0');
    out.resize(static_cast<size_t>(s.ToText8(&out[0], 0)));
    return out;
}

inline std::string Escaped(const ZQXString& s) {
    std::string out;
    for (int i = 0; i < s.Len(); ++i) {
        const unsigned short u = *s(i);
        if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else if (u == '\t') {
            out += "\\t";
        } else if (u >= 32 && u < 127) {
            out += static_cast<char>(u);
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04X", u);
            out += buf;
        }
    }
    return out;
}
