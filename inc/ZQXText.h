#pragma once
#include <cstddef>

// All engine text is UTF-16 held in `unsigned short` units (no surrogate
// pairing). C++ writes UTF-16 literals as char16_t, a distinct type that may
// not be read through an `unsigned short*`, so literals are copied unit by
// unit into an `unsigned short` array at compile time instead of being cast.
//
//   ZQXString s(ZQX_T("abc"));                 // any expression context
//   static constexpr ZQXLiteral kExt(u".png");  // a named constant
//   if (name == kExt) ...                       // converts to const unsigned short*
//
// ZQX_T takes a plain or u-prefixed literal ("é" and u"é" give the same units)
// and yields a `const unsigned short*` to a zero-terminated array with static
// storage. ZQXLiteral<N>::Len is the unit count without the terminator.
template <std::size_t N> struct ZQXLiteral {
    unsigned short iUnits[N];

    constexpr ZQXLiteral(const char16_t (&text)[N]) : iUnits{} {
        for (std::size_t i = 0; i < N; ++i)
            iUnits[i] = static_cast<unsigned short>(text[i]);
    }
    constexpr operator const unsigned short*() const { return iUnits; }
    constexpr const unsigned short* Units() const { return iUnits; }

    static constexpr int Len = static_cast<int>(N) - 1;
};

#define ZQX_T(text)                                                                                          \
    ([]() -> const unsigned short* {                                                                         \
        static constexpr ::ZQXLiteral zqx_literal_(u"" text);                                                \
        return zqx_literal_.iUnits;                                                                          \
    }())
