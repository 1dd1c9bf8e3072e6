#pragma once
#include <cstdint>

#include "ZQXCanvas.h"

// Where target pixel (x + i, y + j) of a general-path draw reads its source:
// u = (u0 + i * ui + j * uj) >> 16, v likewise, all 16.16. Scaling and the
// eight mirror/rotate codes are both affine maps of this form.
struct ZQXSourceMap {
    int64_t u0, ui, uj;
    int64_t v0, vi, vj;
};

// How the general path reads its source: colours (GetPixelColor), an alpha
// mask painting the draw colour (the raw byte of each pixel), or the bits of
// a ZQXBitImage painting the draw colour where a bit is 1.
enum class ZQXSourceKind { Colour, Mask, Bits };

// The source kind a pixel format is drawn as on the general path.
inline ZQXSourceKind ZQXSourceKindOf(ZQXImage::PIXELFORMAT fmt) {
    return fmt == ZQXImage::BITMAP     ? ZQXSourceKind::Bits
           : fmt == ZQXImage::ALPHA256 ? ZQXSourceKind::Mask
                                       : ZQXSourceKind::Colour;
}

// The general path: per-pixel "over" compositing with straight alpha through
// GetPixelColor and SetPixelColor, for any target format. src must be a
// ZQXBitImage for kind Bits and a ZQXRawImage otherwise.
void ZQXDrawGeneral(ZQXRawCanvas& canvas, ZQXImage* src, ZQXSourceKind kind, int x, int y, int w, int h,
                    const ZQXSourceMap& map);
