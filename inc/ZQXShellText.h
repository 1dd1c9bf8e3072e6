#pragma once
#include <string>

#include "ZQXString.h"

// Engine text to and from the UTF-8 of the platform's own strings.
std::string ZQXToUtf8(const ZQXString& text);
ZQXString ZQXFromUtf8(const std::string& text);

// text with its ASCII capitals made small; other bytes stay as they are.
inline std::string ZQXToLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
