/*
 * Draws scaled images pixel by pixel through ARGB, so neither side is tied to one format. The
 * canvas methods turn their origin and steps into a ZQXSourceMap; ZQXDrawGeneral walks the target
 * rectangle, finds the source pixel through the map and leaves the mixing to ZQXBlendOver. The
 * canvas clip is not consulted, so the rectangle is drawn as given.
 */
#include "ZQXRawCanvasGeneral.h"
#include "ZQXRawCanvasMask.h"

// Straight-alpha "over": out alpha o = b + a - b * a / 255, each channel
// (b * D + a * C - b * a * D / 255) / o.
void ZQXBlendOver(ZQXRawImage* target, int px, int py, uint32_t colour, uint32_t a) {
    if (a == 0) return;
    uint32_t dst = uint32_t(target->GetPixelColor(px, py));
    uint32_t b = dst >> 24;
    // With a above 0, o is at least a, so the division below cannot hit zero. For b = 128 and a =
    // 128, o is 192, and white over black gives 128 * 255 / 192 = 170.
    uint32_t o = b + a - (b * a) / 255;
    auto ch = [&](int shift) {
        uint32_t d = (dst >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
        return ((b * d + a * c - (b * a * d) / 255) / o) & 0xFF;
    };
    target->SetPixelColor(px, py, o << 24 | ch(16) << 16 | ch(8) << 8 | ch(0));
}

void ZQXDrawGeneral(ZQXRawCanvas& canvas, ZQXImage* src, ZQXSourceKind kind, int x, int y, int w, int h,
                    const ZQXSourceMap& map) {
    ZQXRawImage* target = canvas.lpImage;
    if (!target || !src) return;
    uint32_t g = uint32_t(canvas.iGlobalAlpha);
    uint32_t colour = uint32_t(canvas.GetDrawColor());
    uint32_t colourAlpha = colour >> 24;
    auto* bits = kind == ZQXSourceKind::Bits ? dynamic_cast<ZQXBitImage*>(src) : nullptr;
    auto* raw = kind == ZQXSourceKind::Bits ? nullptr : dynamic_cast<ZQXRawImage*>(src);
    if (!bits && !raw) return;
    bool mask = kind == ZQXSourceKind::Mask;
    uint32_t bitAlpha = (colourAlpha * g) >> 16;
    if (bits && bitAlpha == 0) return;

    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Positions are 16.16 fixed point: with sx = 10 and a step of 32768, column 3 lands on
            // 11.5 and reads source column 11.
            int u = int((map.u0 + i * map.ui + j * map.uj) >> 16);
            int v = int((map.v0 + i * map.vi + j * map.vj) >> 16);
            if (bits) {
                if (bits->GetBit(u, v)) ZQXBlendOver(target, x + i, y + j, colour, bitAlpha);
            } else if (mask) {
                uint32_t m = uint32_t(raw->GetPixelValue(u, v));
                // The last shift divides by 256, so a full mask with everything opaque yields 254.
                ZQXBlendOver(target, x + i, y + j, colour, (((m * g) >> 16) * colourAlpha) >> 8);
            } else {
                uint32_t c = uint32_t(raw->GetPixelColor(u, v));
                ZQXBlendOver(target, x + i, y + j, c, ((c >> 24) * g) >> 16);
            }
        }
    }
}

void ZQXRawCanvas::DrawImageScaleAlpha(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                       int stepX, int stepY) {
    // Columns move only u and rows only v, so the cross terms are 0. The origin is widened to 64
    // bits before scaling to 16.16, which could overflow an int.
    ZQXDrawGeneral(*this, src, ZQXSourceKind::Colour, x, y, w, h,
                   ZQXSourceMap{int64_t(sx) * 65536, stepX, 0, int64_t(sy) * 65536, 0, stepY});
}

void ZQXRawCanvas::DrawImageScaleAlphaALPHA256(ZQXRawImage* src, int x, int y, int w, int h, int sx, int sy,
                                               int stepX, int stepY) {
    ZQXDrawGeneral(*this, src, ZQXSourceKind::Mask, x, y, w, h,
                   ZQXSourceMap{int64_t(sx) * 65536, stepX, 0, int64_t(sy) * 65536, 0, stepY});
}

void ZQXRawCanvas::DrawImageScaleAlphaBITMAP(ZQXBitImage* src, int x, int y, int w, int h, int sx, int sy,
                                             int stepX, int stepY) {
    ZQXDrawGeneral(*this, src, ZQXSourceKind::Bits, x, y, w, h,
                   ZQXSourceMap{int64_t(sx) * 65536, stepX, 0, int64_t(sy) * 65536, 0, stepY});
}
