/*
 * Draws mask, RGB565 and 32-bit images onto 32-bit targets. Some methods pass ZQXBlit a function
 * that handles a whole row of bytes, others a rule for one source and one target pixel. Either
 * kind knows the draw colour or global alpha only if the method captures it, so methods that do
 * not read iGlobalAlpha are unaffected by it.
 */
#include "ZQXBlitRows.h"
#include "ZQXBlitRules.h"
#include "ZQXBlitWalk.h"
#include "ZQXCanvas.h"

// Blitters onto 32-bit targets (XRGB8888, and ARGB8888 for 32-bit sources).

void ZQXRawCanvas::DrawImageALPHA256toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    // Already in the target's own format through SetDrawColor, so for XRGB8888 its top byte is
    // 0xFF.
    const uint32_t colour = uint32_t(iDrawColor);
    ZQXBlit::Rows(
        src, lpImage, x, y, w, h, sx, sy,
        [colour](const unsigned char* m, unsigned char* d, int n) { ZQXBlit::MaskRow8888(m, d, n, colour); });
}

void ZQXRawCanvas::DrawImageRGB565toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    ZQXBlit::Rect<uint16_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy,
                                      [](uint32_t s, uint32_t) { return ZQXBlit::From565(s); });
}

void ZQXRawCanvas::DrawImageXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    // Four bytes a pixel are copied as they are, top byte included.
    ZQXBlit::CopyRows(src, lpImage, x, y, w, h, sx, sy, 4);
}

void ZQXRawCanvas::DrawImageXRGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                                 int stepX, int stepY) {
    ZQXBlit::Steps<uint32_t, uint32_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY,
                                       [](uint32_t s, uint32_t) { return s; });
}

void ZQXRawCanvas::DrawImageAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy) {
    int g = iGlobalAlpha;
    ZQXBlit::Rows(src, lpImage, x, y, w, h, sx, sy, [g](const unsigned char* s, unsigned char* d, int n) {
        ZQXBlit::BlendRow8888(s, d, n, g);
    });
}

void ZQXRawCanvas::DrawImageScaleXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy, int stepX, int stepY) {
    // ScaledRows is given only the vertical step; the horizontal one travels inside the row
    // function, which is why stepX is captured and stepY passed.
    ZQXBlit::ScaledRows(
        src, lpImage, x, y, w, h, sx, sy, stepY,
        [stepX](const unsigned char* s, unsigned char* d, int n) { ZQXBlit::ScaleRow32(s, d, n, stepX); });
}

void ZQXRawCanvas::DrawImageScaleAlphaXRGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                         int sy, int stepX, int stepY) {
    int g = iGlobalAlpha;
    // Blend8888 takes the source first, while Blend565 takes the target first.
    ZQXBlit::Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
                                        [g](uint32_t s, uint32_t d) { return ZQXBlit::Blend8888(s, d, g); });
}

void ZQXRawCanvas::DrawImageARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy) {
    // This method mixes whole rows, while the stepped and scaled ones use Over8888 pixel by pixel,
    // so a change to one rule has to be matched in the other.
    ZQXBlit::Rows(src, lpImage, x, y, w, h, sx, sy, ZQXBlit::OverRow8888);
}

void ZQXRawCanvas::DrawImageARGB8888toXRGB8888MR(ZQXRawImage* src, int x, int y, int sx, int sy, int w, int h,
                                                 int stepX, int stepY) {
    ZQXBlit::Steps<uint32_t, uint32_t>(src, lpImage, x, y, sx, sy, w, h, stepX, stepY, ZQXBlit::Over8888);
}

void ZQXRawCanvas::DrawImageAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy) {
    uint32_t g = uint32_t(iGlobalAlpha);
    ZQXBlit::Rect<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, [g](uint32_t s, uint32_t d) {
        // Source alpha 128 at global alpha 32768 gives 64. The product is at most 255 * 65536,
        // which fits 32 bits.
        uint32_t a = ((s >> 24) * g) >> 16;
        // A weight that rounds down to 0, such as alpha 1 at half global alpha, leaves the target
        // pixel exactly as it was.
        return a == 0 ? d : ZQXBlit::Mix8888(s, d, int(a));
    });
}

void ZQXRawCanvas::DrawImageScaleARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                    int sy, int stepX, int stepY) {
    ZQXBlit::Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY, ZQXBlit::Over8888);
}

void ZQXRawCanvas::DrawImageScaleAlphaARGB8888toXRGB8888(ZQXRawImage* src, int x, int y, int w, int h, int sx,
                                                         int sy, int stepX, int stepY) {
    uint32_t g = uint32_t(iGlobalAlpha);
    ZQXBlit::Scaled<uint32_t, uint32_t>(src, lpImage, x, y, w, h, sx, sy, stepX, stepY,
                                        [g](uint32_t s, uint32_t d) {
                                            uint32_t a = ((s >> 24) * g) >> 16;
                                            // A weight of 255 comes out only when both alphas are
                                            // full, and then the source word is stored whole, its
                                            // top byte being 0xFF already.
                                            return a == 0 ? d : a < 255 ? ZQXBlit::Mix8888(s, d, int(a)) : s;
                                        });
}
