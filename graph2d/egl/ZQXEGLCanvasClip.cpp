#include "ZQXEGLCanvas.h"

#include "PlatformGL.h"
#include "ZQXGL.h"
#include "ZQXEGLFixed.h"

#include <algorithm>

namespace {

// Exchanges x and y (column-major, 16.16): the landscape projection.
const GLfixed kSwapMatrix[16] = {0, 65536, 0, 0, 65536, 0, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536};

} // namespace

void ZQXEGLCanvas::SetClip(const ZQXRect& rect) {
    iClip = rect;
    if (iDrawing) ApplyClip();
}

void ZQXEGLCanvas::SetClipIn(const ZQXRect& rect) {
    const int64_t left = std::max(iClip.x, rect.x), top = std::max(iClip.y, rect.y);
    const int64_t right = std::min(int64_t(iClip.x) + iClip.width, int64_t(rect.x) + rect.width);
    const int64_t bottom = std::min(int64_t(iClip.y) + iClip.height, int64_t(rect.y) + rect.height);
    // Kept as computed, empty or negative: callers read it back.
    iClip = ZQXRect(int(left), int(top), ZQXPin32(right - left), ZQXPin32(bottom - top));
    if (iDrawing) ApplyClip();
}

void ZQXEGLCanvas::ClipViewport(int* box) const {
    const int x = iClip.x, y = iClip.y, w = iClip.width, h = iClip.height;
    const int portrait[4] = {x, ZQXPin32(int64_t(iHeight) - y - h), w, h}, landscape[4] = {y, x, h, w};
    std::copy_n(iOrientation == ORIENTATION_LANDSCAPE ? landscape : portrait, 4, box);
}

void ZQXEGLCanvas::ApplyClip() {
    const int x = iClip.x, y = iClip.y, w = iClip.width, h = iClip.height;
    if (w <= 0 || h <= 0) {
        // A negative viewport is a GL error that keeps the old one, and a
        // mirrored projection would draw outside: an empty clip draws
        // nothing at all.
        ZQXGL::Viewport(0, 0, 0, 0);
        return;
    }
    int box[4];
    ClipViewport(box);
    ZQXGL::Viewport(box[0], box[1], box[2], box[3]);
    if (iOrientation == ORIENTATION_LANDSCAPE) {
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadIdentity();
        ZQXGL::Orthox(ZQXFx(y), ZQXFx(int64_t(y) + h), ZQXFx(x), ZQXFx(int64_t(x) + w), -65536, 65536);
        ZQXGL::MultMatrixx(kSwapMatrix);
    } else {
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadIdentity();
        // y grows downward.
        ZQXGL::Orthox(ZQXFx(x), ZQXFx(int64_t(x) + w), ZQXFx(int64_t(y) + h), ZQXFx(y), -65536, 65536);
    }
    ZQXGL::MatrixMode(GL_MODELVIEW);
}
