/*
 * Draws images of RGB565, ARGB1555, ARGB4444 and ALPHA256 pixels onto an RGB565 target. Apart from
 * the plain copy, a method picks a walk from ZQXBlit and hands it a rule that takes a source and a
 * target pixel and returns the value to store; returning the target value leaves the pixel as it
 * was. Global alpha counts only where a method reads iGlobalAlpha. Pixel formats are not checked
 * here, so the caller must pick the method that matches both images.
 */
#include "ZQXBlitRules.h"
#include "ZQXBlitWalk.h"
#include "ZQXCanvas.h"

// Blitters onto RGB565 targets.

void ZQXRawCanvas::DrawImageRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    // Both sides share one layout, so whole rows are copied; the last argument is the pixel size
    // in bytes.
    ZQXBlit::CopyRows(src, lpImage, x, y, w, h, sx, sy, 2);
}

void ZQXRawCanvas::DrawImageAlphaRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                int sy) {
    // The alpha is read once, so the rule carries a fixed value through the whole walk. Blend565
    // takes the target pixel first, the reverse of the rule's own order.
    int g = iGlobalAlpha;
    ZQXBlit::Rect<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy,
                                      [g](uint32_t s, uint32_t d) { return ZQXBlit::Blend565(d, s, g); });
}

// The source origin comes before the size here, unlike in the scaled methods, and Steps expects
// that same order; a mix-up would still compile, as all are ints.
void ZQXRawCanvas::DrawImageRGB565toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                             int stepX, int stepY) {
    ZQXBlit::Steps<uint16_t, uint16_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY,
                                       [](uint32_t s, uint32_t) { return s; });
}

void ZQXRawCanvas::DrawImageScaleRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                                int stepX, int stepY) {
    ZQXBlit::Scaled<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
                                        [](uint32_t s, uint32_t) { return s; });
}

void ZQXRawCanvas::DrawImageScaleAlphaRGB565toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                     int sy, int stepX, int stepY) {
    int g = iGlobalAlpha;
    ZQXBlit::Scaled<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
                                        [g](uint32_t s, uint32_t d) { return ZQXBlit::Blend565(d, s, g); });
}

namespace {
// Only pixels with the alpha bit set are drawn.
inline uint32_t Copy1555(uint32_t s, uint32_t d) {
    // 0x7C00 is full red with the bit clear, so the target stays; 0xFC00 has it set and is
    // converted and drawn.
    return s & 0x8000 ? ZQXBlit::From1555(s) : d;
}
} // namespace

void ZQXRawCanvas::DrawImageARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    ZQXBlit::Rect<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, Copy1555);
}

void ZQXRawCanvas::DrawImageAlphaARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                  int sy) {
    int g = iGlobalAlpha;
    ZQXBlit::Rect<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, [g](uint32_t s, uint32_t d) {
        // The alpha bit decides whether a pixel is drawn at all, global alpha only how strongly.
        // Conversion comes first because the blend works on 565 values.
        return s & 0x8000 ? ZQXBlit::Blend565(d, ZQXBlit::From1555(s), g) : d;
    });
}

void ZQXRawCanvas::DrawImageARGB1555toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                               int stepX, int stepY) {
    ZQXBlit::Steps<uint16_t, uint16_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY, Copy1555);
}

void ZQXRawCanvas::DrawImageScaleARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                  int sy, int stepX, int stepY) {
    ZQXBlit::Scaled<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY, Copy1555);
}

void ZQXRawCanvas::DrawImageScaleAlphaARGB1555toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                       int sy, int stepX, int stepY) {
    int g = iGlobalAlpha;
    ZQXBlit::Scaled<uint16_t, uint16_t>(
        src, lpImage, x, y, w, h, sx, sy, stepX, stepY, [g](uint32_t s, uint32_t d) {
            return s & 0x8000 ? ZQXBlit::Blend565(d, ZQXBlit::From1555(s), g) : d;
        });
}

void ZQXRawCanvas::DrawImageARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    ZQXBlit::Rect<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, ZQXBlit::Over4444);
}

void ZQXRawCanvas::DrawImageAlphaARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                  int sy) {
    uint32_t g = uint32_t(iGlobalAlpha);
    ZQXBlit::Rect<uint16_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, [g](uint32_t s, uint32_t d) {
        // Global alpha scales the 4-bit alpha directly: 15 at 32768 gives 7, and 1 gives 0. At
        // 65536 the nibble is unchanged.
        return ZQXBlit::SpreadOver4444(s, d, ((s >> 12) * g) >> 16);
    });
}

void ZQXRawCanvas::DrawImageARGB4444toRGB565MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                               int stepX, int stepY) {
    ZQXBlit::Steps<uint16_t, uint16_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY, ZQXBlit::Over4444);
}

// The scaled walk mixes through the spread form, weights 15 - a and a.
void ZQXRawCanvas::DrawImageScaleARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                  int sy, int stepX, int stepY) {
    // Source pixels are 16 bits wide, so s >> 12 is the bare alpha nibble, 0 to 15, and needs no
    // mask.
    ZQXBlit::Scaled<uint16_t, uint16_t>(
        src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
        [](uint32_t s, uint32_t d) { return ZQXBlit::SpreadOver4444(s, d, s >> 12); });
}

void ZQXRawCanvas::DrawImageScaleAlphaARGB4444toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                       int sy, int stepX, int stepY) {
    uint32_t g = uint32_t(iGlobalAlpha);
    // The weight is formed as in the unscaled blend, so a change to one belongs in the other.
    ZQXBlit::Scaled<uint16_t, uint16_t>(
        src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
        [g](uint32_t s, uint32_t d) { return ZQXBlit::SpreadOver4444(s, d, ((s >> 12) * g) >> 16); });
}

void ZQXRawCanvas::DrawImageALPHA256toRGB565(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    // SetDrawColor has already packed the colour in the target's format, so its low 16 bits serve
    // as the 565 value without conversion. The mask has one byte per pixel, hence the 8-bit source
    // type, and global alpha plays no part.
    uint32_t colour = uint32_t(iDrawColor) & 0xFFFF;
    ZQXBlit::Rect<uint8_t, uint16_t>(src, lpImage, x, y, w, h, sx, sy, [colour](uint32_t m, uint32_t d) {
        return ZQXBlit::Mask565(m, d, colour);
    });
}
