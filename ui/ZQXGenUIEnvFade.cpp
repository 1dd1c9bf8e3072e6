#include <cstring>

#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXMath.h"
#include "ZQXResLib.h"

// Fades act in place on pictures the resource library shares, and only on
// pictures held in memory with 32-bit pixels: a texture picture has no
// pixels to rewrite, and is left as it is (the entry keeps its timing).

namespace {

const ZQXImage::PIXELFORMAT kOpaque32 = 0x20000401;
const ZQXImage::PIXELFORMAT kAlpha32 = 0x20010401;

ZQXRawImage* MemoryPicture(ZQXImage* image) {
    if (!image || !image->InstanceOf(ZQXString("ZQXRawImage"))) return nullptr;
    ZQXRawImage* raw = static_cast<ZQXRawImage*>(image);
    const ZQXImage::PIXELFORMAT f = raw->PixelFormat();
    return f == kOpaque32 || f == kAlpha32 ? raw : nullptr;
}

} // namespace

void ZQXFadeImageItem::Clear() {
    if (lpImage) lpImage->Release();
    if (lpCopy) lpCopy->Release();
    lpImage = nullptr;
    lpCopy = nullptr;
}

void ZQXFadeImageItem::Set(ZQXImage* picture, unsigned long flags, unsigned long durationMs) {
    Clear();
    lpImage = picture;
    if (picture) ++picture->iRefCount;
    ZQXRawImage* raw = MemoryPicture(picture);
    int pitch = 0;
    const unsigned char* pixels = raw && (flags & (FADE_SHRINK | FADE_GROW))
                                      ? static_cast<const unsigned char*>(raw->LockData(0, 0, &pitch))
                                      : nullptr;
    if (pixels) {
        const int w = raw->Width(), h = raw->Height();
        ZQXRawImage* copy = ZQXRawImage::Create();
        int copyPitch = 0;
        unsigned char* dst =
            copy->Reset(w, h, kOpaque32, 0) == 0 ? static_cast<unsigned char*>(copy->LockData(0, 0, &copyPitch)) : nullptr;
        if (dst) {
            for (int y = 0; y < h; ++y)
                std::memcpy(dst + int64_t(y) * copyPitch, pixels + int64_t(y) * pitch, size_t(w) * 4);
            copy->UnlockData();
            lpCopy = copy;
        } else {
            copy->Release();
        }
        raw->UnlockData();
    }
    iAlpha = 255;
    dwFlags = flags;
    dwDuration = durationMs;
    iStartTime = ZQXDate::NowTime();
}

void ZQXGenUIEnv::FadeImage(const ZQXString& url, unsigned long flags, unsigned long durationMs) {
    const int i = iFadeImages.Add(1);
    ZQXResLib* lib = lpEngine->GetResLib();
    ZQXResStub* stub = lib ? lib->FindRes(url) : nullptr;
    ZQXObject* res = stub ? stub->lpRes : nullptr;
    if (res && res->InstanceOf(ZQXString("ZQXImage")))
        iFadeImages[i].Set(static_cast<ZQXImage*>(res), flags, durationMs);
}

static void Scale(ZQXFadeImageItem& e, uint32_t elapsed) {
    const int64_t t = int64_t(uint64_t(elapsed) * 128u / e.dwDuration);
    const int64_t W = e.lpCopy->Width(), H = e.lpCopy->Height();
    int64_t w, h;
    if (e.dwFlags & ZQXFadeImageItem::FADE_SHRINK) {
        const int64_t s = ZQXMath::QSin(int(t + 128));
        w = W - (((65536 - s) * W) >> 17);
        h = H - (((65536 - s) * H) >> 17);
    } else {
        const int64_t s = ZQXMath::QSin(int(t));
        w = W + ((s * W) >> 16);
        h = H + ((s * H) >> 16);
    }
    ZQXImage* picture = e.lpImage;
    picture->iPixelFormat = kOpaque32;
    if (ZQXCanvas* canvas = picture->GetCanvas()) {
        canvas->Clear(0, 0);
        canvas->DrawImage(e.lpCopy, int((W - w) >> 1), int((H - h) >> 1), int(w), int(h), 0, 0, int(W), int(H), 0);
        picture->FreeCanvas(canvas);
    }
    picture->iPixelFormat = kAlpha32;
}

static void Fade(ZQXFadeImageItem& e) {
    ZQXRawImage* raw = MemoryPicture(e.lpImage);
    if (e.iAlpha <= 0 || !raw || raw->PixelFormat() != kAlpha32) return;
    int pitch = 0;
    unsigned char* rows = static_cast<unsigned char*>(raw->LockData(0, 0, &pitch));
    if (!rows) return;
    const uint32_t top = uint32_t(e.iAlpha) << 24;
    for (int y = 0; y < raw->Height(); ++y) {
        uint32_t* p = reinterpret_cast<uint32_t*>(rows + int64_t(y) * pitch);
        for (int x = 0; x < raw->Width(); ++x)
            p[x] = (p[x] >> 24) ? (p[x] & 0x00FFFFFFu) | top : 0;
    }
    raw->UnlockData();
}

int ZQXGenUIEnv::UpdateFadeImage() {
    const int64_t now = ZQXDate::NowTime();
    for (int i = 0; i < iFadeImages.Num();) {
        ZQXFadeImageItem& e = iFadeImages[i];
        const uint32_t elapsed = uint32_t(now - e.iStartTime);
        if (!e.lpImage || (e.dwDuration && elapsed >= e.dwDuration)) {
            e.Clear();
            iFadeImages.Remove(i, 1);
            continue;
        }
        if (e.dwDuration && e.lpCopy && (e.dwFlags & (ZQXFadeImageItem::FADE_SHRINK | ZQXFadeImageItem::FADE_GROW)))
            Scale(e, elapsed);
        if (e.dwFlags & ZQXFadeImageItem::FADE_ALPHA) {
            e.iAlpha = (e.iAlpha * 3) >> 2;
            Fade(e);
            // Without a duration the fade ends when nothing is left to see.
            if (!e.dwDuration && e.iAlpha == 0) {
                e.Clear();
                iFadeImages.Remove(i, 1);
                continue;
            }
        }
        ++i;
    }
    return 0;
}
