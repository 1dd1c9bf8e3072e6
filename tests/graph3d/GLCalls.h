#pragma once
// Readable GL call records for the tests' comparisons.
#include <ostream>
#include <string>
#include <vector>

#include <png.h>

#include "../graph2d/PictureFixtures.h"
#include "ZQXGL.h"

inline void PrintTo(const ZQXGLCall& call, std::ostream* os) {
    *os << call.Text();
}

inline ZQXGLCall C(const char* name, std::vector<int64_t> args = {}) {
    return ZQXGLCall{name, std::move(args)};
}

inline std::string Text(const std::vector<ZQXGLCall>& calls) {
    std::string out;
    for (const ZQXGLCall& c : calls)
        out += c.Text() + "\n";
    return out;
}

// A PNG without alpha channel (colour type RGB) from straight RGBA bytes.
inline std::string EncodeRgbPng(int w, int h, const std::vector<unsigned char>& rgba) {
    fixtures::Png p;
    p.width = w;
    p.height = h;
    p.colorType = PNG_COLOR_TYPE_RGB;
    for (size_t i = 0; i < rgba.size(); i += 4)
        p.rows.insert(p.rows.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
    return fixtures::EncodePng(p);
}
