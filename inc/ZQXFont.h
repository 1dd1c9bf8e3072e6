#pragma once
#include "ZQXObject.h"

class ZQXCanvas;

// A font: line height, style and face, measuring, drawing, and whether the
// font serves a character itself. The base answers with harmless defaults;
// the system font (ZQXFontiPhone) and the bitmap fonts (ZQXCsmFont) are the
// implementations.
class ZQXFont : public ZQXObject {
public:
    // Style bits. The system font picks its face by the exact style value
    // (1 bold, 2 italic, others regular); the screen canvas adds a second
    // pass for bit 1 and a line under the glyphs for bit 4.
    static constexpr int STYLE_BOLD = 1;
    static constexpr int STYLE_ITALIC = 2;
    static constexpr int STYLE_UNDERLINE = 4;

    // A new platform (system) font, reference count 1; face is not used.
    static ZQXFont* CreateFont(unsigned long face, unsigned long style, int size);

    virtual int GetLineHeight() { return 0; }
    virtual int GetStyle() { return 0; }
    virtual int GetFace() { return 0; }
    // Draws text with its first line's top-left corner at (x, y); -1 when
    // the font cannot draw on that canvas.
    virtual int DrawString(ZQXCanvas* canvas, int x, int y, const ZQXString& text);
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
