#include "ZQXBlitRows.h"
#include "ZQXBlitRules.h"
#include "ZQXBlitWalk.h"
#include "ZQXCanvas.h"

// Blitters onto 32-bit targets (XRGB8888, and ARGB8888 for 32-bit sources).

using namespace ZQXBlit;

void ZQXRawCanvas::DrawImageALPHA256toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    const uint32_t colour = uint32_t(iDrawColor);
    Rows(src, lpImage, x, y, w, h, sx, sy,
         [colour](const unsigned char* m, unsigned char* d, int n) { MaskRow8888(m, d, n, colour); });
}

void ZQXRawCanvas::DrawImageRGB565toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    Rect<uint16_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy,
                             [](uint32_t s, uint32_t) { return From565(s); });
}

void ZQXRawCanvas::DrawImageXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    CopyRows(src, lpImage, x, y, w, h, sx, sy, 4);
}

void ZQXRawCanvas::DrawImageXRGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                                 int stepX, int stepY) {
    Steps<uint32_t, uint32_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY,
                              [](uint32_t s, uint32_t) { return s; });
}

void ZQXRawCanvas::DrawImageAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy) {
    int g = iGlobalAlpha;
    Rows(src, lpImage, x, y, w, h, sx, sy,
         [g](const unsigned char* s, unsigned char* d, int n) { BlendRow8888(s, d, n, g); });
}

void ZQXRawCanvas::DrawImageScaleXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy, int stepX, int stepY) {
    ScaledRows(src, lpImage, x, y, w, h, sx, sy, stepY,
               [stepX](const unsigned char* s, unsigned char* d, int n) { ScaleRow32(s, d, n, stepX); });
}

void ZQXRawCanvas::DrawImageScaleAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                         int sy, int stepX, int stepY) {
    int g = iGlobalAlpha;
    Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
                               [g](uint32_t s, uint32_t d) { return Blend8888(s, d, g); });
}

void ZQXRawCanvas::DrawImageARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    Rows(src, lpImage, x, y, w, h, sx, sy, OverRow8888);
}

void ZQXRawCanvas::DrawImageARGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                                 int stepX, int stepY) {
    Steps<uint32_t, uint32_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY, Over8888);
}

void ZQXRawCanvas::DrawImageAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy) {
    uint32_t g = uint32_t(iGlobalAlpha);
    Rect<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, [g](uint32_t s, uint32_t d) {
        uint32_t a = ((s >> 24) * g) >> 16;
        return a == 0 ? d : Mix8888(s, d, int(a));
    });
}

void ZQXRawCanvas::DrawImageScaleARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy, int stepX, int stepY) {
    Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY, Over8888);
}

void ZQXRawCanvas::DrawImageScaleAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                         int sy, int stepX, int stepY) {
    uint32_t g = uint32_t(iGlobalAlpha);
    Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY, [g](uint32_t s, uint32_t d) {
        uint32_t a = ((s >> 24) * g) >> 16;
        return a == 0 ? d : a < 255 ? Mix8888(s, d, int(a)) : s;
    });
}
