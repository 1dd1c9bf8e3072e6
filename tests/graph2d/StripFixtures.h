#pragma once
// Bitmap-font strips written as grey PNG files: row 0 holds the glyph
// markers, the rows below the glyphs' coverage.
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "TempDir.h"

struct Strip {
    int width = 0, height = 0;
    std::vector<unsigned char> grey; // width * height, row 0 first

    Strip(int w, int h) : width(w), height(h), grey(size_t(w) * h, 0) {}
    unsigned char& At(int x, int y) { return grey[size_t(y) * width + x]; }

    // Marks glyph starts (the first glyph starts at column 0 unmarked).
    Strip& Mark(std::initializer_list<int> columns, unsigned char level = 255) {
        for (int x : columns)
            At(x, 0) = level;
        return *this;
    }

    std::string Png() const {
        fixtures::Png png;
        png.width = width;
        png.height = height;
        png.colorType = PNG_COLOR_TYPE_GRAY;
        png.rows = grey;
        return fixtures::EncodePng(png);
    }

    std::string WriteTo(const TempDir& dir, const std::string& name) const { return dir.Write(name, Png()); }
};
