#pragma once
#include <cstdint>

#include "ZQXImage.h"

// The ARGB reading and writing rules of every pixel format, shared by the
// raw image's per-pixel access and the software canvas's draw colour.
namespace ZQXPixelCodec {

// The pixel value v of format fmt as ARGB. False (argb 0) for formats that
// cannot be read: BITMAP, RGBA4444, RGBA8888 and unknown codes.
bool ToARGB(ZQXImage::PIXELFORMAT fmt, uint32_t v, uint32_t& argb);

// The ARGB colour as a pixel value of format fmt. False (value untouched)
// for formats that cannot be written.
bool FromARGB(ZQXImage::PIXELFORMAT fmt, uint32_t argb, uint32_t& value);

} // namespace ZQXPixelCodec
