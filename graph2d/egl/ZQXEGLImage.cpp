/*
 * Moves a picture from pixels in memory to GL textures and tears both down. The picture is a tree
 * of parts joined by lpRight and lpBottom, each with at most one texture. Binding uploads a part's
 * lpPixels and then frees them, so binding again after UnbindFmTex gives no texture until new
 * pixels are built.
 */
#include "ZQXEGLImage.h"

#include "ZQXEGLTexture.h"
#include "ZQXGL.h"

#include <cstdint>
#include <new>

ZQXEGLImage* ZQXEGLImage::Create() {
    return new (std::nothrow) ZQXEGLImage();
}

ZQXImage* ZQXImage::Create() {
    return ZQXEGLImage::Create();
}

ZQXEGLImage::~ZQXEGLImage() {
    Free();
}

void ZQXEGLImage::DeleteTexture() {
    if (HasTexture()) {
        GLuint name = iTexName;
        ZQXGL::DeleteTextures(1, &name);
    }
}

void ZQXEGLImage::Free() {
    if (iBound) {
        DeleteTexture();
        if (lpRight) lpRight->UnbindFmTex();
        if (lpBottom) lpBottom->UnbindFmTex();
    }
    iBound = 0;
    iTexName = 0;
    iImageWidth = 0;
    iImageHeight = 0;
    ZQXMem::Free(lpPixels);
    lpPixels = nullptr;
    if (lpRight) {
        ZQXEGLImage* right = lpRight;
        lpRight = nullptr;
        right->Release();
    }
    if (lpBottom) {
        ZQXEGLImage* bottom = lpBottom;
        lpBottom = nullptr;
        bottom->Release();
    }
}

void ZQXEGLImage::SetTextureSize(int w, int h) {
    iTexWidth = ZQXPowerOfTwoAtLeast(w);
    iTexHeight = ZQXPowerOfTwoAtLeast(h);
    iTexWidthShift = ZQXLog2(iTexWidth);
    iTexHeightShift = ZQXLog2(iTexHeight);
}

int ZQXEGLImage::BindToTex() {
    int64_t unbounded = INT64_MAX;
    BindWithin(&unbounded);
    return 0;
}

int ZQXEGLImage::BindWithin(int64_t* budget) {
    if (!iBound) {
        // The budget is tested before a part, not against its size, so one part may overdraw it:
        // with 1000 bytes left, a 64 x 64 part still uploads its 16384 and leaves -15384. A result
        // of 0 means parts remain; the next call passes over the bound ones.
        if (*budget <= 0) return 0;
        if (lpPixels && iTexWidth <= kMaxTextureSide && iTexHeight <= kMaxTextureSide) {
            ZQXEGLKeepBinding keep;
            GLuint name = 0;
            ZQXGL::GenTextures(1, &name);
            iTexName = name;
            ZQXGL::BindTexture(GL_TEXTURE_2D, name);
            ZQXGL::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iTexWidth, iTexHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              lpPixels);
            // GL's default minifying filter needs mipmaps; without this line the texture would be
            // incomplete.
            ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            *budget -= int64_t(iTexWidth) * iTexHeight * 4;
        }
        // Set even when nothing was uploaded, so a part without pixels is not tried again.
        iBound = 1;
        ZQXMem::Free(lpPixels);
        lpPixels = nullptr;
    }
    if (lpRight && !lpRight->BindWithin(budget)) return 0;
    if (lpBottom && !lpBottom->BindWithin(budget)) return 0;
    return 1;
}

int ZQXEGLImage::UnbindFmTex() {
    if (!iBound) return 0;
    DeleteTexture();
    iBound = 0;
    iTexName = kNoTexture;
    if (lpRight) lpRight->UnbindFmTex();
    if (lpBottom) lpBottom->UnbindFmTex();
    return 0;
}
