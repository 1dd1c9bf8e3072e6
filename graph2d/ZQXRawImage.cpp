/*
 * Holds a pixel rectangle that either owns its buffer or points into memory owned elsewhere,
 * addressed through the first row and a signed pitch. Each Reset variant that takes a format
 * empties the image first, so a failure there leaves it empty, and the view variant ends in the
 * wrapping one. Conversion builds a second image and draws this one onto it.
 */
#include "ZQXCanvas.h"
#include "ZQXString.h"

#include <new>

ZQXRawImage* ZQXRawImage::Create() {
    return new (std::nothrow) ZQXRawImage();
}

ZQXRawImage::~ZQXRawImage() {
    Empty();
}

void ZQXRawImage::Empty() {
    ZQXMem::Free(lpBuffer);
    lpBuffer = nullptr;
    lpRow0 = nullptr;
    iPitch = 0;
    iFileFormat = FILEFORMAT_NONE;
    if (lpCanvas) {
        // The member is cleared before the release, so a nested call to Empty would not release
        // the canvas twice.
        ZQXCanvas* canvas = lpCanvas;
        lpCanvas = nullptr;
        canvas->Release();
    }
    iWidth = 0;
    iHeight = 0;
    iBPP = 0;
    dwFlag = 3;
}

void ZQXRawImage::Free() {
    Empty();
}

void ZQXRawImage::Releasei() {
    delete this;
}

ZQXString ZQXRawImage::ToString() const {
    return ZQXString("ZQXRawImage");
}

int ZQXRawImage::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXRawImage") ? 1 : ZQXImage::InstanceOf(name);
}

void* ZQXRawImage::LockData(int x, int y, int* pitch) {
    if (pitch) *pitch = lpRow0 ? iPitch : 0;
    if (!lpRow0) return nullptr;
    // Coordinates are not checked against the size. With a negative pitch, higher rows lie at
    // lower addresses.
    return lpRow0 + ptrdiff_t(y) * iPitch + ptrdiff_t(x) * iBytesPerPixel;
}

void ZQXRawImage::SetShape(int w, int h, PIXELFORMAT fmt, unsigned long flag) {
    dwFlag |= static_cast<unsigned int>(flag);
    iBPP = static_cast<int>(fmt) >> 24;
    iPixelFormat = fmt;
    iBytesPerPixel = (fmt >> 8) & 0xFF;
    iWidth = w;
    iHeight = h;
}

int ZQXRawImage::Reset(int w, int h, PIXELFORMAT fmt, unsigned long flag) {
    Free();
    int bytesPerPixel = (fmt >> 8) & 0xFF;
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || bytesPerPixel == 0) return -1;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 2 bytes take 6, giving a pitch of 8.
    int64_t pitch = (int64_t(w) * bytesPerPixel + 3) & ~int64_t(3);
    int64_t bytes = pitch * h;
    if (bytes > kMaxImageBytes) return -1;
    auto* buffer = static_cast<unsigned char*>(ZQXMem::Alloc(int(bytes)));
    if (!buffer) return -1;
    ZQXMem::Zero(buffer, int(bytes));
    SetShape(w, h, fmt, flag);
    lpBuffer = buffer;
    lpRow0 = buffer;
    iPitch = int(pitch);
    // Row 0 becomes the last row in memory and the pitch turns negative, so callers of LockData
    // need no special case. With 4 rows of 8 bytes, row 0 starts at byte 24 and row 3 at byte 0.
    if (flag & FLAG_BOTTOM_UP) {
        lpRow0 += (h - 1) * pitch;
        iPitch = -iPitch;
    }
    return 0;
}

// Wraps the caller's memory without copying it. lpBuffer stays null, so Empty does not free these
// pixels and they must outlive the image.
int ZQXRawImage::Reset(void* data, int w, int h, int pitch, PIXELFORMAT fmt, unsigned long flag) {
    Free();
    if (!data || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || ((fmt >> 8) & 0xFF) == 0)
        return -1;
    SetShape(w, h, fmt, flag);
    lpRow0 = static_cast<unsigned char*>(data);
    iPitch = pitch;
    if (flag & FLAG_BOTTOM_UP) {
        lpRow0 += ptrdiff_t(h - 1) * pitch;
        iPitch = -pitch;
    }
    return 0;
}

int ZQXRawImage::Reset(ZQXRawImage* src, int x, int y, int w, int h, int flag) {
    if (flag != 0 || !src || src == this) return -1;
    // A view outside its source would let drawing run past the source's rows.
    if (x < 0 || y < 0 || w < 1 || h < 1 || int64_t(x) + w > src->iWidth || int64_t(y) + h > src->iHeight)
        return -1;
    int pitch = 0;
    void* data = src->LockData(x, y, &pitch);
    // The pitch from LockData already carries the row direction, so flag 0 avoids flipping it
    // again. The view shares the source's pixels and takes no reference to it.
    return Reset(data, w, h, pitch, src->iPixelFormat, 0);
}

ZQXRawImage* ZQXRawImage::NewCompatibleImage() {
    return Create();
}

ZQXCanvas* ZQXRawImage::GetCanvas() {
    return ZQXRawCanvas::Create(this);
}

void ZQXRawImage::FreeCanvas(ZQXCanvas* canvas) {
    if (canvas) canvas->Release();
}

ZQXRawImage* ZQXRawImage::ConvertTo(PIXELFORMAT fmt, unsigned long flag) {
    ZQXRawImage* copy = Create();
    if (!copy) return nullptr;
    if (copy->Reset(iWidth, iHeight, fmt, flag) != 0) {
        copy->Release();
        return nullptr;
    }
    // The pair of formats picks the blitter; pixels with alpha are blended
    // over the zeroed copy. Pairs the canvas cannot draw go pixel by pixel.
    int drawn = -1;
    // Without a canvas, drawn stays -1 and the pixel loop does the whole conversion.
    if (ZQXCanvas* canvas = copy->GetCanvas()) {
        drawn = canvas->DrawImage(this, 0, 0, 0ul);
        copy->FreeCanvas(canvas);
    }
    if (drawn != 0)
        for (int y = 0; y < iHeight; ++y)
            for (int x = 0; x < iWidth; ++x)
                copy->SetPixelColor(x, y, GetPixelColor(x, y));
    return copy;
}
