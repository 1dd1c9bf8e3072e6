/*
 * Makes picture fixtures: WritePicture asks a function for each pixel and writes the rows as a PNG
 * file, and LoadGLPicture loads a file as a texture image.
 */
#include "UIPictures.h"

#include <png.h>

#include <cstdio>

#include "ZQXEGLImage.h"
#include "ZQXString.h"

bool WritePicture(const std::string& path, int w, int h, const std::function<PictureRgba(int, int)>& colour) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value, so a failing call below
    // ends in this branch. The file is closed but stays on disk, possibly incomplete.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const PictureRgba c = colour(x, y);
            row[size_t(x) * 4] = (unsigned char)c.r;
            row[size_t(x) * 4 + 1] = (unsigned char)c.g;
            row[size_t(x) * 4 + 2] = (unsigned char)c.b;
            row[size_t(x) * 4 + 3] = (unsigned char)c.a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a full disk may show up only in this result.
    return fclose(f) == 0;
}

ZQXEGLImage* LoadGLPicture(const std::string& path) {
    ZQXEGLImage* image = ZQXEGLImage::Create();
    image->LoadFmFile(ZQXString(path.c_str()));
    return image;
}
