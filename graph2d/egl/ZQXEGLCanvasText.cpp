#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXString.h"
#include "ZQXFont.h"

#include "PlatformGL.h"
#include "ZQXEGLFixed.h"

int ZQXEGLCanvas::DrawString(int x, int y, const ZQXString& text) {
    ZQXFont* font = lpFont;
    if (!font) return 0;
    SwitchMode(MODE_GLYPH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    const unsigned short* units = *text;
    const int length = text.Len();
    const int lineHeight = font->GetLineHeight();
    int lineY = y;
    for (int start = 0, i = 0; i <= length; ++i) {
        if (i < length && units[i] != '\n') continue;
        int penX = x, penY = lineY;
        DrawTextUnits(units + start, i - start, &penX, &penY);
        lineY += lineHeight;
        start = i + 1;
    }
    return 0;
}

int ZQXEGLCanvas::DrawSubstring(int x, int y, const ZQXString& text, int start, int count) {
    return DrawString(x, y, text.Mid(start, count));
}

void ZQXEGLCanvas::DrawTextLine(const ZQXString& text, int* x, int* y) {
    DrawTextUnits(*text, text.Len(), x, y);
}

void ZQXEGLCanvas::DrawTextUnits(const unsigned short* units, int count, int* x, int* y) {
    ZQXFont* font = lpFont;
    if (!font) return;
    const int startX = *x;
    const int lineHeight = font->GetLineHeight();
    const int style = font->GetStyle();
    const int64_t clipRight = int64_t(iClip.x) + iClip.width, clipBottom = int64_t(iClip.y) + iClip.height;
    for (int i = 0; i < count; ++i) {
        const unsigned short c = units[i];
        if (c == '\n') {
            *x = startX;
            *y += lineHeight;
            continue;
        }
        if (c == '\r') continue;
        if (c == '\t') {
            *x += 4 * lineHeight;
            continue;
        }
        ZQXEGLImage* glyph = iFontStore.GetCharTexImg(c, lineHeight, style, 0, lpFont);
        if (!glyph) continue;
        const int glyphW = glyph->Width(), glyphH = glyph->Height();
        // The glyph's line box sits one pixel above the pen's y.
        int64_t X = *x, Y = int64_t(*y) - 1, w = glyphW, h = glyphH, dl = 0, dt = 0;
        if (X < iClip.x) dl = iClip.x - X, X = iClip.x, w -= dl;
        if (Y < iClip.y) dt = iClip.y - Y, Y = iClip.y, h -= dt;
        if (X + w > clipRight) w = clipRight - X;
        if (Y + h > clipBottom) h = clipBottom - Y;
        if (w > glyph->PartWidth() - dl) w = glyph->PartWidth() - dl;
        if (h > glyph->PartHeight() - dt) h = glyph->PartHeight() - dt;
        if (w > 0 && h > 0 && glyph->HasTexture()) {
            const int left = ZQXFx(X), right = ZQXFx(X + w), top = ZQXFx(Y), bottom = ZQXFx(Y + h);
            const int v[8] = {left, top, right, top, left, bottom, right, bottom};
            DrawPartQuad(glyph, MODE_GLYPH, v, dl << 16, dt << 16, (dl + w) << 16, (dt + h) << 16);
            if (style & ZQXFont::STYLE_BOLD) {
                // Bold is a second pass one pixel to the right.
                const int one = 65536;
                const int bold[8] = {left + one, top,    right + one, top,
                                     left + one, bottom, right + one, bottom};
                DrawPartQuad(glyph, MODE_GLYPH, bold, dl << 16, dt << 16, (dl + w) << 16, (dt + h) << 16);
            }
        }
        if (style & ZQXFont::STYLE_UNDERLINE) DrawLine(*x, *y + glyphH, *x + glyphW, *y + glyphH);
        *x += glyphW;
    }
}
