#pragma once
#include "ZQXArrays.h"
#include "ZQXFont.h"

class ZQXEGLImage;
class ZQXRawImage;

// One glyph of a bitmap font strip: its first column and its width.
struct ZQXCsmFontStub {
    int x = 0;
    int width = 0;
};

// A font drawn from one picture: a strip of glyphs for a run of consecutive
// characters, glyph boundaries marked in the first pixel row (grey above
// 16), coverage in the rows below. Characters outside the strip go to the
// fallback font.
class ZQXCsmFont : public ZQXFont {
public:
    // Glyphs are handed out as textures of this side; larger glyphs are cut.
    static constexpr int kGlyphSide = 32;

    int iLineHeight = 0;
    int iFirstChar = 0;
    int iGlyphNum = 0;
    ZQXRawImage* lpScratch = nullptr; // 32 x 32 grey: a glyph on its way to a texture
    ZQXRawImage* lpStrip = nullptr;   // grey
    ZQXTCArray<ZQXCsmFontStub> iGlyphs;
    ZQXFont* lpFallback = nullptr; // one reference; may be null

    ~ZQXCsmFont() override;
    ZQXCsmFont(const ZQXCsmFont&) = delete;
    ZQXCsmFont& operator=(const ZQXCsmFont&) = delete;

    // An empty font (reference count 1) over fallback, which it references.
    static ZQXCsmFont* Create(ZQXFont* fallback);

    // Loads the strip; firstChar is the character of its first glyph. -1
    // when the file cannot be opened or decoded (the font is then empty:
    // no glyphs, line height -1, everything goes to the fallback).
    int LoadFont(const ZQXString& path, int firstChar);
    // A new 32 x 32 alpha glyph texture for a strip character (the caller
    // owns it), or null.
    ZQXEGLImage* GetCharEGLImage(int c);
    // Uploads the glyph into an existing image, keeping its texture name.
    // -1, with the image untouched, for a character outside the strip.
    int FillCharEGLImage(int c, ZQXEGLImage* image);

    using ZQXFont::GetCharSize;
    using ZQXFont::GetStringExtent;
    using ZQXFont::GetSubstringExtent;

    void Free() override; // drops strip, scratch and glyphs; keeps the fallback
    void Releasei() override { delete this; }
    int GetLineHeight() override { return iLineHeight; }
    int DrawString(ZQXCanvas*, int, int, const ZQXString&) override { return 0; }
    int GetStringExtent(const ZQXString& text, ZQXPoint* out) override;
    int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) override;
    int GetCharSize(int ch, ZQXPoint* out) override;
    int IsCustom() override { return 1; }
    int HasChar(int ch) override;

private:
    ZQXCsmFont() = default;
    const ZQXCsmFontStub* Glyph(int c) const; // null outside the strip
    void Measure(const unsigned short* units, int count, ZQXPoint* out);
};
