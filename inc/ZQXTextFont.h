#pragma once
#include "ZQXArrays.h"
#include "ZQXFont.h"

class PlatformFont;
class ZQXEGLImage;
class ZQXRawImage;

// The text side of a font: line height, style, measuring, and whether the
// font serves a character itself. ZQXFont declares only drawing; every font
// of the engine derives from this class, and the canvases and the glyph
// cache reach these operations from a ZQXFont* through Of().
class ZQXTextFont : public ZQXFont {
public:
    // Style bits. The system font picks its face by the exact style value
    // (1 bold, 2 italic, others regular); the screen canvas adds a second
    // pass for bit 1 and a line under the glyphs for bit 4.
    static constexpr int STYLE_BOLD = 1;
    static constexpr int STYLE_ITALIC = 2;
    static constexpr int STYLE_UNDERLINE = 4;

    // A new system font (reference count 1); face is not used.
    static ZQXTextFont* CreateFont(unsigned long face, unsigned long style, int size);
    // The text operations of font; null for null or a font without them.
    static ZQXTextFont* Of(ZQXFont* font);

    virtual int GetLineHeight() { return 0; }
    virtual int GetStyle() { return 0; }
    virtual int GetFace() { return 0; }
    // out = (total width, height); the base leaves out untouched.
    virtual int GetStringExtent(const ZQXString& text, ZQXPoint* out);
    virtual int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out);
    virtual int GetCharSize(int ch, ZQXPoint* out);
    virtual int IsCustom() { return 0; } // 1 for bitmap fonts
    virtual int HasChar(int) { return 1; }

    // The forms other subsystems call with.
    int GetStringExtent(const ZQXString& text, ZQXPoint& out) { return GetStringExtent(text, &out); }
    int GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint& out) {
        return GetSubstringExtent(text, start, count, &out);
    }
    int GetCharSize(unsigned short ch, int* width, int* height);
};

// A system font: DejaVu Sans through the platform font layer, regular, bold
// (style 1) or oblique (style 2). Its size is also its line height. It draws
// nothing itself: text goes through the screen canvas's glyph cache.
class ZQXFontiPhone : public ZQXTextFont {
public:
    PlatformFont* lpFont = nullptr; // owned; null once freed or when no font file opens
    int iStyle = 0;
    int iSize = 0;

    ZQXFontiPhone(unsigned long style, int size);
    ~ZQXFontiPhone() override;
    ZQXFontiPhone(const ZQXFontiPhone&) = delete;
    ZQXFontiPhone& operator=(const ZQXFontiPhone&) = delete;

    using ZQXTextFont::GetCharSize;
    using ZQXTextFont::GetStringExtent;
    using ZQXTextFont::GetSubstringExtent;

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

// One glyph of a bitmap font strip: its first column and its width.
struct ZQXCsmFontStub {
    int x = 0;
    int width = 0;
};

// A font drawn from one picture: a strip of glyphs for a run of consecutive
// characters, glyph boundaries marked in the first pixel row (grey above
// 16), coverage in the rows below. Characters outside the strip go to the
// fallback font.
class ZQXCsmFont : public ZQXTextFont {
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

    using ZQXTextFont::GetCharSize;
    using ZQXTextFont::GetStringExtent;
    using ZQXTextFont::GetSubstringExtent;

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
