#include "PlatformImageDecoderFormats.h"

#include <cstdlib>
#include <cstring>

namespace PlatformImageDecoder {

Picture::~Picture() {
    Clear();
}

void Picture::Clear() {
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
    hasAlpha = false;
}

bool AllocatePixels(int w, int h, const Limits& limits, Picture& out) {
    out.Clear();
    if (w < 1 || h < 1 || w > limits.maxSide || h > limits.maxSide) return false;
    int64_t bytes = int64_t(w) * int64_t(h) * 4;
    if (bytes > limits.maxBytes) return false;
    out.pixels = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (!out.pixels) return false;
    out.width = w;
    out.height = h;
    return true;
}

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

bool Decode(const unsigned char* data, size_t size, const Limits& limits, Picture& out) {
    out.Clear();
    if (!data) return false;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return DecodePng(data, size, limits, out);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return DecodeJpeg(data, size, limits, out);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return DecodeGif(data, size, limits, out);
    return false;
}

} // namespace PlatformImageDecoder
