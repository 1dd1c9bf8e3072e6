#pragma once
#include "ZQXImage.h"

// Converts decoded pixels (bytes R, G, B, A per pixel, colours premultiplied,
// rows top first) into dst, reset to width x height in format. Straight-alpha
// formats undo the premultiplication through tables. Returns -1, writing
// nothing, when dst cannot be reset (size or format refused); 0 otherwise. A
// format without a conversion leaves dst zeroed.
int ZQXImageCopy(const void* src, int width, int height, int srcPitch, ZQXRawImage* dst,
                 ZQXImage::PIXELFORMAT format);

// The un-premultiply tables: straight 8-bit channel by [alpha][premultiplied
// channel], and the same for 4-bit nibbles.
struct ZQXUnpremultiplyTables {
    unsigned char tab8[256][256];
    unsigned char tab4[16][16];
};
const ZQXUnpremultiplyTables& ZQXGetUnpremultiplyTables();
