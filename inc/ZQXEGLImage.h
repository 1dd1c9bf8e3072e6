#pragma once
#include "ZQXImage.h"

class PlatformFont;

// A picture held as OpenGL ES 1.1 textures, ready for the screen canvas.
// Texture sides are powers of two; where padding a side up would waste more
// than 127 texels the picture is cut into a 128-texel strip and a remainder,
// and a side longer than kMaxTextureSide into a strip of that side and a
// remainder; each remainder becomes a child part (right or bottom) of its
// own, recursively.
// Textures hold premultiplied colour upside down: texture row 0 is the
// part's bottom picture row. Pixels stay in memory only until uploaded.
// The same class holds the single-glyph alpha textures of text.
//
// Every call needs the GL context current (the engine thread). Uploads
// restore the texture binding they found, so the canvas's bound-texture
// cache stays true.
class ZQXEGLImage : public ZQXImage {
public:
    static constexpr unsigned int kNoTexture = 0xFFFFFFFFu;
    // The largest texture side uploaded; pictures are cut into parts no
    // larger (and glyphs are drawn no larger).
    static constexpr int kMaxTextureSide = 1024;

    int iBound = 0;                     // 1 once the upload was made or attempted
    unsigned int iTexName = kNoTexture; // kNoTexture when the part has none
    int iTexWidth = 0;
    int iTexHeight = 0;
    int iTexWidthShift = 0; // log2 of the sides: u = (texels << 16) >> shift
    int iTexHeightShift = 0;
    int iImageWidth = 0; // the picture this part stands for, children included
    int iImageHeight = 0;
    unsigned char* lpPixels = nullptr; // the texels until uploaded
    ZQXEGLImage* lpRight = nullptr;    // owned, one reference each
    ZQXEGLImage* lpBottom = nullptr;

    ZQXEGLImage() = default;
    ~ZQXEGLImage() override;
    ZQXEGLImage(const ZQXEGLImage&) = delete;
    ZQXEGLImage& operator=(const ZQXEGLImage&) = delete;

    // A new empty image, reference count 1.
    static ZQXEGLImage* Create();

    using ZQXImage::LoadFmStream;

    // Deletes the textures, the texels and the child parts. Afterwards the
    // texture name is 0 and the size 0 x 0.
    void Free() override;
    void Releasei() override { delete this; }
    int Width() const override { return iImageWidth; }
    int Height() const override { return iImageHeight; }
    int BPP() const override { return 32; }
    PIXELFORMAT PixelFormat() const override { return ARGB8888; }
    unsigned long Flag() const override { return 0; }
    // Decodes a PNG, JPEG or GIF file and uploads it; fmt is not used. A
    // picture that cannot be decoded, or is too large, becomes a 0 x 0 image
    // of one transparent texel and gives -1; else 0.
    int LoadFmStream(ZQXStream* stream, PIXELFORMAT fmt) override;
    // The decoding half: the part tree with its texels, nothing uploaded
    // (no GL). A picture that cannot be decoded gives the 0 x 0 image's
    // single texel and -1.
    int DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT fmt, ZQXImageDecoding* why) override;
    // Uploads parts in order until the budget is spent (BindWithin).
    int UploadWithin(int64_t* budget) override;

    // Builds the part tree from a picture (drawn through the software
    // canvas, so any raw format works) and uploads it. Null or an empty
    // picture gives the 0 x 0 image. Returns 0.
    int InitWithRawImage(ZQXRawImage* raw);
    // Builds the part tree with its texels, uploading nothing: no GL call,
    // so any thread may build a new image's parts.
    void BuildParts(ZQXRawImage* raw);
    // Uploads the held texels of this part and its children. Returns 0.
    int BindToTex();
    // Uploads the parts not yet uploaded, this one first, while *budget is
    // above 0, lowering it by each texture's bytes. 1 once every part is.
    int BindWithin(int64_t* budget);
    // Deletes the textures of this part and every descendant, keeping the
    // parts. Returns 0.
    int UnbindFmTex();
    // One glyph of a system font as an alpha texture whose line box is
    // stored upside down (line top in the last texture row). The texture is
    // 32 x 32 while the glyph's box (advance by line box height) fits it and
    // size is below 31, else the smallest square from 64 x 64 that holds the
    // box, up to kMaxTextureSide (only larger boxes are cut). The image's
    // size is the box. Reuses the texture name. Returns 0.
    int InitCharTexWithFont(int ch, PlatformFont* font, int size);
    // A 32 x 32 alpha texture from a caller's 1024 bytes in which the glyph
    // occupies w x h. Reuses the texture name. Returns 0.
    int InitWithFontMem(const unsigned char* alpha, int w, int h);
    // The texels of the glyph texture made last (side x side alpha bytes,
    // as uploaded) and its side; null before any. Valid until the next
    // glyph is made. Engine thread only.
    static const unsigned char* LastGlyphTexels(int* side);

    // The whole picture read back from its textures into a new 32-bit
    // memory image (reference count 1; bytes per pixel R, G, B, A, colours
    // premultiplied, as the textures hold them). Null when a part has no
    // texture or the context cannot read textures back.
    ZQXRawImage* ReadPixels();
    // Replaces the textures' texels by a picture of the same size in the
    // layout ReadPixels gives. -1, changing nothing, for another size or a
    // pixel size other than 32 bits; else 0.
    int WritePixels(ZQXRawImage* pixels);

    // The part's own drawn size: its texture clipped to the picture.
    int PartWidth() const { return iTexWidth < iImageWidth ? iTexWidth : iImageWidth; }
    int PartHeight() const { return iTexHeight < iImageHeight ? iTexHeight : iImageHeight; }
    int HasTexture() const { return iTexName != kNoTexture && iTexName != 0; }

private:
    void SetTextureSize(int w, int h);
    void UploadAlpha(const unsigned char* texels, int side);
    void DeleteTexture();
};
