#pragma once
// A frame a headless zqx run wrote (--dump-frames), read back as RGBA.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

inline bool ReadPng(const std::string& path, Picture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pic.w = int(image.width);
    pic.h = int(image.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr) != 0;
}

// How many of a frame's pixels are plainly red: the test pictures drawn.
inline int RedPixels(const Picture& frame) {
    int red = 0;
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x) {
            const uint8_t* p = frame.At(x, y);
            red += p[0] > 200 && p[1] < 60 && p[2] < 60;
        }
    return red;
}

// The number of the last frame-NNNNN.png dumped in folder (its path in
// path), or -1: a run that ends on a waited line ends at a frame of its own.
inline int LastDumped(const std::string& folder, std::string& path) {
    int last = -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        int frame = -1;
        if (std::sscanf(entry.path().filename().c_str(), "frame-%d.png", &frame) == 1 && frame > last) {
            last = frame;
            path = entry.path();
        }
    }
    return last;
}
