#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"

#include <algorithm>
#include <utility>

namespace {

// The one quad being drawn; GL reads client arrays during the draw call.
GLfixed gQuad[8];
GLfixed gTexCoords[8];

// The strip-order corners of a rectangle in 16.16.
void RectVertices(int* v, int64_t x, int64_t y, int64_t w, int64_t h) {
    v[0] = ZQXFx(x), v[1] = ZQXFx(y);
    v[2] = ZQXFx(x + w), v[3] = ZQXFx(y);
    v[4] = ZQXFx(x), v[5] = ZQXFx(y + h);
    v[6] = ZQXFx(x + w), v[7] = ZQXFx(y + h);
}

// Where transform code `trans` puts point (px, py) of the rectangle r:
// mirrored left to right first (bit 2), then turned clockwise by quarter
// turns (bits 0-1), the turned rectangle keeping r's centre. 16.16 out.
void MapPoint(const ZQXRect& r, unsigned long trans, int64_t px, int64_t py, int* out) {
    int64_t w = r.width, h = r.height, lx = px - r.x, ly = py - r.y;
    if (trans & 4) lx = w - lx;
    for (unsigned long turns = trans & 3; turns > 0; --turns) {
        int64_t turnedX = h - ly;
        ly = lx;
        lx = turnedX;
        std::swap(w, h);
    }
    out[0] = ZQXPin32(int64_t(r.x) * 65536 + (r.width - w) * 32768 + lx * 65536);
    out[1] = ZQXPin32(int64_t(r.y) * 65536 + (r.height - h) * 32768 + ly * 65536);
}

} // namespace

void ZQXEGLCanvas::DrawPartQuad(ZQXEGLImage* part, int mode, const int* vertices, int64_t left, int64_t top,
                                int64_t right, int64_t bottom) {
    // Textures hold their rows upside down: a picture's top row is the
    // part's last drawn row, a glyph's line top the texture's last row.
    const int64_t base = int64_t(mode == MODE_GLYPH ? part->iTexHeight : part->PartHeight()) << 16;
    const int sw = part->iTexWidthShift, sh = part->iTexHeightShift;
    const GLfixed u0 = GLfixed(left >> sw), u1 = GLfixed(right >> sw);
    const GLfixed v0 = GLfixed((base - top) >> sh), v1 = GLfixed((base - bottom) >> sh);
    const GLfixed uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    std::copy(uv, uv + 8, gTexCoords);
    std::copy(vertices, vertices + 8, gQuad);
    SwitchMode(mode);
    ActiveTex(part->iTexName);
    ZQXGL::VertexPointer(2, GL_FIXED, 0, gQuad);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, gTexCoords);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

int ZQXEGLCanvas::DrawImage(ZQXImage* img, int x, int y, unsigned long flags) {
    auto* part = dynamic_cast<ZQXEGLImage*>(img);
    if (!part) return -1;
    // Child parts first, each at its offset.
    if (part->lpRight) DrawImage(part->lpRight, ZQXPin32(int64_t(x) + part->iTexWidth), y, flags);
    if (part->lpBottom) DrawImage(part->lpBottom, x, ZQXPin32(int64_t(y) + part->iTexHeight), flags);
    int64_t X = x, Y = y, w = part->PartWidth(), h = part->PartHeight(), dl = 0, dt = 0;
    const int64_t clipRight = int64_t(iClip.x) + iClip.width, clipBottom = int64_t(iClip.y) + iClip.height;
    if (X < iClip.x) dl = iClip.x - X, X = iClip.x, w -= dl;
    if (X + w > clipRight) w = clipRight - X;
    if (Y < iClip.y) dt = iClip.y - Y, Y = iClip.y, h -= dt;
    if (Y + h > clipBottom) h = clipBottom - Y;
    if (w > 0 && h > 0 && part->HasTexture()) {
        int v[8];
        RectVertices(v, X, Y, w, h);
        DrawPartQuad(part, MODE_IMAGE, v, dl << 16, dt << 16, (dl + w) << 16, (dt + h) << 16);
    }
    return 0;
}

int ZQXEGLCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans) {
    auto* part = dynamic_cast<ZQXEGLImage*>(img);
    if (!part) return -1;
    if (part->lpRight)
        DrawImage(part->lpRight, x, y, w, h, ZQXPin32(int64_t(sx) - part->iTexWidth), sy, trans);
    if (part->lpBottom)
        DrawImage(part->lpBottom, x, y, w, h, sx, ZQXPin32(int64_t(sy) - part->iTexHeight), trans);
    DrawImageCliped(part, x, y, w, h, sx, sy, trans, ZQXRect(x, y, w, h));
    return 0;
}

int ZQXEGLCanvas::DrawImageCliped(ZQXEGLImage* part, int x, int y, int w, int h, int sx, int sy,
                                  unsigned long trans, const ZQXRect& whole) {
    int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy;
    // Keep the source inside this part.
    if (SX < 0) W += SX, X -= SX, SX = 0;
    if (SY < 0) H += SY, Y -= SY, SY = 0;
    if (SX + W > part->PartWidth()) W = part->PartWidth() - SX;
    if (SY + H > part->PartHeight()) H = part->PartHeight() - SY;
    if (W <= 0 || H <= 0 || !part->HasTexture()) return 0;
    int v[8];
    if ((trans & 7) == 0) {
        const int64_t clipRight = int64_t(iClip.x) + iClip.width,
                      clipBottom = int64_t(iClip.y) + iClip.height;
        const int64_t dl = std::max<int64_t>(0, iClip.x - X), dt = std::max<int64_t>(0, iClip.y - Y);
        const int64_t dr = std::max<int64_t>(0, X + W - clipRight),
                      db = std::max<int64_t>(0, Y + H - clipBottom);
        if (W - dl - dr <= 0 || H - dt - db <= 0) return 0;
        RectVertices(v, X + dl, Y + dt, W - dl - dr, H - dt - db);
        DrawPartQuad(part, MODE_IMAGE, v, (SX + dl) << 16, (SY + dt) << 16, (SX + W - dr) << 16,
                     (SY + H - db) << 16);
        return 0;
    }
    // Turned or mirrored: the corners move, the viewport does the clipping.
    MapPoint(whole, trans, X, Y, v);
    MapPoint(whole, trans, X + W, Y, v + 2);
    MapPoint(whole, trans, X, Y + H, v + 4);
    MapPoint(whole, trans, X + W, Y + H, v + 6);
    DrawPartQuad(part, MODE_IMAGE, v, SX << 16, SY << 16, (SX + W) << 16, (SY + H) << 16);
    return 0;
}
