#pragma once
#include <string>
#include <vector>

#include "ZQXString.h"

// Engine text as std::u16string, so test failures print readable values.
// Every counted unit is kept, embedded 0 units included.
inline std::u16string U16(const ZQXString& s) {
    std::u16string out;
    const unsigned short* t = *s;
    for (int i = 0; i < s.Len(); ++i)
        out.push_back(static_cast<char16_t>(t[i]));
    return out;
}

// A zero-terminated UTF-16 text as std::u16string.
inline std::u16string U16(const unsigned short* t) {
    std::u16string out;
    while (*t)
        out.push_back(static_cast<char16_t>(*t++));
    return out;
}

// A ZQXString from a std::u16string (embedded 0 units kept).
inline ZQXString Z(const std::u16string& s) {
    ZQXString out;
    std::vector<unsigned short> units(s.begin(), s.end());
    units.push_back(0);
    out.FromText16(units.data(), static_cast<int>(s.size()));
    return out;
}
