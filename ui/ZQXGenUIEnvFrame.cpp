#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXEGLImage.h"
#include "ZQXFxOps.h"
#include "ZQXGenUIEnv.h"
#include "ZQXResLib.h"

#include <algorithm>
#include <cstdint>

int ZQXSimpleAni::LoadFmFile(const ZQXString& path) {
    Clear();
    ZQXImage* image = ZQXImage::Create();
    if (!image) return 0;
    image->LoadFmFile(path);
    lpImage = image;
    iFrameSize = image->Height();
    if (iFrameSize) iFrameNum = image->Width() / iFrameSize;
    return 0;
}

void ZQXSimpleAni::Clear() {
    if (lpImage) lpImage->Release();
    lpImage = nullptr;
    iFrameSize = iFrameNum = 0;
}

void ZQXGenUIEnv::SetDownloadAni(const ZQXString& path) {
    iDownloadAni.LoadFmFile(path);
}

// A new frame every 256 ms; the frame count is a power of two. A picture
// that did not load has no frames and draws nothing.
int ZQXGenUIEnv::DrawDownloadMark(ZQXCanvas* canvas, int x, int y, int w, int h) {
    const ZQXSimpleAni& mark = iDownloadAni;
    if (!mark.lpImage || mark.iFrameNum <= 0) return 0;
    const int s = mark.iFrameSize;
    const int frame = int((ZQXDate::NowTime() >> 8) & (mark.iFrameNum - 1));
    const int64_t sx = int64_t(s) * frame;
    const int64_t dx = int64_t(x) + ((int64_t(w) - s) >> 1), dy = int64_t(y) + ((int64_t(h) - s) >> 1);
    canvas->DrawImage(mark.lpImage, ZQXFx::Saturate(dx), ZQXFx::Saturate(dy), s, s, int(sx), 0, 0);
    return 0;
}

int ZQXGenUIEnv::DrawFrame(ZQXCanvas* canvas, ZQXResStub* stub, const ZQXRect& margins, int x, int y, int w,
                           int h) {
    // Drawn every frame while an item has the focus: the type is asked
    // without making a class-name text each time.
    ZQXImage* image = zqxResImage(stub);
    if (!image) return 0;
    return _DrawFrame(canvas, image, margins, x, y, w, h);
}

namespace {

// Copies of a w x h piece at (sx, sy), at the picture's own size, from
// (x0, y0) to the right and downwards until they pass (x1, y1); only those
// that meet the canvas's clip are drawn, so a small piece over a huge box
// costs what shows.
void Tile(ZQXCanvas* c, ZQXImage* image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int sx, int sy,
          int w, int h) {
    if (w <= 0 || h <= 0) return;
    ZQXRect clip;
    c->GetClip(clip);
    const int64_t left = clip.x, top = clip.y;
    const int64_t right = std::min(x1, left + clip.width), bottom = std::min(y1, top + clip.height);
    const int64_t xs = left > x0 ? x0 + (left - x0) / w * w : x0,
                  ys = top > y0 ? y0 + (top - y0) / h * h : y0;
    for (int64_t y = ys; y < bottom; y += h)
        for (int64_t x = xs; x < right; x += w)
            c->DrawImage(image, int(x), int(y), w, h, sx, sy, 0);
}

} // namespace

// A picture held in one texture is stretched as a nine-patch by the canvas;
// a picture cut into several textures is drawn piece by piece, its edges and
// centre tiled at their own size under clips. Places are summed in 64 bits
// and pinned: a huge box wraps nowhere.
int ZQXGenUIEnv::_DrawFrame(ZQXCanvas* canvas, ZQXImage* image, const ZQXRect& m, int x, int y, int w,
                            int h) {
    ZQXEGLImage* gl = dynamic_cast<ZQXEGLImage*>(image);
    if (!gl || (!gl->lpRight && !gl->lpBottom)) return canvas->Draw3x3Image(image, x, y, w, h, m);
    const int W = image->Width(), H = image->Height();
    if (int64_t(W) * H == 0) return 0;
    const int cw = ZQXFx::Saturate(int64_t(W) - m.left - m.right),
              ch = ZQXFx::Saturate(int64_t(H) - m.top - m.bottom);
    const int64_t X = x, Y = y, right = X + w, bottom = Y + h;
    const int64_t farX = right - m.right, farY = bottom - m.bottom;
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetClipIn(ZQXRect(x, y, w, h));
    ZQXRect C;
    canvas->GetClip(C);
    auto clipTo = [&](int64_t ww, int64_t hh) {
        canvas->SetClip(C);
        canvas->SetClipIn(ZQXRect(x, y, ZQXFx::Saturate(ww), ZQXFx::Saturate(hh)));
    };
    canvas->DrawImage(image, x, y, m.left, m.top, 0, 0, 0);
    if (cw > 0) {
        clipTo(int64_t(w) - m.right, h);
        Tile(canvas, image, X + m.left, Y, right, Y + 1, m.left, 0, cw, m.top);
    }
    if (m.right > 0) {
        canvas->SetClip(C);
        canvas->DrawImage(image, ZQXFx::Saturate(farX), y, m.right, m.top, W - m.right, 0, 0);
    }
    if (ch > 0) {
        clipTo(int64_t(w) - m.right, int64_t(h) - m.bottom);
        Tile(canvas, image, X, Y + m.top, X + 1, bottom, 0, m.top, m.left, ch);
        if (cw > 0) Tile(canvas, image, X + m.left, Y + m.top, right, bottom, m.left, m.top, cw, ch);
        if (m.right > 0) {
            clipTo(w, int64_t(h) - m.bottom);
            Tile(canvas, image, farX, Y + m.top, farX + 1, bottom, W - m.right, m.top, m.right, ch);
        }
    }
    if (m.bottom > 0) {
        canvas->SetClip(C);
        canvas->DrawImage(image, x, ZQXFx::Saturate(farY), m.left, m.bottom, 0, H - m.bottom, 0);
        if (cw > 0) {
            clipTo(int64_t(w) - m.right, h);
            Tile(canvas, image, X + m.left, farY, right, farY + 1, m.left, H - m.bottom, cw, m.bottom);
        }
        if (m.right > 0) {
            canvas->SetClip(C);
            canvas->DrawImage(image, ZQXFx::Saturate(farX), ZQXFx::Saturate(farY), m.right, m.bottom,
                              W - m.right, H - m.bottom, 0);
        }
    }
    canvas->SetClip(saved);
    return 0;
}
