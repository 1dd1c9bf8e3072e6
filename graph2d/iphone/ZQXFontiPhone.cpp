/*
 * Measures text with a platform font that the object opens on construction and owns until Free.
 * String extents are built from single character sizes, one 16-bit unit at a time: widths add up,
 * and the tallest glyph gives the height.
 */
#include "ZQXDebug.h"
#include "ZQXString.h"
#include "ZQXFontiPhone.h"

#include "PlatformFont.h"

#include <algorithm>
#include <new>
#include <string>

ZQXFont* ZQXFont::CreateFont(unsigned long, unsigned long style, int size) {
    return new (std::nothrow) ZQXFontiPhone(style, size);
}

ZQXFontiPhone::ZQXFontiPhone(unsigned long style, int size) : iStyle(int(style)), iSize(size) {
    std::string error;
    lpFont = PlatformFont::Open(iStyle, size, &error).release();
    // Without a font file text measures 0 wide and draws nothing.
    if (!lpFont) ZQX_DPF(2, "System font: %s", ZQXString(error.c_str()));
}

ZQXFontiPhone::~ZQXFontiPhone() {
    Free();
}

void ZQXFontiPhone::Free() {
    delete lpFont;
    // Cleared so that the destructor can call Free again after an explicit one.
    lpFont = nullptr;
}

int ZQXFontiPhone::GetCharSize(int ch, ZQXPoint* out) {
    if (!out) return 0;
    int advance = 0, height = 0;
    if (lpFont) lpFont->Measure(static_cast<unsigned short>(ch), &advance, &height);
    out->x = advance;
    // Height is only ever raised: a caller's y of 20 survives a glyph 12 high, while x is
    // overwritten.
    if (height > out->y) out->y = height;
    return 0;
}

int ZQXFontiPhone::GetStringExtent(const ZQXString& text, ZQXPoint* out) {
    return GetSubstringExtent(text, 0, text.Len(), out);
}

int ZQXFontiPhone::GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) {
    if (!out) return 0;
    *out = ZQXPoint(0, 0);
    const unsigned short* units = *text;
    // The sum is 64-bit so that a huge count cannot overflow. A negative start still uses up
    // count: start -2 with count 5 measures units 0 to 2.
    const int64_t end = std::min<int64_t>(text.Len(), int64_t(start) + count);
    for (int64_t i = start < 0 ? 0 : start; i < end; ++i) {
        ZQXPoint glyph;
        GetCharSize(units[i], &glyph);
        out->x += glyph.x;
        if (glyph.y > out->y) out->y = glyph.y;
    }
    return 0;
}
