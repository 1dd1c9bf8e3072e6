#include <cstring>

#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEGLImage.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXMath.h"
#include "ZQXResLib.h"

// Fades act in place on pictures the resource library shares. A memory
// picture with 32-bit pixels is rewritten directly. A texture picture (what
// the library makes of picture files) is read back once into a copy; each
// update builds the faded frame in memory from that copy and uploads it
// into the picture's textures, so every holder of the picture sees it.

namespace {

const ZQXImage::PIXELFORMAT kOpaque32 = 0x20000401;
const ZQXImage::PIXELFORMAT kAlpha32 = 0x20010401;

ZQXRawImage* MemoryPicture(ZQXImage* image) {
    // Asked by every update of an alpha fade: no class-name text is made.
    ZQXRawImage* raw = dynamic_cast<ZQXRawImage*>(image);
    if (!raw) return nullptr;
    const ZQXImage::PIXELFORMAT f = raw->PixelFormat();
    return f == kOpaque32 || f == kAlpha32 ? raw : nullptr;
}

ZQXEGLImage* TexturePicture(ZQXImage* image) {
    return dynamic_cast<ZQXEGLImage*>(image);
}

// A 32-bit copy of the w x h rows at pixels; null when it cannot be made.
ZQXRawImage* CopyRows(const unsigned char* pixels, int pitch, int w, int h) {
    ZQXRawImage* copy = ZQXRawImage::Create();
    int copyPitch = 0;
    unsigned char* dst =
        copy->Reset(w, h, kOpaque32, 0) == 0 ? static_cast<unsigned char*>(copy->LockData(0, 0, &copyPitch)) : nullptr;
    if (!dst) {
        copy->Release();
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + int64_t(y) * copyPitch, pixels + int64_t(y) * pitch, size_t(w) * 4);
    copy->UnlockData();
    return copy;
}

// Copies every pixel of src into dst (same size, 32 bits).
void CopyPixels(ZQXRawImage* src, ZQXRawImage* dst) {
    int sp = 0, dp = 0;
    const unsigned char* s = static_cast<const unsigned char*>(src->LockData(0, 0, &sp));
    unsigned char* d = static_cast<unsigned char*>(dst->LockData(0, 0, &dp));
    if (s && d)
        for (int y = 0; y < src->Height(); ++y)
            std::memcpy(d + int64_t(y) * dp, s + int64_t(y) * sp, size_t(src->Width()) * 4);
    src->UnlockData();
    dst->UnlockData();
}

} // namespace

void ZQXFadeImageItem::Clear() {
    if (lpImage) lpImage->Release();
    if (lpCopy) lpCopy->Release();
    if (lpFrame) lpFrame->Release();
    lpImage = nullptr;
    lpCopy = nullptr;
    lpFrame = nullptr;
}

void ZQXFadeImageItem::Set(ZQXImage* picture, unsigned long flags, unsigned long durationMs) {
    Clear();
    lpImage = picture;
    if (picture) ++picture->iRefCount;
    if (ZQXEGLImage* textures = TexturePicture(picture)) {
        lpCopy = textures->ReadPixels();
        if (lpCopy) {
            lpFrame = ZQXRawImage::Create();
            if (lpFrame->Reset(lpCopy->Width(), lpCopy->Height(), kAlpha32, 0) != 0) Clear();
        }
        if (!lpCopy)
            ZQX_DPF(2, "fadeImage: the picture's textures cannot be read back; it is not faded");
    } else if (ZQXRawImage* raw = MemoryPicture(picture); raw && (flags & (FADE_SHRINK | FADE_GROW))) {
        int pitch = 0;
        if (const unsigned char* pixels = static_cast<const unsigned char*>(raw->LockData(0, 0, &pitch)))
            lpCopy = CopyRows(pixels, pitch, raw->Width(), raw->Height());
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
    if (ZQXImage* image = zqxResImage(stub))
        iFadeImages[i].Set(image, flags, durationMs);
}

// Draws the copy scaled and centred into target, cleared first.
static void Scale(ZQXFadeImageItem& e, ZQXImage* target, uint32_t elapsed) {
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
    target->iPixelFormat = kOpaque32;
    if (ZQXCanvas* canvas = target->GetCanvas()) {
        canvas->Clear(0, 0);
        canvas->DrawImage(e.lpCopy, int((W - w) >> 1), int((H - h) >> 1), int(w), int(h), 0, 0, int(W), int(H), 0);
        target->FreeCanvas(canvas);
    }
    target->iPixelFormat = kAlpha32;
}

// Gives every visible pixel the entry's alpha. Premultiplied pixels (those
// of textures) have their colours scaled to the new alpha as well.
static void Fade(const ZQXFadeImageItem& e, ZQXRawImage* raw, bool premultiplied) {
    if (e.iAlpha <= 0 || !raw || raw->PixelFormat() != kAlpha32) return;
    int pitch = 0;
    unsigned char* rows = static_cast<unsigned char*>(raw->LockData(0, 0, &pitch));
    if (!rows) return;
    const uint32_t alpha = uint32_t(e.iAlpha), top = alpha << 24;
    for (int y = 0; y < raw->Height(); ++y) {
        uint32_t* p = reinterpret_cast<uint32_t*>(rows + int64_t(y) * pitch);
        for (int x = 0; x < raw->Width(); ++x) {
            const uint32_t a = p[x] >> 24;
            if (!a) {
                p[x] = 0;
            } else if (!premultiplied) {
                p[x] = (p[x] & 0x00FFFFFFu) | top;
            } else {
                uint32_t c = top;
                for (int shift = 0; shift < 24; shift += 8)
                    c |= ((((p[x] >> shift) & 0xFF) * alpha / a) & 0xFF) << shift;
                p[x] = c;
            }
        }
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
        // Texture pictures are faded in the frame, memory pictures in place.
        ZQXEGLImage* textures = e.lpFrame ? TexturePicture(e.lpImage) : nullptr;
        ZQXImage* target = textures ? static_cast<ZQXImage*>(e.lpFrame) : e.lpImage;
        const bool scaling =
            e.dwDuration && e.lpCopy && (e.dwFlags & (ZQXFadeImageItem::FADE_SHRINK | ZQXFadeImageItem::FADE_GROW));
        if (scaling)
            Scale(e, target, elapsed);
        else if (textures)
            CopyPixels(e.lpCopy, e.lpFrame);
        if (e.dwFlags & ZQXFadeImageItem::FADE_ALPHA) {
            e.iAlpha = (e.iAlpha * 3) >> 2;
            Fade(e, textures ? e.lpFrame : MemoryPicture(e.lpImage), textures != nullptr);
        }
        // At alpha 0 nothing is rewritten: the picture keeps its last frame.
        const bool spent = (e.dwFlags & ZQXFadeImageItem::FADE_ALPHA) && e.iAlpha <= 0;
        if (textures && !spent) textures->WritePixels(e.lpFrame);
        // Without a duration an alpha fade ends when nothing is left to see.
        if ((e.dwFlags & ZQXFadeImageItem::FADE_ALPHA) && !e.dwDuration && e.iAlpha == 0) {
            e.Clear();
            iFadeImages.Remove(i, 1);
            continue;
        }
        ++i;
    }
    return 0;
}
