#pragma once
#include <string>

#include "ZQXString.h"
#include "ZQXTextKit.h"

// The UTF-8 bytes of an engine text.
inline std::string SNUtf8(const ZQXString& text) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*text, text.Len())) + 1, '\0');
    out.resize(static_cast<size_t>(text.ToText8(&out[0], 1) - 1));
    return out;
}
