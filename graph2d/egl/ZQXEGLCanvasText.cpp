#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXString.h"
#include "ZQXFont.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"

namespace {

// Quads a glyph run queues before it draws: bounds the scratch arrays
// whatever the length of a text.
constexpr size_t kGlyphBatchQuads = 4096;

} // namespace

int ZQXEGLCanvas::DrawString(int x, int y, const ZQXString& text) {
    DrawUnits(x, y, *text, text.Len());
    return 0;
}

int ZQXEGLCanvas::DrawSubstring(int x, int y, const ZQXString& text, int start, int count) {
    // The units Mid would copy, drawn in place: start and start + count
    // compared as unsigned, as Mid does (a negative start selects nothing,
    // an end past the text reaches its end).
    const uint32_t len = uint32_t(text.Len());
    uint32_t s = uint32_t(start), e = uint32_t(start) + uint32_t(count);
    if (s > len) s = len;
    if (e > len) e = len;
    DrawUnits(x, y, *text + s, e > s ? int(e - s) : 0);
    return 0;
}

void ZQXEGLCanvas::DrawUnits(int x, int y, const unsigned short* units, int length) {
    ZQXFont* font = lpFont;
    if (!font) return;
    SwitchMode(MODE_GLYPH);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    const int lineHeight = font->GetLineHeight();
    WarmGlyphs(units, length);
    int lineY = y;
    for (int start = 0, i = 0; i <= length; ++i) {
        if (i < length && units[i] != '\n') continue;
        int penX = x, penY = lineY;
        DrawTextUnits(units + start, i - start, &penX, &penY);
        lineY += lineHeight;
        start = i + 1;
    }
    FlushGlyphs();
}

void ZQXEGLCanvas::DrawTextLine(const ZQXString& text, int* x, int* y) {
    WarmGlyphs(*text, text.Len());
    DrawTextUnits(*text, text.Len(), x, y);
    FlushGlyphs();
}

void ZQXEGLCanvas::QueueGlyph(const ZQXEGLGlyphPages::Cell& cell, const int* vertices, int left, int top, int w,
                              int h) {
    if (cell.iTexture != iGlyphPage || iGlyphVerts.size() >= kGlyphBatchQuads * 12) FlushGlyphs();
    iGlyphPage = cell.iTexture;
    // Glyph cells hold their line box upside down, as single glyph textures do.
    const int shift = 16 - ZQXEGLGlyphPages::kSideShift;
    const int u0 = (cell.iX + left) << shift, u1 = (cell.iX + left + w) << shift;
    const int v0 = (cell.iY + cell.iSide - top) << shift, v1 = (cell.iY + cell.iSide - top - h) << shift;
    const int uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    // The strip's two triangles: corners 0, 1, 2 and 2, 1, 3.
    for (int corner : {0, 1, 2, 2, 1, 3}) {
        iGlyphVerts.insert(iGlyphVerts.end(), vertices + 2 * corner, vertices + 2 * corner + 2);
        iGlyphUVs.insert(iGlyphUVs.end(), uv + 2 * corner, uv + 2 * corner + 2);
    }
}

void ZQXEGLCanvas::FlushGlyphs() {
    if (iGlyphVerts.empty()) return;
    SwitchMode(MODE_GLYPH);
    ActiveTex(iGlyphPage);
    ZQXGL::VertexPointer(2, GL_FIXED, 0, iGlyphVerts.data());
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, iGlyphUVs.data());
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DrawArrays(GL_TRIANGLES, 0, GLsizei(iGlyphVerts.size() / 2));
    iGlyphVerts.clear();
    iGlyphUVs.clear();
}

void ZQXEGLCanvas::WarmGlyphs(const unsigned short* units, int count) {
    ZQXFont* font = lpFont;
    if (!font) return;
    const int lineHeight = font->GetLineHeight();
    const int style = font->GetStyle();
    // Only while the cache has room: a full cache renders each new glyph
    // into its least recent entry, which may be one warmed just before.
    for (int i = 0; i < count && iFontStore.iCount < iFontStore.iCapacity; ++i) {
        const unsigned short c = units[i];
        if (c == '\n' || c == '\r' || c == '\t' || iFontStore.Find(c, lineHeight, style, 0)) continue;
        FlushGlyphs(); // as in DrawTextUnits: nothing queued may be re-rendered under it
        iFontStore.GetFontStub(c, lineHeight, style, 0, font);
    }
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
        ZQXEGLFontTexStub* entry = iFontStore.Find(c, lineHeight, style, 0);
        if (!entry) {
            // Making a glyph may re-render the cell of one already queued.
            FlushGlyphs();
            entry = iFontStore.GetFontStub(c, lineHeight, style, 0, lpFont);
        }
        ZQXEGLImage* glyph = entry ? entry->lpImage : nullptr;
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
            // Bold is a second pass one pixel to the right.
            const int one = 65536;
            const int bold[8] = {left + one, top, right + one, top, left + one, bottom, right + one, bottom};
            ZQXEGLGlyphPages::Cell cell;
            if (iFontStore.iPages.Locate(entry->iPageSlot, &cell)) {
                QueueGlyph(cell, v, int(dl), int(dt), int(w), int(h));
                if (style & ZQXFont::STYLE_BOLD) QueueGlyph(cell, bold, int(dl), int(dt), int(w), int(h));
            } else {
                // A glyph the pages could not take draws from its own texture.
                FlushGlyphs();
                DrawPartQuad(glyph, MODE_GLYPH, v, dl << 16, dt << 16, (dl + w) << 16, (dt + h) << 16);
                if (style & ZQXFont::STYLE_BOLD)
                    DrawPartQuad(glyph, MODE_GLYPH, bold, dl << 16, dt << 16, (dl + w) << 16, (dt + h) << 16);
            }
        }
        if (style & ZQXFont::STYLE_UNDERLINE) {
            FlushGlyphs();
            DrawLine(*x, *y + glyphH, *x + glyphW, *y + glyphH);
        }
        *x += glyphW;
    }
}
