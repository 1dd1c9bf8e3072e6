#include "ZQXEGLImage.h"

#include "PlatformFont.h"
#include "ZQXEGLTexture.h"
#include "ZQXGL.h"

#include <algorithm>
#include <vector>

namespace {

// Glyphs are rendered one at a time on the engine thread into this buffer,
// which grows to the largest glyph asked for and is kept for the life of
// the process.
std::vector<unsigned char>& GlyphBuffer() {
    static std::vector<unsigned char> buffer;
    return buffer;
}

// The last glyph's texels, for the glyph pages that copy it.
const unsigned char* gLastTexels = nullptr;
int gLastSide = 0;

// 32 texels while the glyph's box fits and the size is small, else the
// smallest larger power of two that holds the box, up to the largest
// texture (only a box beyond that is cut).
int GlyphSide(int size, int boxW, int boxH) {
    const int box = std::max(boxW, boxH);
    if (size < 31 && box <= 32) return 32;
    int side = 64;
    while (side < box && side < ZQXEGLImage::kMaxTextureSide)
        side <<= 1;
    return side;
}

} // namespace

const unsigned char* ZQXEGLImage::LastGlyphTexels(int* side) {
    *side = gLastSide;
    return gLastTexels;
}

void ZQXEGLImage::UploadAlpha(const unsigned char* texels, int side) {
    gLastTexels = texels;
    gLastSide = side;
    ZQXMem::Free(lpPixels);
    lpPixels = nullptr;
    SetTextureSize(side, side);
    ZQXEGLKeepBinding keep;
    // A glyph entry keeps its name across re-renders: 3D text holds it.
    if (!HasTexture()) {
        GLuint name = 0;
        ZQXGL::GenTextures(1, &name);
        iTexName = name;
    }
    ZQXGL::BindTexture(GL_TEXTURE_2D, iTexName);
    ZQXGL::TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    iBound = 1;
}

int ZQXEGLImage::InitCharTexWithFont(int ch, PlatformFont* font, int size) {
    const unsigned short unit = static_cast<unsigned short>(ch);
    int advance = 0, height = 0;
    if (font) font->Measure(unit, &advance, &height);
    const int side = GlyphSide(size, advance, height);
    std::vector<unsigned char>& buffer = GlyphBuffer();
    buffer.assign(size_t(side) * side, 0);
    if (font) font->Render(unit, buffer.data(), side, &advance, &height);
    iImageWidth = advance;
    iImageHeight = height;
    UploadAlpha(buffer.data(), side);
    return 0;
}

int ZQXEGLImage::InitWithFontMem(const unsigned char* alpha, int w, int h) {
    iImageWidth = w;
    iImageHeight = h;
    UploadAlpha(alpha, 32);
    return 0;
}
