#pragma once
#include "ZQXGL.h"
#include "ZQXImage.h"

// An OpenGL ES texture made from a picture file: decoded into the raw
// image, uploaded once at the picture's own size, then its pixels released.
// Width, height and pixel format stay readable after the release. Shared
// through the 3D resource library's stubs.
class ZQX3DTex : public ZQXRawImage {
public:
    GLuint iTexID = 0;            // GL texture name; 0 until uploaded
    int iMagFilter = GL_NEAREST;  // magnification filter last set on the texture
    int iUploadedRows = 0;        // rows UploadWithin has sent so far

    // A texture without pixels or GL name, reference count 1.
    static ZQX3DTex* Create();

    using ZQXRawImage::LoadFmStream;
    // Decodes the picture in format (RGBA8888, or PIXELFORMAT_AUTO for
    // RGBA4444 with alpha and RGB565 without), uploads it and releases the
    // pixels. A picture that cannot be decoded leaves a texture without GL
    // name. The new texture stays bound to GL_TEXTURE_2D. Always 0.
    int LoadFmStream(ZQXStream* stream, PIXELFORMAT format) override;
    // The decoding half (no GL): decodes in format, rows made top-down.
    int DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT format, ZQXImageDecoding* why) override;
    // The upload half: a picture within the budget is uploaded as Upload
    // does; a larger one gets its texture at once and its rows in strips of
    // about the budget per call, its pixels released after the last. The
    // texture is left bound to GL_TEXTURE_2D after each call.
    int UploadWithin(int64_t* budget) override;
    // Uploads what the raw image holds now (rows made top-down first) when
    // its format is RGB565, RGBA4444 or RGBA8888, then releases the pixels.
    void Upload();
    // Rows that run upward in memory are reordered in place so that the top
    // row lies lowest and the pitch is positive.
    void MakeTopDown();
    // Sets the magnification filter of the texture bound to GL_TEXTURE_2D
    // (bind this one first) when it differs from the last one set. 0.
    int SetFilter(int filter);

    void Free() override;
    void Releasei() override;
    ZQXString ToString() const override; // "ZQX3DTex"
    int InstanceOf(const ZQXString& name) const override;

protected:
    ZQX3DTex() = default;
    ~ZQX3DTex() override;
};
