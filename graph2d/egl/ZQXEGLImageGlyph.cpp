#include "ZQXEGLImage.h"

#include "PlatformFont.h"
#include "ZQXEGLTexture.h"

#include <cstring>

namespace {

// Glyphs are rendered one at a time on the engine thread into this buffer,
// which is kept for the life of the process.
constexpr int kLargestGlyphSide = 128;
unsigned char gGlyphBuffer[kLargestGlyphSide * kLargestGlyphSide];

// The last glyph's texels, for the glyph pages that copy it.
const unsigned char* gLastTexels = nullptr;
int gLastSide = 0;

// 32 texels while the line box fits and the size is small, else the
// smallest larger side that holds the box (larger boxes are cut).
int GlyphSide(int size, int lineBox) {
    if (size < 31 && lineBox <= 32) return 32;
    if (lineBox <= 64) return 64;
    return kLargestGlyphSide;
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
        glGenTextures(1, &name);
        iTexName = name;
    }
    glBindTexture(GL_TEXTURE_2D, iTexName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, side, side, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    iBound = 1;
}

int ZQXEGLImage::InitCharTexWithFont(int ch, PlatformFont* font, int size) {
    const int side = GlyphSide(size, font ? font->LineHeight() : 0);
    std::memset(gGlyphBuffer, 0, size_t(side) * side);
    int advance = 0, height = 0;
    if (font) font->Render(static_cast<unsigned short>(ch), gGlyphBuffer, side, &advance, &height);
    iImageWidth = advance;
    iImageHeight = height;
    UploadAlpha(gGlyphBuffer, side);
    return 0;
}

int ZQXEGLImage::InitWithFontMem(const unsigned char* alpha, int w, int h) {
    iImageWidth = w;
    iImageHeight = h;
    UploadAlpha(alpha, 32);
    return 0;
}
