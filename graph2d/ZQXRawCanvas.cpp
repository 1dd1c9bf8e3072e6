/*
 * Holds the state of a software canvas that draws into a raw image: target, clip, draw colour,
 * global alpha and font. SetImage comes first, because SetClip limits against the size it records
 * and SetDrawColor packs the colour for the target's pixel format. The stored colour is not
 * converted when the target changes, so it must be set again for a target of another format.
 */
#include "ZQXCanvas.h"
#include "ZQXRawCanvasClip.h"
#include "ZQXFont.h"
#include "ZQXPixelCodec.h"
#include "ZQXRef.h"
#include "ZQXString.h"
#include "ZQXRawCanvasMask.h"

#include <algorithm>
#include <cstdint>
#include <new>

ZQXRawCanvas* ZQXRawCanvas::Create(ZQXRawImage* image) {
    auto* canvas = new (std::nothrow) ZQXRawCanvas();
    if (!canvas) return nullptr;
    canvas->SetImage(image);
    if (image) canvas->SetClip(ZQXMakeRect(0, 0, image->iWidth, image->iHeight));
    return canvas;
}

ZQXRawCanvas::~ZQXRawCanvas() {
    Empty();
}

// With null the clip and the recorded size stay as they were. The size is a snapshot; a later
// resize of the image does not reach iWidth and iHeight.
void ZQXRawCanvas::SetImage(ZQXRawImage* image) {
    zqxRefAssign(lpImage, image);
    if (image) {
        iClip = ZQXMakeRect(0, 0, image->iWidth, image->iHeight);
        iWidth = image->iWidth;
        iHeight = image->iHeight;
    }
}

// Runs from Free and again from the destructor, so it must bear repeating: a pointer is cleared
// before its Release, and a second pass finds null and releases nothing.
void ZQXRawCanvas::Empty() {
    iPenSize = 1;
    iClip = ZQXMakeRect(0, 0, 0, 0);
    iDrawColor = 0;
    iGlobalAlpha = 65536;
    bRoundClip = false;
    iRoundMask.clear();
    if (ZQXRawImage* image = lpImage) {
        lpImage = nullptr;
        image->Release();
    }
    if (ZQXFont* font = lpFont) {
        lpFont = nullptr;
        font->Release();
    }
}

void ZQXRawCanvas::Free() {
    Empty();
}

void ZQXRawCanvas::Releasei() {
    delete this;
}

int ZQXRawCanvas::Width() const {
    return lpImage ? lpImage->Width() : 0;
}
int ZQXRawCanvas::Height() const {
    return lpImage ? lpImage->Height() : 0;
}
int ZQXRawCanvas::BPP() const {
    return lpImage ? lpImage->BPP() : 0;
}
ZQXImage::PIXELFORMAT ZQXRawCanvas::PixelFormat() const {
    return lpImage ? lpImage->PixelFormat() : 0;
}
unsigned long ZQXRawCanvas::Flag() const {
    return lpImage ? lpImage->Flag() : 0;
}

void* ZQXRawCanvas::LockData(int x, int y, int* pitch) {
    if (lpImage) return lpImage->LockData(x, y, pitch);
    if (pitch) *pitch = 0;
    return nullptr;
}

int ZQXRawCanvas::UnlockData() {
    return lpImage ? lpImage->UnlockData() : -1;
}

// The clip stays inside the target; a negative origin moves to 0 without
// shortening the extent.
void ZQXRawCanvas::SetClip(const ZQXRect& r) {
    iClip.x = r.x < 1 ? 0 : std::min(r.x, iWidth - 1);
    iClip.width = r.width < 1 ? 0 : int(std::min<int64_t>(r.width, int64_t(iWidth) - iClip.x));
    iClip.y = r.y < 1 ? 0 : std::min(r.y, iHeight - 1);
    iClip.height = r.height < 1 ? 0 : int(std::min<int64_t>(r.height, int64_t(iHeight) - iClip.y));
}

// The intersection may come out empty or negative; nothing is drawn then.
void ZQXRawCanvas::SetClipIn(const ZQXRect& r) {
    int x = std::max(iClip.x, r.x);
    int y = std::max(iClip.y, r.y);
    // Ends are summed in 64 bits since origin plus extent can overflow an int. A clip of 0..100
    // met with one starting at 120 gets width -20, which ZQXClipBox counts as empty.
    int64_t right = std::min(int64_t(iClip.x) + iClip.width, int64_t(r.x) + r.width);
    int64_t bottom = std::min(int64_t(iClip.y) + iClip.height, int64_t(r.y) + r.height);
    iClip = ZQXMakeRect(x, y, int(std::max<int64_t>(right - x, INT32_MIN)),
                        int(std::max<int64_t>(bottom - y, INT32_MIN)));
}

void ZQXRawCanvas::SetDrawColor(unsigned long argb) {
    uint32_t value = 0;
    // Without a target, or with a format that cannot be written, the previous colour stays.
    if (lpImage && ZQXPixelCodec::FromARGB(lpImage->iPixelFormat, uint32_t(argb), value)) iDrawColor = value;
}

// The colour comes back as the format kept it: 0xFF123456 on RGB565 reads 0xFF103450.
unsigned long ZQXRawCanvas::GetDrawColor() {
    uint32_t stored = uint32_t(iDrawColor), argb = 0;
    if (!lpImage || !ZQXPixelCodec::ToARGB(lpImage->iPixelFormat, stored, argb)) return stored;
    // A draw colour is never read as fully transparent in 4-4-4-4.
    if (lpImage->iPixelFormat == ARGB4444)
        argb = (argb & 0x00FFFFFF) | ((((stored >> 12) & 0xF) << 4) + 15) << 24;
    return argb;
}

void ZQXRawCanvas::SetGlobalAlpha(int alpha) {
    // 65536 is fully opaque: alpha * iGlobalAlpha >> 16 then leaves 255 at 255, while 65535 would
    // already give 254.
    iGlobalAlpha = alpha > 65536 ? 65536 : alpha < 0 ? 0 : alpha;
}

void ZQXRawCanvas::SetFont(ZQXFont* font) {
    zqxRefAssign(lpFont, font);
}

// The canvas renders no glyphs itself; what shows is what the font draws.
int ZQXRawCanvas::DrawString(int x, int y, const ZQXString& text) {
    ZQXRoundClipScope mask(*this);
    if (lpFont) lpFont->DrawString(this, x, y, text);
    return 0;
}

int ZQXRawCanvas::DrawSubstring(int x, int y, const ZQXString& text, int start, int count) {
    // Unlike DrawString, this passes on the font's result.
    ZQXRoundClipScope mask(*this);
    return lpFont ? lpFont->DrawString(this, x, y, text.Mid(start, count)) : 0;
}
