#pragma once
// UTF-8 of engine text, for script names and post bodies.
#include <string>

#include "ZQXString.h"
#include "ZQXTextKit.h"

inline std::string zqxPageUtf8(const ZQXString& text) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*text, text.Len())) + 1, '\0');
    const int n = text.ToText8(&out[0], 0);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}
