#pragma once
#include <cstddef>
#include <cstring>
#include <memory>

#include "ZQXString.h"

// A ZQXString's units as char16_t for the script library (the two unit
// types may not alias, so the units are copied; short names stay on the
// stack).
class ZQXJSChars {
public:
    explicit ZQXJSChars(const ZQXString& s) : ZQXJSChars(*s, s.Len()) {}
    ZQXJSChars(const unsigned short* units, int n) {
        iLen = n > 0 ? static_cast<size_t>(n) : 0;
        lpChars = iSmall;
        if (iLen >= sizeof(iSmall) / sizeof(iSmall[0])) {
            iBig.reset(new char16_t[iLen + 1]);
            lpChars = iBig.get();
        }
        if (iLen) std::memcpy(lpChars, units, iLen * sizeof(char16_t));
        lpChars[iLen] = 0;
    }
    const char16_t* Chars() const { return lpChars; }
    size_t Len() const { return iLen; }

private:
    char16_t iSmall[64];
    std::unique_ptr<char16_t[]> iBig;
    char16_t* lpChars;
    size_t iLen;
};
