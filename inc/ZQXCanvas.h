#pragma once
#include <cstdint>
#include <vector>

#include "ZQXImage.h"

class ZQXFont;
class ZQXPath;

// The engine's 2D drawing surface. A canvas is itself an image; its drawing
// operations follow the image operations. Every drawing operation has a
// default that draws nothing, so a concrete canvas overrides what it
// supports. Coordinates are pixels, y down; colours are 32-bit ARGB; global
// alpha is 16.16 (65536 = opaque).
class ZQXCanvas : public ZQXImage {
public:
    virtual int BeginDraw() { return -1; }
    virtual int EndDraw() { return -1; }
    virtual void SetClip(const ZQXRect& rect);
    virtual void SetClipIn(const ZQXRect& rect);
    virtual void GetClip(ZQXRect& out);
    virtual void SetDrawColor(unsigned long argb);
    virtual unsigned long GetDrawColor() { return 0; }
    virtual int GetPenSize() { return 0; }
    virtual void SetPenSize(int size);
    virtual int Clear(unsigned long argb, unsigned long extra);
    virtual int GetGlobalAlpha() { return 65536; }
    virtual void SetGlobalAlpha(int alpha);
    // The whole image at (x, y).
    virtual int DrawImage(ZQXImage* img, int x, int y, unsigned long flags);
    // The w x h region at (sx, sy) placed at (x, y), transformed by trans.
    virtual int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans);
    // The sw x sh region at (sx, sy) scaled to w x h at (x, y).
    virtual int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                          unsigned long trans);
    // Nine-patch: margins hold the left, top, right and bottom margins.
    virtual int Draw3x3Image(ZQXImage* img, int x, int y, int w, int h, const ZQXRect& margins);
    virtual int DrawImageRot(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                             int cx, int cy, int angle);
    virtual ZQXFont* GetFont() { return nullptr; }
    virtual void SetFont(ZQXFont* font);
    virtual int DrawString(int x, int y, const ZQXString& text);
    virtual int DrawSubstring(int x, int y, const ZQXString& text, int start, int count);
    virtual int DrawLine(int x0, int y0, int x1, int y1);
    virtual int DrawRect(int x, int y, int w, int h);
    virtual int FillRect(int x, int y, int w, int h);
    virtual int DrawRoundRect(int x, int y, int w, int h, int radius);
    virtual int FillRoundRect(int x, int y, int w, int h, int radius);
    virtual int DrawPath(int x, int y, const ZQXPath& path);
    virtual int FillPath(int x, int y, const ZQXPath& path);
    virtual int DrawArc(int x, int y, int w, int h, int startAngle, int arcAngle);
    virtual int FillArc(int x, int y, int w, int h, int startAngle, int arcAngle);
    virtual ZQXImage* CreateDeviceImage() { return nullptr; }

    // Finer drawing: positions and widths in 16.16 fixed point (65536 = one
    // pixel), edges anti-aliased by the share of each pixel they cover.
    enum { OUTLINE_WHOLE = 0, OUTLINE_TOP_LEFT = 1, OUTLINE_BOTTOM_RIGHT = 2 };
    // The w x h box at (x, y) in a vertical gradient composited over what is
    // there: argbTop at fixed row fy0 and above, argbBottom at fy1 and below,
    // mixed linearly between, sampled at each row's centre.
    virtual int FillGradientV(int x, int y, int w, int h, unsigned long argbTop, unsigned long argbBottom,
                              int fy0, int fy1);
    // Later drawing shows only inside this rounded rectangle, partly at its
    // edge, on top of the rectangular clip; an empty rectangle removes it.
    virtual void SetClipRoundRect(int fx, int fy, int fw, int fh, int fradius);
    // The outline of a rounded rectangle, stroked centred on its edge with
    // line width fwidth in the draw colour: whole, or the part above and left
    // of (or below and right of) the line joining the bottom-left and
    // top-right corners' 45-degree points.
    virtual int StrokeRoundRectF(int fx, int fy, int fw, int fh, int fradius, int fwidth, int part);
    // A straight line with square-cut ends, fwidth wide.
    virtual int StrokeLineF(int fx0, int fy0, int fx1, int fy1, int fwidth);

    // Pointer forms for callers that hold rectangles by address; a null
    // rectangle changes nothing.
    void SetClip(const ZQXRect* rect) {
        if (rect) SetClip(*rect);
    }
    void SetClipIn(const ZQXRect* rect) {
        if (rect) SetClipIn(*rect);
    }
};

// The canvas that draws with the processor into a ZQXRawImage. It needs no
// BeginDraw/EndDraw bracket. Fills, lines and arcs write pixel values
// directly; images go through a blitter chosen by the two pixel formats.
class ZQXRawCanvas : public ZQXCanvas {
public:
    ZQXRect iClip;
    unsigned long iDrawColor = 0xFFFFFFFF; // already a pixel value of the target's format
    int iPenSize = 1;
    unsigned int dwLinePattern = 0xFFFFFFFF; // bit i % 32 set: point i of a line is drawn
    int iGlobalAlpha = 65536;
    ZQXRawImage* lpImage = nullptr; // the target, one reference
    ZQXFont* lpFont = nullptr;      // one reference
    // The rounded clip, when bRoundClip: the coverage 0-255 of each pixel of
    // iRoundBox, row by row. iMaskDepth counts drawing calls in progress, so
    // that calls made by other calls are masked once.
    bool bRoundClip = false;
    std::vector<uint8_t> iRoundMask;
    ZQXRect iRoundBox;
    int iMaskDepth = 0;

    ZQXRawCanvas() = default;
    ~ZQXRawCanvas() override;
    ZQXRawCanvas(const ZQXRawCanvas&) = delete;
    ZQXRawCanvas& operator=(const ZQXRawCanvas&) = delete;

    // A new canvas (reference count 1) drawing into image, clipped to it.
    static ZQXRawCanvas* Create(ZQXRawImage* image);
    void SetImage(ZQXRawImage* image);

    void Free() override;
    void Releasei() override;

    int Width() const override;
    int Height() const override;
    int BPP() const override;
    PIXELFORMAT PixelFormat() const override;
    unsigned long Flag() const override;
    void* LockData(int x, int y, int* pitch) override;
    int UnlockData() override;

    using ZQXCanvas::SetClip;
    using ZQXCanvas::SetClipIn;
    void SetClip(const ZQXRect& rect) override;
    void SetClipIn(const ZQXRect& rect) override;
    void GetClip(ZQXRect& out) override { out = iClip; }
    void SetDrawColor(unsigned long argb) override;
    unsigned long GetDrawColor() override;
    int GetPenSize() override { return iPenSize; }
    void SetPenSize(int size) override { iPenSize = size; }
    int Clear(unsigned long argb, unsigned long extra) override;
    int GetGlobalAlpha() override { return iGlobalAlpha; }
    void SetGlobalAlpha(int alpha) override;
    int DrawImage(ZQXImage* img, int x, int y, unsigned long flags) override;
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans) override;
    int DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  unsigned long trans) override;
    ZQXFont* GetFont() override { return lpFont; }
    void SetFont(ZQXFont* font) override;
    int DrawString(int x, int y, const ZQXString& text) override;
    int DrawSubstring(int x, int y, const ZQXString& text, int start, int count) override;
    int DrawLine(int x0, int y0, int x1, int y1) override;
    int DrawRect(int x, int y, int w, int h) override;
    int FillRect(int x, int y, int w, int h) override;
    int DrawRoundRect(int x, int y, int w, int h, int radius) override;
    int FillRoundRect(int, int, int, int, int) override { return 0; }
    int DrawPath(int, int, const ZQXPath&) override { return 0; }
    int FillPath(int, int, const ZQXPath&) override { return 0; }
    int DrawArc(int x, int y, int w, int h, int startAngle, int endAngle) override;
    int FillArc(int x, int y, int w, int h, int startAngle, int endAngle) override;
    int FillGradientV(int x, int y, int w, int h, unsigned long argbTop, unsigned long argbBottom, int fy0,
                      int fy1) override;
    void SetClipRoundRect(int fx, int fy, int fw, int fh, int fradius) override;
    int StrokeRoundRectF(int fx, int fy, int fw, int fh, int fradius, int fwidth, int part) override;
    int StrokeLineF(int fx0, int fy0, int fx1, int fy1, int fwidth) override;

    // Blitters. The caller has trimmed the region to the clip and to the
    // source; they only walk pixels. Unscaled: the w x h region of src at
    // (sx, sy) to (x, y). Mirror/rotate (MR): the source pixel of (x, y) is
    // (sx, sy); one destination pixel right adds stepX bytes to the source
    // address, one row down stepY bytes. Scaled: destination (x + i, y + j)
    // reads source (sx + i * stepX / 65536, sy + j * stepY / 65536), floored.
    // Alpha variants apply the global alpha (below 65536).
    void DrawImageRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageAlphaRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageRGB565toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h, int stepX,
                                   int stepY);
    void DrawImageScaleRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy, int stepX,
                                      int stepY);
    void DrawImageScaleAlphaRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                           int stepX, int stepY);
    void DrawImageARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageAlphaARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageARGB1555toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h, int stepX,
                                     int stepY);
    void DrawImageScaleARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                        int stepX, int stepY);
    void DrawImageScaleAlphaARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                             int stepX, int stepY);
    void DrawImageARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageAlphaARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageARGB4444toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h, int stepX,
                                     int stepY);
    void DrawImageScaleARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                        int stepX, int stepY);
    void DrawImageScaleAlphaARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                             int stepX, int stepY);
    void DrawImageALPHA256toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageALPHA256toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageRGB565toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageXRGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                       int stepX, int stepY);
    void DrawImageAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageScaleXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                          int stepX, int stepY);
    void DrawImageScaleAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                               int stepX, int stepY);
    void DrawImageARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageARGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                       int stepX, int stepY);
    void DrawImageAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy);
    void DrawImageScaleARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                          int stepX, int stepY);
    void DrawImageScaleAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                               int stepX, int stepY);
    // General path: per-pixel "over" compositing through GetPixelColor and
    // SetPixelColor, for any pair of formats; the mask forms paint the draw
    // colour where the mask lets it through.
    void DrawImageScaleAlpha(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy, int stepX,
                             int stepY);
    void DrawImageScaleAlphaALPHA256(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy, int stepX,
                                     int stepY);
    void DrawImageScaleAlphaBITMAP(ZQXBitImage* src, int x, int y, int w, int h, int sx, int sy, int stepX,
                                   int stepY);

private:
    void Empty();
};
