#pragma once
#include "PlatformImageDecoder.h"

// The per-format readers behind PlatformImageDecoder::Decode. Each fills `out`
// completely or leaves it empty and returns false.
namespace PlatformImageDecoder {

bool DecodePng(const unsigned char* data, size_t size, const Limits& limits, Picture& out);
bool DecodeJpeg(const unsigned char* data, size_t size, const Limits& limits, Picture& out);
bool DecodeGif(const unsigned char* data, size_t size, const Limits& limits, Picture& out);

// Allocates a zeroed w x h RGBA buffer in `out` when the size is within the
// limits; false (nothing allocated) otherwise.
bool AllocatePixels(int w, int h, const Limits& limits, Picture& out);

// Multiplies the colours of straight-alpha RGBA pixels by their alpha.
void Premultiply(unsigned char* rgba, size_t pixelCount);

} // namespace PlatformImageDecoder
