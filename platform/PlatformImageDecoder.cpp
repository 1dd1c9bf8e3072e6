/*
 * Recognises a picture by its leading bytes, hands it to the matching format reader and turns the
 * outcome into one Failure value. It also holds what the readers share: the size check, the pixel
 * allocation and the alpha multiplication. The readers report through tooLarge and the refused
 * size in the Picture, and Decode reads both afterwards.
 */
#include "PlatformImageDecoderFormats.h"

#include <cstdlib>
#include <cstring>

namespace PlatformImageDecoder {

Picture::~Picture() {
    Clear();
}

// Leaves refusedWidth and refusedHeight alone: the readers clear a failed picture before
// returning, and Decode still needs them to tell kNoMemory from kDamaged.
void Picture::Clear() {
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
    hasAlpha = false;
}

// The sides are compared first, so the 64-bit product is formed only when neither exceeds maxSide.
bool Fits(int64_t w, int64_t h, const Limits& limits) {
    return w <= limits.maxSide && h <= limits.maxSide && w * h * 4 <= limits.maxBytes;
}

bool AllocatePixels(int w, int h, const Limits& limits, Picture& out, bool& tooLarge) {
    out.Clear();
    if (w < 1 || h < 1) return false;
    if (!Fits(w, h, limits)) {
        tooLarge = true;
        return false;
    }
    const int64_t bytes = int64_t(w) * int64_t(h) * 4;
    if (!limits.admit || limits.admit(w, h))
        out.pixels = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    // Null here means either that admit said no or that calloc failed; both count as memory
    // refusing the size.
    if (!out.pixels) {
        out.refusedWidth = w;
        out.refusedHeight = h;
        return false;
    }
    out.width = w;
    out.height = h;
    return true;
}

// For example 30 at alpha 200 gives (6000 + 127) / 255 = 24. Alpha 255 would change nothing, so it
// is skipped.
void Premultiply(unsigned char* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        unsigned a = rgba[3];
        if (a == 255) continue;
        // Rounded to nearest, like the bitmap contexts the engine was tuned on.
        rgba[0] = static_cast<unsigned char>((rgba[0] * a + 127) / 255);
        rgba[1] = static_cast<unsigned char>((rgba[1] * a + 127) / 255);
        rgba[2] = static_cast<unsigned char>((rgba[2] * a + 127) / 255);
    }
}

bool Decode(const unsigned char* data, size_t size, const Limits& limits, Picture& out, Failure* why) {
    out.Clear();
    out.refusedWidth = out.refusedHeight = 0;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool tooLarge = false, decoded = false;
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0)
        decoded = DecodePng(data, size, limits, out, tooLarge);
    else if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        decoded = DecodeJpeg(data, size, limits, out, tooLarge);
    else if (data && size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        decoded = DecodeGif(data, size, limits, out, tooLarge);
    else {
        if (why) *why = Failure::kNotAPicture;
        return false;
    }
    if (why)
        *why = decoded                ? Failure::kNone
               : tooLarge             ? Failure::kTooLarge
               : out.refusedWidth > 0 ? Failure::kNoMemory
                                      : Failure::kDamaged;
    return decoded;
}

} // namespace PlatformImageDecoder
