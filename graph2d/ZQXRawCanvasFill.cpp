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

// 32 bytes of the pattern per store, then the pixels left over.
void FillRow16(unsigned char* p, int n, uint16_t v) {
    uint16_t block[16];
    for (uint16_t& b : block)
        b = v;
    int i = 0;
    for (; i + 16 <= n; i += 16, p += 32)
        std::memcpy(p, block, 32);
    for (; i < n; ++i, p += 2)
        std::memcpy(p, &v, 2);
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
    if (bytes == 4 && rows > 1 && pitch == 4 * n && int64_t(n) * rows <= INT32_MAX) {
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
