#pragma once
#include "ZQXFont.h"

class PlatformFont;

// A system font: DejaVu Sans through the platform font layer, regular, bold
// (style 1) or oblique (style 2). Its size is also its line height. It draws
// nothing itself: text goes through the screen canvas's glyph cache.
class ZQXFontiPhone : public ZQXFont {
public:
    PlatformFont* lpFont = nullptr; // owned; null once freed or when no font file opens
    int iStyle = 0;
    int iSize = 0;

    ZQXFontiPhone(unsigned long style, int size);
    ~ZQXFontiPhone() override;
    ZQXFontiPhone(const ZQXFontiPhone&) = delete;
    ZQXFontiPhone& operator=(const ZQXFontiPhone&) = delete;

    using ZQXFont::GetCharSize;
    using ZQXFont::GetStringExtent;
    using ZQXFont::GetSubstringExtent;

    void Free() override; // closes the platform font
    void Releasei() override { delete this; }
    int GetLineHeight() override { return iSize; }
    int GetStyle() override { return iStyle; }
    int DrawString(ZQXCanvas*, int, int, const ZQXString&) override { return -1; }
    int GetStringExtent(const ZQXString& text, ZQXPoint* out) override;
    int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) override;
    // out.x = the advance; out.y = the larger of out.y and the line box.
    int GetCharSize(int ch, ZQXPoint* out) override;
};
