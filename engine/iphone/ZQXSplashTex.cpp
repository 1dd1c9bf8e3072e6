/*
 * Loads a splash picture from a stream into a GL texture. The bytes are read whole, decoded to
 * four-byte pixels, stretched to power-of-two sides and uploaded as 16-bit or 32-bit texels. It
 * needs a current GL context, and the new texture is left bound.
 */
#include "ZQXSplashTex.h"

#include <vector>

#include "PlatformGL.h"
#include "PlatformImageDecoder.h"
#include "ZQXStream.h"

namespace {

const unsigned int kRGB565 = 0x10000202;
const PlatformImageDecoder::Limits kSplashLimits = {4096, int64_t(4096) * 4096 * 4};
const int kMaxSplashBytes = 64 << 20;

// Gives 512 for 320 and for 512, and 1 for 0 or less.
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Fails on an empty stream or one above 64 MiB; a read returning 0 or less counts as the end.
bool ReadAll(ZQXStream* stream, std::vector<unsigned char>& out) {
    unsigned char chunk[16384];
    int n;
    while ((n = stream->Read(chunk, 1, sizeof chunk)) > 0) {
        if (out.size() + size_t(n) > size_t(kMaxSplashBytes)) return false;
        out.insert(out.end(), chunk, chunk + n);
    }
    return !out.empty();
}

} // namespace

ZQXSplashTex* ZQXSplashTex::Create() {
    return new ZQXSplashTex();
}

void ZQXSplashTex::Free() {
    if (iTexName) {
        GLuint name = iTexName;
        glDeleteTextures(1, &name);
        iTexName = 0;
    }
}

int ZQXSplashTex::LoadFmStream(ZQXStream* stream, unsigned int pixelFormat) {
    std::vector<unsigned char> bytes;
    PlatformImageDecoder::Picture pic;
    if (!stream || !ReadAll(stream, bytes) ||
        !PlatformImageDecoder::Decode(bytes.data(), bytes.size(), kSplashLimits, pic))
        return -1;

    const int tw = NextPowerOfTwo(pic.width);
    const int th = NextPowerOfTwo(pic.height);
    const bool rgb565 = pixelFormat == kRGB565;
    std::vector<uint16_t> packed;
    std::vector<uint8_t> rgba;
    if (rgb565)
        packed.resize(size_t(tw) * size_t(th));
    else
        rgba.resize(size_t(tw) * size_t(th) * 4);
    for (int y = 0; y < th; ++y) {
        // Picks the nearest earlier source row: with 480 rows stretched to 512, row 256 reads 240
        // and row 511 reads 479, so it stays inside the picture. The 64-bit product cannot
        // overflow.
        const int sy = int(int64_t(y) * pic.height / th);
        for (int x = 0; x < tw; ++x) {
            const int sx = int(int64_t(x) * pic.width / tw);
            const unsigned char* p = pic.pixels + (size_t(sy) * size_t(pic.width) + size_t(sx)) * 4;
            const size_t at = size_t(y) * size_t(tw) + size_t(x);
            if (rgb565)
                packed[at] = uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            else
                for (int c = 0; c < 4; ++c)
                    rgba[at * 4 + size_t(c)] = p[c];
        }
    }

    // The old texture goes only now, so a failed read or decode leaves it usable.
    Free();
    GLuint name = 0;
    glGenTextures(1, &name);
    iTexName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed; the default alignment of 4 would expect padding after a 2-byte row,
    // as in a 16-bit texture one texel wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Drawn smaller than it is stored: no mipmaps, so the minifying filter
    // must not ask for them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (rgb565)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, packed.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return 0;
}

void ZQXSplashTex::SetFilter(int glFilter) {
    // Acts on the texture bound at the time, not on iTexName, so the splash texture must be bound
    // first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
}
