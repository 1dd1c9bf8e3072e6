/*
 * Decodes PNG bytes with libpng's simplified interface into one grey byte per pixel and fills a
 * HeightMapWriter from them. The heights picture fixes the side of the map, and the shades
 * picture, if given, adds a second layer that may be smaller. ReadGreyPicture enforces the square
 * shape and the upper size limit, while its caller adds the remaining rules and prefixes the error
 * with the picture concerned.
 */
#include "HeightMapPicture.h"

#include <png.h>

namespace zqxtool {

namespace {

const int kMinSide = 16, kMaxSide = 1024;

// Subtracting 1 flips the lowest set bit and the zeros below it: 64 & 63 is 0, but 96 & 95 is 64.
// The lower bound already excludes 0.
bool PowerOfTwoSide(int side) {
    return side >= kMinSide && side <= kMaxSide && (side & (side - 1)) == 0;
}

} // namespace

bool ReadGreyPicture(const std::string& png, int& side, std::vector<unsigned char>& grey, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        error = std::string("not a PNG picture (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    if (image.width != image.height) {
        error = "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; it must be square";
        png_image_free(&image);
        return false;
    }
    // Sized only after the side is known to be one the terrain takes.
    if (image.width > unsigned(kMaxSide)) {
        error = "the picture is " + std::to_string(image.width) + " pixels wide; at most 1024 are allowed";
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, this asks libpng to convert to one byte without alpha, so side
    // x side bytes fit exactly. With no background given, transparent pixels are blended onto the
    // zeros in the buffer.
    image.format = PNG_FORMAT_GRAY;
    side = int(image.width);
    grey.assign(size_t(side) * size_t(side), 0);
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
        error = std::string("the PNG picture is damaged (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool HeightMapFromPictures(const std::string& heightsPng, const std::string& shadesPng, HeightMapWriter& map,
                           std::string& error) {
    int side = 0;
    std::vector<unsigned char> heights;
    if (!ReadGreyPicture(heightsPng, side, heights, error)) {
        error = "heights: " + error;
        return false;
    }
    if (!PowerOfTwoSide(side)) {
        error = "heights: the picture is " + std::to_string(side) +
                " pixels wide; the terrain takes 16, 32, 64, 128, 256, 512 or 1024";
        return false;
    }
    // Replacing the whole map also drops any earlier shades. If the shades picture is refused
    // later, map already holds the new heights.
    map = HeightMapWriter(side);
    map.heights = heights;
    if (shadesPng.empty()) return true;
    int shadeSide = 0;
    std::vector<unsigned char> shades;
    if (!ReadGreyPicture(shadesPng, shadeSide, shades, error)) {
        error = "shades: " + error;
        return false;
    }
    if (shadeSide > side) {
        error = "shades: the picture is " + std::to_string(shadeSide) + " pixels wide, wider than the heights (" +
                std::to_string(side) + ")";
        return false;
    }
    map.shadeSide = shadeSide;
    map.shades = shades;
    return true;
}

} // namespace zqxtool
