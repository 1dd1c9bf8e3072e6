#include "ZQXCanvas.h"
#include "ZQXEGLImage.h"

#include "ZQXEGLTexture.h"

namespace {

// Copies the top-left w x h of the picture into texels rows upside down
// (picture row r to texel row h - 1 - r), 4 bytes per texel as decoded.
// The software canvas does the copy, so any raw format converts.
void CopyUpsideDown(ZQXRawImage* picture, unsigned char* texels, int texWidth, int w, int h) {
    ZQXRawImage* target = ZQXRawImage::Create();
    if (!target) return;
    if (target->Reset(texels, w, h, texWidth * 4, ZQXImage::XRGB8888, ZQXImage::FLAG_BOTTOM_UP) == 0) {
        if (ZQXCanvas* canvas = target->GetCanvas()) {
            canvas->DrawImage(picture, 0, 0, 0ul);
            target->FreeCanvas(canvas);
        }
    }
    target->Release();
}

// A part built from the region of picture at (x, y); null when the region
// cannot be viewed.
ZQXEGLImage* NewPart(ZQXRawImage* picture, int x, int y, int w, int h) {
    ZQXRawImage* view = ZQXRawImage::Create();
    if (!view) return nullptr;
    ZQXEGLImage* part = nullptr;
    if (view->Reset(picture, x, y, w, h, 0) == 0 && (part = ZQXEGLImage::Create()))
        part->BuildParts(view);
    view->Release();
    return part;
}

} // namespace

int ZQXEGLImage::InitWithRawImage(ZQXRawImage* raw) {
    BuildParts(raw);
    BindToTex();
    return 0;
}

void ZQXEGLImage::BuildParts(ZQXRawImage* raw) {
    Free();
    iTexName = kNoTexture;
    const int W = raw && raw->LockData(0, 0, nullptr) ? raw->Width() : 0;
    const int H = W > 0 ? raw->Height() : 0;
    if (W < 1 || H < 1) {
        // Nothing to show: one transparent texel, so that the image still
        // binds a complete texture.
        SetTextureSize(1, 1);
        lpPixels = static_cast<unsigned char*>(ZQXMem::Alloc(4));
        if (lpPixels) ZQXMem::Zero(lpPixels, 4);
        return;
    }
    iImageWidth = W;
    iImageHeight = H;

    // A side that would pass the upload limit is cut at the limit, so every
    // part of a picture up to the largest side gets its texture. Shorter
    // sides are padded to a power of two, unless that wastes more than 127
    // texels: then the side is cut into a 128-texel strip and a remainder.
    int PW = ZQXPowerOfTwoAtLeast(W), PH = ZQXPowerOfTwoAtLeast(H);
    if (PW > kMaxTextureSide)
        PW = kMaxTextureSide;
    else if (PW - W > 127)
        PW = 128;
    if (PH > kMaxTextureSide)
        PH = kMaxTextureSide;
    else if (PH - H > 127)
        PH = 128;
    const int partW = PW < W ? PW : W;
    const int partH = PH < H ? PH : H;
    SetTextureSize(partW, partH);

    const int bytes = iTexWidth * iTexHeight * 4; // at most 4 MiB
    lpPixels = static_cast<unsigned char*>(ZQXMem::Alloc(bytes));
    if (lpPixels) {
        ZQXMem::Zero(lpPixels, bytes);
        CopyUpsideDown(raw, lpPixels, iTexWidth, partW, partH);
    }

    if (partW < W) lpRight = NewPart(raw, partW, 0, W - partW, H);
    if (partH < H) lpBottom = NewPart(raw, 0, partH, partW, H - partH);
}
