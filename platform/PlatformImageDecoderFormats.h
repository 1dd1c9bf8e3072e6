#pragma once
#include "PlatformImageDecoder.h"

// The per-format readers behind PlatformImageDecoder::Decode. Each fills `out`
// completely or leaves it empty and returns false; a size past the limits
// sets `tooLarge`.
namespace PlatformImageDecoder {

bool DecodePng(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge);
bool DecodeJpeg(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge);
bool DecodeGif(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge);

// Whether a w x h picture is within the limits.
bool Fits(int64_t w, int64_t h, const Limits& limits);

// Allocates a zeroed w x h RGBA buffer in `out` when the size is within the
// limits (else sets `tooLarge`); false (nothing allocated) otherwise.
bool AllocatePixels(int w, int h, const Limits& limits, Picture& out, bool& tooLarge);

// Multiplies the colours of straight-alpha RGBA pixels by their alpha.
void Premultiply(unsigned char* rgba, size_t pixelCount);

} // namespace PlatformImageDecoder
