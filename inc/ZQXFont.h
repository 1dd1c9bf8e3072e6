#pragma once
#include "ZQXObject.h"

class ZQXCanvas;

// A font as the canvases see it. Only the drawing entry is declared so far;
// measuring, the system font and the glyph cache come with text rendering.
class ZQXFont : public ZQXObject {
public:
    // Draws text with its first line's top-left corner at (x, y); -1 when
    // the font cannot draw on that canvas.
    virtual int DrawString(ZQXCanvas* canvas, int x, int y, const ZQXString& text);
};
