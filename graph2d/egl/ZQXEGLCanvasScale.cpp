#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"

#include <algorithm>

int ZQXEGLCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            unsigned long) {
    auto* part = dynamic_cast<ZQXEGLImage*>(img);
    if (!part) return -1;
    if (w > 0 && h > 0 && sw > 0 && sh > 0) DrawScaledParts(part, 0, 0, x, y, w, h, sx, sy, sw, sh);
    return 0;
}

// Each part draws the piece of the source region that it holds, onto the
// piece of the destination that the region's linear mapping gives it, so a
// picture of several textures scales as one from any source origin.
void ZQXEGLCanvas::DrawScaledParts(ZQXEGLImage* part, int ox, int oy, int x, int y, int w, int h, int sx,
                                   int sy, int sw, int sh) {
    if (part->lpRight) DrawScaledParts(part->lpRight, ox + part->iTexWidth, oy, x, y, w, h, sx, sy, sw, sh);
    if (part->lpBottom)
        DrawScaledParts(part->lpBottom, ox, oy + part->iTexHeight, x, y, w, h, sx, sy, sw, sh);
    if (!part->HasTexture()) return;
    // The part's picture area cut to the source region (picture pixels).
    const int64_t a0 = std::max<int64_t>(sx, ox),
                  a1 = std::min<int64_t>(int64_t(sx) + sw, ox + part->PartWidth());
    const int64_t b0 = std::max<int64_t>(sy, oy),
                  b1 = std::min<int64_t>(int64_t(sy) + sh, oy + part->PartHeight());
    if (a0 >= a1 || b0 >= b1) return;
    // Its destination edges, rounded to whole pixels the same way for
    // neighbouring parts, then cut to the clip.
    auto destX = [&](int64_t s) { return x + (2 * (s - sx) * w + sw) / (2 * int64_t(sw)); };
    auto destY = [&](int64_t s) { return y + (2 * (s - sy) * h + sh) / (2 * int64_t(sh)); };
    const int64_t X0 = std::max<int64_t>(destX(a0), iClip.x);
    const int64_t X1 = std::min<int64_t>(destX(a1), int64_t(iClip.x) + iClip.width);
    const int64_t Y0 = std::max<int64_t>(destY(b0), iClip.y);
    const int64_t Y1 = std::min<int64_t>(destY(b1), int64_t(iClip.y) + iClip.height);
    if (X0 >= X1 || Y0 >= Y1) return;
    // Source coordinates of those edges (16.16), kept inside the part.
    auto srcX = [&](int64_t X) {
        return std::clamp(int64_t(sx) * 65536 + (X - x) * sw * 65536 / w, a0 * 65536, a1 * 65536) -
               int64_t(ox) * 65536;
    };
    auto srcY = [&](int64_t Y) {
        return std::clamp(int64_t(sy) * 65536 + (Y - y) * sh * 65536 / h, b0 * 65536, b1 * 65536) -
               int64_t(oy) * 65536;
    };
    const int v[8] = {ZQXFx(X0), ZQXFx(Y0), ZQXFx(X1), ZQXFx(Y0), ZQXFx(X0), ZQXFx(Y1), ZQXFx(X1), ZQXFx(Y1)};
    DrawPartQuad(part, MODE_IMAGE, v, srcX(X0), srcY(Y0), srcX(X1), srcY(Y1));
}

int ZQXEGLCanvas::DrawImageRot(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               int cx, int cy, int angle) {
    auto* part = dynamic_cast<ZQXEGLImage*>(img);
    if (!part) return -1;
    // This part only; the viewport clips.
    if (!part->HasTexture()) return 0;
    const int v[8] = {0, 0, ZQXFx(w), 0, 0, ZQXFx(h), ZQXFx(w), ZQXFx(h)};
    ZQXGL::MatrixMode(GL_MODELVIEW);
    ZQXGL::PushMatrix();
    ZQXGL::LoadIdentity();
    ZQXGL::Translatex(ZQXFx(x), ZQXFx(y), 0);
    ZQXGL::Rotatex(angle, 0, 0, 65536);
    ZQXGL::Translatex(ZQXFx(-int64_t(cx)), ZQXFx(-int64_t(cy)), 0);
    DrawPartQuad(part, MODE_IMAGE, v, int64_t(sx) * 65536, int64_t(sy) * 65536, (int64_t(sx) + sw) * 65536,
                 (int64_t(sy) + sh) * 65536);
    ZQXGL::PopMatrix();
    return 0;
}
