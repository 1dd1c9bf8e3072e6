#include "ZQXBlitRows.h"
#include "ZQXCanvas.h"
#include "ZQXRawCanvasClip.h"
#include "ZQXRawCanvasMask.h"

#include <cstdint>
#include <cstring>

namespace {

void FillRow8(unsigned char* p, int n, uint8_t v) {
    std::memset(p, v, size_t(n));
}

// Pairs of pixels as 32-bit values (the wide stores of FillRow32), then the
// odd pixel left over.
void FillRow16(unsigned char* p, int n, uint16_t v) {
    ZQXBlit::FillRow32(p, n / 2, uint32_t(v) << 16 | v);
    if (n & 1) std::memcpy(p + 2 * (n - 1), &v, 2);
}

} // namespace

// Fills write the stored pixel value: no blending, no global alpha.
int ZQXRawCanvas::FillRect(int x, int y, int w, int h) {
    ZQXRoundClipScope mask(*this);
    if (!lpImage || !lpImage->lpRow0) return 0;
    ZQXClipBox clip = ZQXActiveClip(*this);
    int64_t left = std::max<int64_t>(x, clip.left), right = std::min<int64_t>(int64_t(x) + w, clip.right);
    int64_t top = std::max<int64_t>(y, clip.top), bottom = std::min<int64_t>(int64_t(y) + h, clip.bottom);
    if (right - left < 1 || bottom - top < 1) return 0;
    int bytes = 0;
    switch (lpImage->iPixelFormat) {
    case GRAY256:
        bytes = 1;
        break;
    case RGB565:
    case ARGB1555:
    case ARGB4444:
        bytes = 2;
        break;
    case XRGB8888:
    case ARGB8888:
        bytes = 4;
        break;
    default:
        return 0; // no fill rule for this format
    }
    int n = int(right - left);
    int pitch = 0;
    auto* row = static_cast<unsigned char*>(lpImage->LockData(int(left), int(top), &pitch));
    uint32_t colour = uint32_t(iDrawColor);
    // Whole rows without a gap between them are filled as one run.
    int64_t rows = bottom - top;
    if (bytes >= 2 && rows > 1 && pitch == bytes * n && int64_t(n) * rows <= INT32_MAX) {
        n *= int(rows);
        rows = 1;
    }
    for (int64_t r = 0; r < rows; ++r, row += pitch) {
        if (bytes == 1)
            FillRow8(row, n, uint8_t(colour));
        else if (bytes == 2)
            FillRow16(row, n, uint16_t(colour));
        else
            ZQXBlit::FillRow32(row, n, colour);
    }
    lpImage->UnlockData();
    return 0;
}

int ZQXRawCanvas::Clear(unsigned long argb, unsigned long extra) {
    if (!lpImage) return -1;
    if (extra != 0) return -2;
    if (argb == 0) {
        // Every row of the target, whatever the clip.
        size_t rowBytes = size_t(lpImage->iWidth) * size_t(lpImage->iBytesPerPixel);
        for (int y = 0; y < lpImage->iHeight && lpImage->lpRow0; ++y)
            std::memset(lpImage->LockData(0, y, nullptr), 0, rowBytes);
        return 0;
    }
    unsigned long saved = iDrawColor;
    SetDrawColor(argb);
    FillRect(0, 0, iWidth, iHeight);
    iDrawColor = saved;
    return 0;
}
