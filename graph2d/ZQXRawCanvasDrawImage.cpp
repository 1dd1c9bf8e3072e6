#include "ZQXCanvas.h"
#include "ZQXRawCanvasClip.h"
#include "ZQXRawCanvasGeneral.h"
#include "ZQXRawCanvasMask.h"

#include <algorithm>
#include <climits>

// Image drawing on the software canvas: trimming to the clip and to the
// source, then the blitter chosen by the two pixel formats, the global alpha
// and the transform code.

namespace {

// For a transform code: the source pixel that target (0, 0) shows and the
// source step for one target pixel right (dui, dvi) and one row down
// (duj, dvj). Odd codes turn a quarter, swapping the target's sides.
struct Transform {
    int64_t u0, v0;
    int dui, dvi, duj, dvj;
    bool swap;
};

Transform TransformOf(unsigned long code, int w, int h, int sx, int sy) {
    int64_t r = int64_t(sx) + w - 1, b = int64_t(sy) + h - 1;
    switch (code) {
    case 0:
        return {sx, sy, 1, 0, 0, 1, false};
    case 1:
        return {sx, b, 0, -1, 1, 0, true}; // 90 clockwise
    case 2:
        return {r, b, -1, 0, 0, -1, false}; // 180
    case 3:
        return {r, sy, 0, 1, -1, 0, true}; // 270 clockwise
    case 4:
        return {r, sy, -1, 0, 0, 1, false}; // mirror
    case 5:
        return {r, b, 0, -1, -1, 0, true}; // mirror, 90
    case 6:
        return {sx, b, 1, 0, 0, -1, false}; // mirror, 180: upside down
    default:
        return {sx, sy, 0, 1, 1, 0, true}; // mirror, 270: transpose
    }
}

// Limits a target extent so that the source pixels it walks along one
// source axis stay inside 0 .. size - 1.
int64_t FitAxis(int64_t extent, int step, int64_t start, int64_t size) {
    if (step > 0) return std::min(extent, size - start);
    if (step < 0) return std::min(extent, start + 1);
    return extent;
}

// The source as the canvas can read it: a raw image, or a bit image for
// BITMAP; null when img is neither (a texture image has no readable pixels).
bool Readable(ZQXImage* img, ZQXSourceKind kind, ZQXRawImage*& raw, int64_t& w, int64_t& h) {
    raw = nullptr;
    if (kind == ZQXSourceKind::Bits) {
        auto* bits = dynamic_cast<ZQXBitImage*>(img);
        if (!bits) return false;
        w = bits->lpBits ? bits->iWidth : 0;
        h = bits->lpBits ? bits->iHeight : 0;
        return true;
    }
    raw = dynamic_cast<ZQXRawImage*>(img);
    if (!raw) return false;
    w = raw->lpRow0 ? raw->iWidth : 0;
    h = raw->lpRow0 ? raw->iHeight : 0;
    return true;
}

// The specialised region blitters. False when the pair, alpha and code have
// none, and the general path draws instead.
bool BlitRegion(ZQXRawCanvas& c, ZQXRawImage* s, unsigned long code, int x, int y, int w, int h, int u, int v,
                int stepX, int stepY) {
    bool opaque = c.iGlobalAlpha >= 65536;
    if (!opaque && code != 0) return false;
    enum { Copy, Turn, Fade } mode = !opaque ? Fade : code == 0 ? Copy : Turn;
    ZQXImage::PIXELFORMAT tf = c.lpImage->iPixelFormat, sf = s->iPixelFormat;

    typedef void (ZQXRawCanvas::*Plain)(ZQXRawImage*, int, int, int, int, int, int);
    typedef void (ZQXRawCanvas::*Stepped)(ZQXRawImage*, int, int, int, int, int, int, int, int);
    auto run = [&](Plain copy, Stepped turn, Plain fade) {
        if (mode == Copy && copy)
            (c.*copy)(s, x, y, w, h, u, v);
        else if (mode == Turn && turn)
            (c.*turn)(s, x, y, u, v, w, h, stepX, stepY);
        else if (mode == Fade && fade)
            (c.*fade)(s, x, y, w, h, u, v);
        else
            return false;
        return true;
    };

    if (tf == ZQXImage::RGB565) {
        switch (sf) {
        case ZQXImage::RGB565:
            return run(&ZQXRawCanvas::DrawImageRGB565toRGB565, &ZQXRawCanvas::DrawImageRGB565toRGB565MR,
                       &ZQXRawCanvas::DrawImageAlphaRGB565toRGB565);
        case ZQXImage::ARGB1555:
            return run(&ZQXRawCanvas::DrawImageARGB1555toRGB565, &ZQXRawCanvas::DrawImageARGB1555toRGB565MR,
                       &ZQXRawCanvas::DrawImageAlphaARGB1555toRGB565);
        case ZQXImage::ARGB4444:
            return run(&ZQXRawCanvas::DrawImageARGB4444toRGB565, &ZQXRawCanvas::DrawImageARGB4444toRGB565MR,
                       &ZQXRawCanvas::DrawImageAlphaARGB4444toRGB565);
        case ZQXImage::ALPHA256:
            return run(&ZQXRawCanvas::DrawImageALPHA256toRGB565, nullptr, nullptr);
        default:
            return false;
        }
    }
    if (tf == ZQXImage::XRGB8888) {
        switch (sf) {
        case ZQXImage::RGB565:
            // Copied as is under a global alpha too.
            return run(&ZQXRawCanvas::DrawImageRGB565toXRGB8888, nullptr,
                       &ZQXRawCanvas::DrawImageRGB565toXRGB8888);
        case ZQXImage::XRGB8888:
            return run(&ZQXRawCanvas::DrawImageXRGB8888toXRGB8888,
                       &ZQXRawCanvas::DrawImageXRGB8888toXRGB8888MR,
                       &ZQXRawCanvas::DrawImageAlphaXRGB8888toXRGB8888);
        case ZQXImage::ARGB8888:
            return run(&ZQXRawCanvas::DrawImageARGB8888toXRGB8888,
                       &ZQXRawCanvas::DrawImageARGB8888toXRGB8888MR,
                       &ZQXRawCanvas::DrawImageAlphaARGB8888toXRGB8888);
        case ZQXImage::ALPHA256:
            return run(&ZQXRawCanvas::DrawImageALPHA256toXRGB8888, nullptr, nullptr);
        default:
            return false;
        }
    }
    if (tf == ZQXImage::ARGB8888 && (sf == ZQXImage::XRGB8888 || sf == ZQXImage::ARGB8888))
        return run(&ZQXRawCanvas::DrawImageXRGB8888toXRGB8888, &ZQXRawCanvas::DrawImageXRGB8888toXRGB8888MR,
                   &ZQXRawCanvas::DrawImageAlphaXRGB8888toXRGB8888);
    return false;
}

// The specialised scaled blitters; false for the general path.
bool BlitScaled(ZQXRawCanvas& c, ZQXRawImage* s, int x, int y, int w, int h, int u, int v, int stepX,
                int stepY) {
    typedef void (ZQXRawCanvas::*Scaled)(ZQXRawImage*, int, int, int, int, int, int, int, int);
    Scaled opaque = nullptr, faded = nullptr;
    ZQXImage::PIXELFORMAT tf = c.lpImage->iPixelFormat, sf = s->iPixelFormat;
    if (tf == ZQXImage::RGB565 && sf == ZQXImage::ARGB1555) {
        opaque = &ZQXRawCanvas::DrawImageScaleARGB1555toRGB565;
        faded = &ZQXRawCanvas::DrawImageScaleAlphaARGB1555toRGB565;
    } else if (tf == ZQXImage::RGB565 && sf == ZQXImage::ARGB4444) {
        opaque = &ZQXRawCanvas::DrawImageScaleARGB4444toRGB565;
        faded = &ZQXRawCanvas::DrawImageScaleAlphaARGB4444toRGB565;
    } else if (tf == ZQXImage::RGB565 && sf == ZQXImage::RGB565) {
        opaque = &ZQXRawCanvas::DrawImageScaleRGB565toRGB565;
        faded = &ZQXRawCanvas::DrawImageScaleAlphaRGB565toRGB565;
    } else if (tf == ZQXImage::XRGB8888 && sf == ZQXImage::XRGB8888) {
        opaque = &ZQXRawCanvas::DrawImageScaleXRGB8888toXRGB8888;
        faded = &ZQXRawCanvas::DrawImageScaleAlphaXRGB8888toXRGB8888;
    } else if (tf == ZQXImage::XRGB8888 && sf == ZQXImage::ARGB8888) {
        opaque = &ZQXRawCanvas::DrawImageScaleARGB8888toXRGB8888;
        faded = &ZQXRawCanvas::DrawImageScaleAlphaARGB8888toXRGB8888;
    } else {
        return false;
    }
    (c.*(c.iGlobalAlpha >= 65536 ? opaque : faded))(s, x, y, w, h, u, v, stepX, stepY);
    return true;
}

} // namespace

// The whole image; flags serve as the transform code.
int ZQXRawCanvas::DrawImage(ZQXImage* img, int x, int y, unsigned long flags) {
    ZQXRoundClipScope mask(*this);
    if (!img) return -1;
    return DrawImage(img, x, y, img->Width(), img->Height(), 0, 0, flags);
}

// 0 after drawing (or with global alpha 0), 1 when nothing is left after
// trimming, -1 for a missing or unreadable image or a code above 7.
int ZQXRawCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long code) {
    ZQXRoundClipScope mask(*this);
    if (iGlobalAlpha == 0) return 0;
    if (!img || !lpImage || !lpImage->lpRow0 || code > 7) return -1;
    ZQXSourceKind kind = ZQXSourceKindOf(img->PixelFormat());
    ZQXRawImage* raw = nullptr;
    int64_t srcW = 0, srcH = 0;
    if (!Readable(img, kind, raw, srcW, srcH)) return -1;

    Transform t = TransformOf(code, w, h, sx, sy);
    int64_t dw = t.swap ? h : w, dh = t.swap ? w : h;
    int64_t X = x, Y = y, U = t.u0, V = t.v0;
    ZQXClipBox clip = ZQXActiveClip(*this);
    // Cutting target pixels off the left or top moves the source start along
    // the source axis that target axis maps to.
    if (X < clip.left) {
        int64_t d = clip.left - X;
        dw -= d, U += d * t.dui, V += d * t.dvi, X = clip.left;
    }
    if (Y < clip.top) {
        int64_t d = clip.top - Y;
        dh -= d, U += d * t.duj, V += d * t.dvj, Y = clip.top;
    }
    dw = std::min(dw, clip.right - X);
    dh = std::min(dh, clip.bottom - Y);
    dw = FitAxis(FitAxis(dw, t.dui, U, srcW), t.dvi, V, srcH);
    dh = FitAxis(FitAxis(dh, t.duj, U, srcW), t.dvj, V, srcH);
    // A start outside the source on either side (not only below 0) would
    // let a decreasing walk read past the source.
    if (dw < 1 || dh < 1 || U < 0 || V < 0 || U >= srcW || V >= srcH) return 1;

    int ix = int(X), iy = int(Y), iw = int(dw), ih = int(dh), u = int(U), v = int(V);
    if (raw) {
        int stepX = t.dui * raw->iBytesPerPixel + t.dvi * raw->iPitch;
        int stepY = t.duj * raw->iBytesPerPixel + t.dvj * raw->iPitch;
        if (BlitRegion(*this, raw, code, ix, iy, iw, ih, u, v, stepX, stepY)) return 0;
    }
    // Everything else, transforms included, goes pixel by pixel.
    ZQXDrawGeneral(
        *this, img, kind, ix, iy, iw, ih,
        ZQXSourceMap{U * 65536, t.dui * 65536, t.duj * 65536, V * 65536, t.dvi * 65536, t.dvj * 65536});
    return 0;
}

// 0, also when nothing is drawn; -1 for a missing or unreadable image, absurd
// steps, or a source region that would be sampled outside the source.
int ZQXRawCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            unsigned long) {
    ZQXRoundClipScope mask(*this);
    if (iGlobalAlpha == 0) return 0;
    if (!img || !lpImage || !lpImage->lpRow0) return -1;
    ZQXSourceKind kind = ZQXSourceKindOf(img->PixelFormat());
    ZQXRawImage* raw = nullptr;
    int64_t srcW = 0, srcH = 0;
    if (!Readable(img, kind, raw, srcW, srcH)) return -1;
    if (w == 0 || h == 0) return 0;
    int64_t stepX = int64_t(sw) * 65536 / w, stepY = int64_t(sh) * 65536 / h;
    if (stepX < INT_MIN || stepX > INT_MAX || stepY < INT_MIN || stepY > INT_MAX) return -1;

    int64_t X = x, Y = y, W = w, H = h, U = sx, V = sy;
    ZQXClipBox clip = ZQXActiveClip(*this);
    if (X < clip.left) {
        int64_t d = clip.left - X;
        W -= d, U += (stepX * d) >> 16, X = clip.left;
    }
    if (X + W > clip.right) W = clip.right - X;
    if (Y < clip.top) {
        int64_t d = clip.top - Y;
        H -= d, V += (stepY * d) >> 16, Y = clip.top;
    }
    if (Y + H > clip.bottom) H = clip.bottom - Y;
    if (W < 1 || H < 1) return 0;
    // Every sampled source pixel must exist: the first and the last of each
    // axis bound the walk.
    int64_t uLast = U + (((W - 1) * stepX) >> 16), vLast = V + (((H - 1) * stepY) >> 16);
    if (std::min(U, uLast) < 0 || std::max(U, uLast) >= srcW || std::min(V, vLast) < 0 ||
        std::max(V, vLast) >= srcH)
        return -1;

    int ix = int(X), iy = int(Y), iw = int(W), ih = int(H), u = int(U), v = int(V);
    if (raw && BlitScaled(*this, raw, ix, iy, iw, ih, u, v, int(stepX), int(stepY))) return 0;
    if (kind == ZQXSourceKind::Bits)
        DrawImageScaleAlphaBITMAP(static_cast<ZQXBitImage*>(img), ix, iy, iw, ih, u, v, int(stepX),
                                  int(stepY));
    else if (kind == ZQXSourceKind::Mask)
        DrawImageScaleAlphaALPHA256(raw, ix, iy, iw, ih, u, v, int(stepX), int(stepY));
    else
        DrawImageScaleAlpha(raw, ix, iy, iw, ih, u, v, int(stepX), int(stepY));
    return 0;
}
