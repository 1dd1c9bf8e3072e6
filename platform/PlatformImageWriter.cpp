/*
 * Writes an RGBA buffer to a PNG file through libpng. WritePng checks the arguments, owns the FILE
 * and removes the file after a failure, while WriteRows does the libpng work and reports back with
 * a literal text or null.
 */
#include "PlatformImageWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports errors by longjmp, so this part holds no C++ objects
// whose destructors could be skipped. Returns the failure text or null.
const char* WriteRows(FILE* file, png_uint_32 w, png_uint_32 h, const uint8_t* rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return "cannot start libpng";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot start libpng";
    }
    // libpng's default error handler jumps here, so it is set before the first call that does
    // output.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed while writing";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 r = 0; r < h; ++r)
        png_write_row(png, rgba + static_cast<size_t>(r) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

} // namespace

namespace PlatformImageWriter {

int WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return -1;
    };
    // Tested before the casts below, where a negative side would become a huge unsigned one.
    if (w <= 0 || h <= 0) return fail("empty image");
    // A 2x3 image needs exactly 24 bytes. Checking before fopen keeps a mismatch from truncating a
    // file already at that path.
    if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return fail("pixel data does not match " + std::to_string(w) + "x" + std::to_string(h));

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    const char* why = WriteRows(file, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), rgba.data());
    // Closing flushes what stdio still buffers, so a full disk may show only here. An earlier
    // libpng failure keeps its own text.
    bool closed = std::fclose(file) == 0;
    if (!why && !closed) why = "error while closing the file";
    if (why) {
        std::remove(path.c_str());
        return fail(why);
    }
    return 0;
}

} // namespace PlatformImageWriter
