#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXEGLImage.h"
#include "ZQXGenUIEnv.h"
#include "ZQXResLib.h"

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
    canvas->DrawImage(mark.lpImage, x + ((w - s) >> 1), y + ((h - s) >> 1), s, s, int(sx), 0, 0);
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
// (x0, y0) to the right and downwards until they pass (x1, y1).
void Tile(ZQXCanvas* c, ZQXImage* image, int x0, int y0, int x1, int y1, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    for (int64_t y = y0; y < y1; y += h)
        for (int64_t x = x0; x < x1; x += w)
            c->DrawImage(image, int(x), int(y), w, h, sx, sy, 0);
}

} // namespace

// A picture held in one texture is stretched as a nine-patch by the canvas;
// a picture cut into several textures is drawn piece by piece, its edges and
// centre tiled at their own size under clips.
int ZQXGenUIEnv::_DrawFrame(ZQXCanvas* canvas, ZQXImage* image, const ZQXRect& m, int x, int y, int w, int h) {
    ZQXEGLImage* gl = dynamic_cast<ZQXEGLImage*>(image);
    if (!gl || (!gl->lpRight && !gl->lpBottom)) return canvas->Draw3x3Image(image, x, y, w, h, m);
    const int W = image->Width(), H = image->Height();
    if (int64_t(W) * H == 0) return 0;
    const int cw = W - m.left - m.right, ch = H - m.top - m.bottom;
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetClipIn(ZQXRect(x, y, w, h));
    ZQXRect C;
    canvas->GetClip(C);
    auto clipTo = [&](int ww, int hh) {
        canvas->SetClip(C);
        canvas->SetClipIn(ZQXRect(x, y, ww, hh));
    };
    canvas->DrawImage(image, x, y, m.left, m.top, 0, 0, 0);
    if (cw > 0) {
        clipTo(w - m.right, h);
        Tile(canvas, image, x + m.left, y, x + w, y + 1, m.left, 0, cw, m.top);
    }
    if (m.right > 0) {
        canvas->SetClip(C);
        canvas->DrawImage(image, x + w - m.right, y, m.right, m.top, W - m.right, 0, 0);
    }
    if (ch > 0) {
        clipTo(w - m.right, h - m.bottom);
        Tile(canvas, image, x, y + m.top, x + 1, y + h, 0, m.top, m.left, ch);
        if (cw > 0) Tile(canvas, image, x + m.left, y + m.top, x + w, y + h, m.left, m.top, cw, ch);
        if (m.right > 0) {
            clipTo(w, h - m.bottom);
            Tile(canvas, image, x + w - m.right, y + m.top, x + w - m.right + 1, y + h, W - m.right, m.top, m.right,
                 ch);
        }
    }
    if (m.bottom > 0) {
        canvas->SetClip(C);
        canvas->DrawImage(image, x, y + h - m.bottom, m.left, m.bottom, 0, H - m.bottom, 0);
        if (cw > 0) {
            clipTo(w - m.right, h);
            Tile(canvas, image, x + m.left, y + h - m.bottom, x + w, y + h - m.bottom + 1, m.left, H - m.bottom, cw,
                 m.bottom);
        }
        if (m.right > 0) {
            canvas->SetClip(C);
            canvas->DrawImage(image, x + w - m.right, y + h - m.bottom, m.right, m.bottom, W - m.right, H - m.bottom,
                              0);
        }
    }
    canvas->SetClip(saved);
    return 0;
}
