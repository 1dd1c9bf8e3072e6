#pragma once
#include <cstddef>
#include <cstdint>

// Picture decoding for the engine's images: PNG, JPEG and GIF (first frame).
// The result is what the engine's image loader converts from: 4 bytes per
// pixel in the order R, G, B, A with the colours premultiplied by alpha, rows
// top to bottom without padding.
namespace PlatformImageDecoder {

// Sizes above these are refused before any pixel buffer is allocated.
struct Limits {
    int maxSide;      // largest width or height
    int64_t maxBytes; // largest width * height * 4
    // Asked, when given, with the size the header gives before the pixels
    // are allocated: false refuses the picture for want of memory.
    bool (*admit)(int width, int height) = nullptr;
};

class Picture {
public:
    Picture() = default;
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width = 0;
    int height = 0;
    bool hasAlpha = false;           // the file carries transparency
    unsigned char* pixels = nullptr; // width * height * 4 bytes, malloc'd
    // The size whose pixels memory refused (admit, or the allocator); 0
    // when none was.
    int refusedWidth = 0;
    int refusedHeight = 0;

    // Drops the pixels and the size.
    void Clear();
};

// Why Decode refused a picture.
enum class Failure {
    kNone,
    kNotAPicture, // no PNG, JPEG or GIF signature
    kTooLarge,    // a side or the pixel bytes past the limits
    kDamaged,     // broken or cut short
    kNoMemory,    // its pixels were refused for want of memory
};

// Decodes a whole picture file held in memory. Returns false, with `out`
// empty, for data of another kind, broken or truncated data, and sizes
// beyond the limits; `why`, when given, tells which.
bool Decode(const unsigned char* data, size_t size, const Limits& limits, Picture& out, Failure* why = nullptr);

} // namespace PlatformImageDecoder
